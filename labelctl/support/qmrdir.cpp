#include "labelctl/support/qmrdir.h"

#include "labelctl/support/strlib.h"
#include "platform/forms/forms.h"
#include "platform/shellfolders/shellfolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vulbl {

namespace {

// How long DeleteFileWait waits for a file to go before leaving it.
constexpr int kDeleteWaitMs = 300;

// Creates the file only when no file of that name exists; errno tells why not.
bool createNew(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

QString GetTempFile()
{
    return GetTempFile(QStringLiteral("tmp"));
}

QString GetTempFile(const QString& prefix)
{
    const QString folder = QDir::tempPath();
    if (!QFileInfo(folder).isDir())
        return QString();
    // Sixteen bits of unique number, as the names always had; a taken one
    // moves on to the next.
    const quint32 first = QRandomGenerator::global()->bounded(0x10000u);
    for (quint32 n = 0; n < 0x10000u; ++n) {
        const QString path = folder + u'/' + prefix.left(3)
                             + QString::number((first + n) & 0xFFFFu, 16).toUpper()
                             + QStringLiteral(".tmp");
        if (createNew(path))
            return path;
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

QString GetSystemDir()
{
    return AddBackslash(trimSpaces(pendrel::shellFolderPath(pendrel::CSIDL_SYSTEMX86)));
}

QString AddBackslash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Straight to the system: every stock lookup asks this of the catalogue.
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && !S_ISDIR(info.st_mode)
           && ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) == 0;
}

void DeleteFileWait(const QString& path)
{
    QFile::remove(path);
    QElapsedTimer waited;
    waited.start();
    while (FileExists(path) && waited.elapsed() < kDeleteWaitMs) {
        pendrel::DoEvents();
        QThread::msleep(10);
        QFile::remove(path);
    }
}

void ViewportInitHook(const QString& /*text*/)
{
}

} // namespace vulbl
