#include "data/repair/keptcopy.h"

#include "foundation/files/files.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/clock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The side files that hold saves of the database not yet in it.
const QString kSavesBeside[] = {u"-wal"_s, u"-journal"_s};

// A second name for the file; false with errno set when it cannot be had.
bool link(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString keptNameFor(const QString& databasePath, const QString& mark)
{
    const QFileInfo info(databasePath);
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName() + u' ' + mark + u' '
                         + Now().date().toString(u"yyyy-MM-dd"_s);
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString name = stem + extension;
    for (int number = 2; FileExists(name); ++number)
        name = stem + u" (%1)"_s.arg(number) + extension;
    return name;
}

QString keepBeside(const QString& databasePath, const QString& mark)
{
    QString kept = keptNameFor(databasePath, mark);
    bool linked = link(databasePath, kept);
    // A name taken in the moment since it was found free: the next one.
    for (int tries = 0; !linked && errno == EEXIST && tries < 100; ++tries) {
        kept = keptNameFor(databasePath, mark);
        linked = link(databasePath, kept);
    }
    QStringList made;
    try {
        if (!linked) {
            if (errno == EEXIST)
                raiseError(fileErrorNumber(errno));
            // A file system without second names: a copy, which needs room.
            copyFileChecked(databasePath, kept);
        }
        made << kept;
        for (const QString& suffix : kSavesBeside) {
            if (QFileInfo(databasePath + suffix).size() <= 0)
                continue;
            if (!link(databasePath + suffix, kept + suffix))
                copyFileChecked(databasePath + suffix, kept + suffix);
            made << kept + suffix;
        }
    } catch (...) {
        for (const QString& path : made)
            QFile::remove(path);
        throw;
    }
    return kept;
}

} // namespace pendrel
