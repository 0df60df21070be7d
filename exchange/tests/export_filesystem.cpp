// Exports that meet a full disk or a folder the user may not write: the
// failure is told (a full disk in the program's words, a refusal in the error
// report) and leaves no target and no temporary file.

#include "exchange/export/csvexport.h"
#include "exchange/export/databaseexport.h"
#include "exchange/tests/exportfixture.h"
#include "tests/support/childprocess.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace pendrel;
using namespace pendrel::test;
using namespace Qt::StringLiterals;

namespace {

class ExportFileSystem : public HomeExport
{
protected:
    void SetUp() override
    {
        HomeExport::SetUp();
        addType(7, u"Friends"_s);
        const QString notes(4000, u'n');
        for (int roof = 1; roof <= 60; ++roof) {
            addRoof(roof, {{u"Notes"_s, dao::Value(notes)}}, {7});
            addPerson(roof, roof, {{u"Notes"_s, dao::Value(notes)}});
        }
    }

    // What a child tells: the error number of the one report asked (61 for
    // the box of a full disk), or a code of its own above 200 for what went
    // wrong besides.
    int outcome(bool exported) const
    {
        if (exported)
            return 201;
        if (!filesIn(mTargets).isEmpty())
            return 202;
        if (QFileInfo::exists(exportTempPath()))
            return 203;
        if (titlesAsked().contains(u"Export Successful"_s))
            return 204;
        if (scriptedPrompts().asked.size() != 1)
            return 205;
        const QString title = scriptedPrompts().asked[0].title;
        if (title == u"Not Enough Room"_s && !scriptedPrompts().asked[0].isMsgBox2)
            return 61;
        const auto match = QRegularExpression(u"^Error (\\d+) in "_s).match(title);
        return match.hasMatch() ? match.captured(1).toInt() : 206;
    }
};

} // namespace

TEST_F(ExportFileSystem, AFullDiskStopsEitherExportWithNothingLeft)
{
    for (const bool database : {false, true}) {
        SCOPED_TRACE(database ? "database" : "comma-delimited");
        const int result = runOnSmallFileSystem(mTargets, 64, [&] {
            scriptedPrompts().asked.clear();
            scriptedPrompts().answer(vbOK);
            int32_t count = 0;
            const bool exported =
                database ? ExportDatabase(target(u"out.mdb"_s), {7}, count)
                         : ExportCSV(target(u"out.csv"_s), {7}, true, count);
            return outcome(exported);
        });
        if (result < 0)
            GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(result, 61);
    }
}

TEST_F(ExportFileSystem, AFolderTheUserMayNotWriteIsReported)
{
    QFile::setPermissions(mTargets, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                        | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const int result = runAsOrdinaryUser(mFolder.path(), [&] {
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(u"Ignore"_s);
        int32_t count = 0;
        return outcome(ExportCSV(target(u"out.csv"_s), {7}, true, count));
    });
    QFile::setPermissions(mTargets, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_GE(result, 0) << "no ordinary user to run as";
    EXPECT_EQ(result, 70);
}
