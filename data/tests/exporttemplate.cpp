// The export template's share of upgrade steps 2.0 and 3.0 (Home edition):
// old templates are brought up, a current one is never written.

#include "data/schema/schema.h"
#include "data/upgrade/exporttemplate.h"
#include "data/upgrade/upgradesteps.h"
#include "foundation/edition/edition.h"
#include "foundation/files/appfolders.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "tests/support/scriptedprompts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;
using pendrel::test::scriptedPrompts;

namespace {

// NoVersionRow has the fields of Version1 and differs only in its empty version table.
enum class Kind { Version1, Version2, Current, NoVersionRow };

// Writes a template of that kind: the base layout (RoofType with its index
// "RoofType", no Cell) at version 1, the same with Cell at version 2, the
// current layout, or version 1's layout with an empty version table.
void writeTemplate(const QString& path, Kind kind)
{
    dao::OpenOptions options;
    options.keepJournalMode = true;
    dao::Database db = dao::Database::create(path, options);
    switch (kind) {
    case Kind::Current:
        schema::createMainDatabase(db);
        break;
    case Kind::Version2:
        // The version and date are the ones step 2.0 writes itself, as
        // StepTwoAloneAddsCellAndVersionTwo expects them, so this stands for a template that has
        // had that step but not 3.0.
        schema::createBaseMainDatabase(db, 2, QDate(2004, 10, 1));
        // The base layout has no Cell at any version number passed here, so the field that step
        // 2.0 would add is put in by hand.
        dao::SchemaEditor(db).addField(u"Roof"_s, {u"Cell"_s, dao::FieldType::Text, 25, false, true});
        break;
    case Kind::Version1:
    case Kind::NoVersionRow:
        schema::createBaseMainDatabase(db, 1, QDate(1999, 1, 1));
        if (kind == Kind::NoVersionRow)
            db.execute(u"delete from ProgramVersion"_s);
        break;
    }
}

struct TemplateLayout
{
    // One text per row, such as "3 2005-03-01 00:00:00". All rows are kept, so a step that added a
    // second row in place of changing the first would fail the comparison.
    QStringList versionRows;
    bool hasCell = false;
    bool hasRoofType = false;
};

TemplateLayout layoutOf(const QString& path)
{
    dao::OpenOptions options;
    // Opened for reading only, so that inspecting the template can't change what is being checked.
    options.readOnly = true;
    dao::Database db(path, options);
    TemplateLayout layout;
    dao::Statement rows(*db.connection(),
                        u"select ProgramVersion, versiondate from ProgramVersion"_s,
                        dao::SqlContext::Read);
    while (rows.step())
        layout.versionRows.append(
            u"%1 %2"_s.arg(rows.value(0).toDouble()).arg(rows.value(1).toString()));
    for (const dao::FieldDef& field : dao::SchemaEditor(db).fields(u"Roof"_s)) {
        // The flag is carried from field to field, so one match anywhere in the table is enough
        // and later fields can't clear it.
        layout.hasCell = layout.hasCell || field.name.compare(u"Cell", Qt::CaseInsensitive) == 0;
        layout.hasRoofType =
            layout.hasRoofType || field.name.compare(u"RoofType", Qt::CaseInsensitive) == 0;
    }
    return layout;
}

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which can't equal a SHA-256 digest of 32 bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class ExportTemplateUpgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        StartupInProgress = false;
        CachedOfficeEdition = false;
        QDir().mkpath(mFolder.filePath(u"program/data"_s));
        // Set with its closing slash. The folder program/data made above is where the template is
        // written.
        ProgramFolder = mFolder.filePath(u"program"_s) + u'/';
        // The record of prompts is shared by the tests. Without clearing it, the checks for no
        // prompts or for exactly two would count those of earlier tests.
        scriptedPrompts().asked.clear();
    }
    void TearDown() override
    {
        // Only the test of the whole chain opens these two, but they are global and must be closed
        // before mFolder deletes their files.
        MainDatabase.close();
        OptionsDatabase.close();
        ProgramFolder.clear();
        CachedOfficeEdition = false;
    }

    // Shipped under the name the build gives it; the steps look for it as
    // "export.mdb".
    QString templatePath() const { return mFolder.filePath(u"program/data/Export.mdb"_s); }

    // Runs both template branches as steps 2.0 and 3.0 would.
    void runBranches()
    {
        // The procedure name given here is the one an error title shows, as in "Error 3343 in
        // ConvertDatabase20".
        runProcedure(u"ConvertDatabase20", u"MISC", [](Steps& step) {
            // The path is looked up inside the lambda, so a failure in the lookup is raised within
            // the procedure too, and each branch looks for the template afresh.
            upgrade::upgradeExportTemplate20(step, 80, upgrade::exportTemplateUpgradePath());
        });
        // Runs second, as in the real chain: a version 1 template gets Cell from step 2.0 and
        // loses RoofType in step 3.0.
        runProcedure(u"ConvertDatabase30", u"MISC", [](Steps& step) {
            upgrade::upgradeExportTemplate30(step, 85, upgrade::exportTemplateUpgradePath());
        });
    }

    QTemporaryDir mFolder;
};

} // namespace

