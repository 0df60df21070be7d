/*
 * Forks a child that commits one change, leaves a second uncommitted, and reports over a pipe. The
 * parent waits for that report, kills the child, and checks the journal it left.
 */
#include "tests/support/killedwriter.h"

#include "platform/dao/textcompare.h"

#include <QFile>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace pendrel::test {

bool killWriterMidSave(const QString& path, const char* saved, const char* unsaved)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(ready[0]);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr)
            != SQLITE_OK)
            ::_exit(1);
        dao::registerTextFunctions(db);
        const auto run = [db](const char* sql) {
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(2);
        };
        // In this mode a commit deletes the journal, so one found afterwards belongs to the
        // unsaved transaction.
        run("PRAGMA journal_mode = DELETE");
        run("PRAGMA cache_size = 10");
        run("BEGIN IMMEDIATE");
        run(saved);
        run("COMMIT");
        run("BEGIN IMMEDIATE");
        run(unsaved);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(3);
        // The connection stays open until the kill, since closing it would roll the transaction
        // back.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // A child that exits early closes its end unwritten, so this reads 0 bytes rather than waiting
    // forever.
    const bool writing = ::read(ready[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    QFile journal(path + QStringLiteral("-journal"));
    // An empty journal also passes the first-byte test, as nothing is read, hence the size test.
    return writing && journal.open(QIODevice::ReadOnly) && journal.read(1) != QByteArray(1, '\0')
           && journal.size() > 0;
}

} // namespace pendrel::test
