#include "data/legacy/jetreadingcopy.h"

#include "platform/dao/daoerrors.h"
#include "platform/jet/jetfilecopy.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace pendrel {

JetReadingCopy::JetReadingCopy(const QString& source)
{
    if (!mFolder.isValid())
        dao::raiseDao(dao::CannotOpen, QDir::tempPath());
    mPath = mFolder.filePath(u"copy.mdb"_s);
    copyJetFile(source, mPath, JetCopyPurpose::Reading);
}

} // namespace pendrel