TEST_F(ExportTemplateUpgrade, BringsOldTemplatesToVersionThree)
{
    struct Case
    {
        Kind kind;
        const char* name;
    };
    for (const Case& c : {Case{Kind::Version1, "version 1"}, Case{Kind::Version2, "version 2"},
                          Case{Kind::NoVersionRow, "no version row"}}) {
        SCOPED_TRACE(c.name);
        // All cases use one path, so the template upgraded in the last round is removed before the
        // next is written.
        QFile::remove(templatePath());
        writeTemplate(templatePath(), c.kind);
        runBranches();
        const TemplateLayout layout = layoutOf(templatePath());
        // Exactly one row is expected for all three kinds. For the template without a version row
        // this means the row has to be inserted, as there is none to update.
        EXPECT_EQ(layout.versionRows, QStringList{u"3 2005-03-01 00:00:00"_s});
        EXPECT_TRUE(layout.hasCell);
        EXPECT_FALSE(layout.hasRoofType);
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    }
}

TEST_F(ExportTemplateUpgrade, StepTwoAloneAddsCellAndVersionTwo)
{
    writeTemplate(templatePath(), Kind::Version1);
    runProcedure(u"ConvertDatabase20", u"MISC", [](Steps& step) {
        upgrade::upgradeExportTemplate20(step, 80, upgrade::exportTemplateUpgradePath());
    });
    const TemplateLayout layout = layoutOf(templatePath());
    EXPECT_EQ(layout.versionRows, QStringList{u"2 2004-10-01 00:00:00"_s});
    EXPECT_TRUE(layout.hasCell);
    // RoofType is still there after step 2.0, which shows that its removal belongs to step 3.0.
    EXPECT_TRUE(layout.hasRoofType);
}

TEST_F(ExportTemplateUpgrade, LeavesACurrentReadOnlyTemplateUntouched)
{
    writeTemplate(templatePath(), Kind::Current);
    QFile::setPermissions(templatePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = digestOf(templatePath());
    // The time is kept beside the digest because writing the same bytes again would leave the
    // digest equal but move the time.
    const QDateTime modified = QFileInfo(templatePath()).lastModified();
    runBranches();
    EXPECT_EQ(digestOf(templatePath()), before);
    EXPECT_EQ(QFileInfo(templatePath()).lastModified(), modified);
    // Hidden files are listed as well, so a journal or temporary file left beside the template
    // would show.
    EXPECT_EQ(QDir(mFolder.filePath(u"program/data"_s)).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"Export.mdb"_s});
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(ExportTemplateUpgrade, ADamagedTemplateGoesToTheStepsTrap)
{
    {
        // The inner block closes the file, so its bytes are on disk before the branches open it.
        QFile file(templatePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'z'));
    }
    // One answer for each branch: ignoring the error in step 2.0 does not repair the file, so step
    // 3.0 meets the same error again.
    scriptedPrompts().answer(u"Ignore"_s);
    scriptedPrompts().answer(u"Ignore"_s);
    runBranches();
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error 3343 in ConvertDatabase20"_s);
    EXPECT_EQ(scriptedPrompts().asked[1].title, u"Error 3343 in ConvertDatabase30"_s);
}

TEST_F(ExportTemplateUpgrade, TheChainTouchesTheTemplateInTheHomeEditionOnly)
{
    for (const bool office : {false, true}) {
        SCOPED_TRACE(office ? "Office edition" : "Home edition");
        // Closes what the first round left open before the globals are given new databases.
        MainDatabase.close();
        OptionsDatabase.close();
        CachedOfficeEdition = office;
        // A global that the first round may have changed, so both editions start from the same
        // empty record.
        PictureFont = FontRecord();
        const QString run = mFolder.filePath(office ? u"office"_s : u"home"_s);
        QDir().mkpath(run);
        MainDatabase = dao::Database::create(run + u"/qlnpnd.mdb"_s);
        // The main database starts at 1.2, below both steps, so each has work to do. The template
        // has a version of its own and starts at 1.
        schema::createBaseMainDatabase(MainDatabase, 1.2, QDate(2003, 7, 29));
        OptionsDatabase = dao::Database::create(run + u"/options.mdb"_s);
        schema::createOptionsDatabase(OptionsDatabase);
        QFile::remove(templatePath());
        writeTemplate(templatePath(), Kind::Version1);

        ASSERT_TRUE(ConvertDatabase20());
        ASSERT_TRUE(ConvertDatabase30());
        const TemplateLayout layout = layoutOf(templatePath());
        // In the Office edition the template keeps its version 1 row and layout although both
        // steps succeed on the main database.
        EXPECT_EQ(layout.versionRows,
                  QStringList{office ? u"1 1999-01-01 00:00:00"_s : u"3 2005-03-01 00:00:00"_s});
        EXPECT_EQ(layout.hasCell, !office);
        EXPECT_EQ(layout.hasRoofType, office);
    }
}
