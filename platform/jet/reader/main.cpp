// pendrel-jetconvert: reads a legacy Jet file for the program, in a process
// of its own (see jetfilecopy.h).
//
//   pendrel-jetconvert check SOURCE
//   pendrel-jetconvert convert SOURCE TARGET
//   pendrel-jetconvert read SOURCE TARGET
//
// Standard output carries only what the caller reads: a '.' whenever
// reading goes on, a '+' before work on the target that may take long, and
// a last line "ok" or "error <number> <description>". Whatever else is
// printed (the library's diagnostics) goes to standard error.

#include "platform/errors/apperror.h"
#include "platform/jet/reader/jetcopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>

#include <unistd.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

int gResults = -1;   // the caller's channel: standard output as it was given

void send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(gResults, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n < 0)
            return;
        sent += n;
    }
}

// A sign of progress, at most every few hundredths of a second.
void reading()
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last;
    const Clock::time_point now = Clock::now();
    if (now - last >= std::chrono::milliseconds(50)) {
        last = now;
        send(QByteArrayLiteral("."));
    }
}

void writing()
{
    send(QByteArrayLiteral("+"));
}

// Ends the process at once once the result is sent: the caller owes nothing
// more, and a library's clean-up on a damaged file's leftovers cannot turn
// a finished result into a crash.
[[noreturn]] void finish(const QByteArray& line)
{
    send(QByteArray("\n") + line + '\n');
    std::fflush(stderr);
    ::_exit(0);
}

} // namespace

int main(int argc, char* argv[])
{
    // The library prints to standard output too: that goes to standard error,
    // and the results to the descriptor standard output was.
    gResults = ::dup(STDOUT_FILENO);
    if (gResults < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    reading();

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const bool check = mode == u"check"_s && args.size() == 3;
    const bool copy = (mode == u"convert"_s || mode == u"read"_s) && args.size() == 4;
    if (!check && !copy) {
        std::fprintf(stderr, "usage: %s check SOURCE | convert SOURCE TARGET | read SOURCE TARGET\n",
                     argv[0]);
        return 2;
    }

    const JetCopyProgress progress{reading, writing};
    try {
        if (check)
            readJetFile(args.at(2), progress);
        else
            writeJetCopy(args.at(2), args.at(3),
                         mode == u"convert"_s ? JetCopyPurpose::Conversion
                                              : JetCopyPurpose::Reading,
                         progress);
    } catch (const AppError& error) {
        QString description = error.description();
        description.replace(u'\n', u' ').replace(u'\r', u' ');
        finish("error " + QByteArray::number(error.number()) + ' ' + description.toUtf8());
    }
    finish("ok");
}
