#include "foundation/files/files.h"

#include "foundation/errors/steps.h"
#include "platform/errors/apperror.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/clock.h"
#include "platform/shellfolders/pathnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace pendrel {

namespace {

const QString kModule = QStringLiteral("Common");

// The entry at the path, its name found without regard to case.
QFileInfo entryAt(const QString& path)
{
    return QFileInfo(resolvePathCase(path));
}

// A date and time in UTC without its milliseconds.
QDateTime toWholeSecondsUtc(const QDateTime& moment)
{
    const QDateTime utc = moment.toUTC();
    const QTime time = utc.time();
    return QDateTime(utc.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

// Copies the file's bytes through a temporary file that replaces the
// destination only once it is complete.
void copyThroughTemporary(const QFileInfo& from, const QString& to)
{
    QFile in(from.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return;
    constexpr qint64 chunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            break;
        }
        if (out.write(bytes) != bytes.size()) {
            out.cancelWriting();
            break;
        }
    }
    // The copy carries the source's last-write time.
    if (out.flush())
        out.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
    out.commit();
}

} // namespace

bool FileExists(const QString& path)
{
    bool result = false;
    runProcedure(u"FileExists", kModule, [&](Steps& step) {
        step(10, [&] {
            const QFileInfo entry = entryAt(path);
            result = entry.exists() && !entry.isDir();
        });
    });
    return result;
}

bool DirExists(const QString& path)
{
    bool result = false;
    runProcedure(u"DirExists", kModule, [&](Steps& step) {
        step(10, [&] { result = !path.isEmpty() && entryAt(path).isDir(); });
    });
    return result;
}

bool PathExists(const QString& path)
{
    bool result = false;
    runProcedure(u"PathExists", kModule, [&](Steps& step) {
        step(10, [&] { result = !path.isEmpty() && entryAt(path).exists(); });
    });
    return result;
}

QString TrimNull(const QString& text)
{
    QString result;
    runProcedure(u"TrimNull", kModule, [&](Steps& step) {
        step(10, [&] {
            const qsizetype nul = text.indexOf(QChar(0));
            result = nul < 0 ? text : text.left(nul);
        });
    });
    return result;
}

QString ParseDir(const QString& path, const QString& keyword)
{
    QString result;
    runProcedure(u"ParseDir", kModule, [&](Steps& step) {
        const QString text = normalizeSeparators(path);
        const qsizetype length = text.size();
        // Positions count from 1: the name runs from start to end.
        qsizetype start = 1;
        qsizetype end = length;
        step(10, [&] {
            for (qsizetype i = length; i >= 1; --i) {
                const QChar c = text.at(i - 1);
                if (c == u'.') {
                    end = i - 1;
                } else if (c == u'/') {
                    start = i + 1;
                    break;
                }
            }
        });
        step(20, [&] {
            const QString key = keyword.toLower();
            if (key == u"dir") {
                result = text.left(start - 1);
            } else if (key == u"nameonly") {
                result = text.mid(start - 1, qMax<qsizetype>(0, end - start + 1));
            } else if (key == u"name" || key == u"filename") {
                result = text.mid(start - 1);
            } else if (key == u"ext" || key == u"extension") {
                result = text.mid(end + 1);
            } else if (key == u"prevdir" || key == u"previousdir") {
                result = text;
                for (qsizetype i = length - 1; i >= 1; --i) {
                    if (text.at(i - 1) == u'/') {
                        result = text.left(i);
                        break;
                    }
                }
            }
        });
    });
    return result;
}

void MkDir(const QString& path)
{
    const QString target = QDir::cleanPath(resolvePathCase(path));
    const QFileInfo entry(target);
    if (entry.exists())
        raiseError(75);
    if (!QFileInfo(entry.absolutePath()).isDir())
        raiseError(76);
    if (!QDir().mkdir(target))
        raiseError(75);
}

void CreateFolder(const QString& path)
{
    runProcedure(u"CreateFolder", kModule, [&](Steps& step) {
        QStringList parts;
        step(10, [&] { parts = normalizeSeparators(path).split(u'/'); });
        if (parts.size() < 2)
            return;
        // The first part (the root, or the first name of a relative path) is
        // taken as it is.
        QString running = parts.first();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            running += u'/' + parts.at(i);
            step(20, [&] {
                if (!DirExists(running))
                    MkDir(running);
            });
        }
    });
}

void CopyFile(const QString& source, const QString& destination)
{
    runProcedure(u"CopyFile", u"MISC", [&](Steps& step) {
        step(10, [&] {
            const QFileInfo from = entryAt(source);
            const QString to = resolvePathCase(destination);
            const QFileInfo target(to);
            if (!from.isFile() || target.isDir())
                return;
            // Copying a file onto itself leaves it as it is.
            if (target.exists() && target.canonicalFilePath() == from.canonicalFilePath())
                return;
            copyThroughTemporary(from, to);
        });
    });
}

QDateTime GetSystemNow()
{
    return toWholeSecondsUtc(Now());
}

QDateTime ZeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

QDateTime SystemCreateDate(const QString& path)
{
    QDateTime result = ZeroDate();
    runProcedure(u"SystemCreateDate", kModule, [&](Steps& step) {
        QFile file;
        step(10, [&] {
            file.setFileName(resolvePathCase(path));
            if (!file.open(QIODevice::ReadOnly)) {
                MsgBox(QStringLiteral("Can't open the file."), vbExclamation);
                step.leave();
            }
        });
        QDateTime written;
        step(20, [&] { written = file.fileTime(QFileDevice::FileModificationTime); });
        if (!written.isValid())
            return;
        step(30, [&] { result = toWholeSecondsUtc(written); });
    });
    return result;
}

} // namespace pendrel
