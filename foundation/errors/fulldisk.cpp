#include "foundation/errors/fulldisk.h"

#include "foundation/programstate.h"
#include "platform/prompts/prompts.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace pendrel {

bool isFullDiskError(int number)
{
    return number == 3026 || number == 61;
}

namespace {

// The first lines of a full disk's box: the folder that holds `path`, or
// `path` itself when it is a folder.
QString noRoomWhere(const QString& path)
{
    if (path.isEmpty())
        return u"There is not enough room on a disk that Korvex Pendrel saves to."_s;
    const QFileInfo info(path);
    return u"There is not enough room on the disk that holds the folder:\r\n\r\n"_s
           + (info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

// The "Not Enough Room" box: where room lacks, then what it means now.
void tellNoRoom(const QString& path, const QString& meaning)
{
    MsgBox(noRoomWhere(path) + u"\r\n\r\n"_s + meaning, vbExclamation | vbOKOnly,
           u"Not Enough Room"_s);
}

} // namespace

void reportFullDiskAtStartUp(const QString& path)
{
    if (FullDiskToldAtStartUp)
        return;
    FullDiskToldAtStartUp = true;
    tellNoRoom(path, u"Korvex Pendrel shows your records, but it cannot save changes there "
                     "until there is room.  Make room on that disk, then start Korvex Pendrel "
                     "again."_s);
}

void reportFullDiskEndsStartUp(const QString& path)
{
    FullDiskToldAtStartUp = true;
    tellNoRoom(path, u"Korvex Pendrel cannot open your records until there is room there.  "
                     "Make room on that disk, then start Korvex Pendrel again."_s);
}

void reportFullDisk(const QString& path)
{
    tellNoRoom(path, u"Korvex Pendrel could not finish what you asked, and has kept "
                     "everything that was saved before.  Make room on that disk, then try "
                     "again."_s);
}

} // namespace pendrel
