/*
 * Builds the copy wholly in the constructor: the owner picks a plain reading copy or a full
 * conversion, and path() serves the result.
 */
#include "data/legacy/jetreadingcopy.h"

#include "platform/dao/daoerrors.h"
#include "platform/errors/apperror.h"
#include "platform/jet/jetfilecopy.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace pendrel {

JetReadingCopy::JetReadingCopy(const QString& source, LegacyFileOf owner)
{
    if (!mFolder.isValid())
        dao::raiseDao(dao::CannotOpen, QDir::tempPath());
    mPath = mFolder.filePath(u"copy.mdb"_s);
    if (owner == LegacyFileOf::AnotherProgram) {
        copyJetFile(source, mPath, JetCopyPurpose::Reading);
        return;
    }
    try {
        copyJetFile(source, mPath, JetCopyPurpose::Conversion);
    } catch (const AppError& error) {
        // A field of a type the program's files never held is damage.
        if (error.number() == dao::InvalidFieldType)
            raiseDamagedJetFile(source);
        // Other errors pass unchanged; since the constructor throws, mFolder is destroyed and
        // takes its folder with it.
        throw;
    }
}

} // namespace pendrel
