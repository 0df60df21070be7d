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

void reportFullDiskAtStartUp(const QString& path)
{
    if (FullDiskToldAtStartUp)
        return;
    FullDiskToldAtStartUp = true;
    const QString where = path.isEmpty()
        ? u"There is not enough room on a disk that Korvex Pendrel saves to."_s
        : u"There is not enough room on the disk that holds the folder:\r\n\r\n"_s
              + QFileInfo(path).absolutePath();
    MsgBox(where
               + u"\r\n\r\nKorvex Pendrel shows your records, but it cannot save changes there "
                 "until there is room.  Make room on that disk, then start Korvex Pendrel "
                 "again."_s,
           vbExclamation | vbOKOnly, u"Not Enough Room"_s);
}

void reportFullDiskEndsStartUp(const QString& path)
{
    FullDiskToldAtStartUp = true;
    const QString where = path.isEmpty()
        ? u"There is not enough room on a disk that Korvex Pendrel saves to."_s
        : u"There is not enough room on the disk that holds the folder:\r\n\r\n"_s
              + QFileInfo(path).absolutePath();
    MsgBox(where
               + u"\r\n\r\nKorvex Pendrel cannot open your records until there is room there.  "
                 "Make room on that disk, then start Korvex Pendrel again."_s,
           vbExclamation | vbOKOnly, u"Not Enough Room"_s);
}

} // namespace pendrel
