// A damaged legacy Jet file given to the database imports and to the
// restore: the damaged-file answer (error 3049, "not a valid backup"), the
// address book and the file as they were, and nothing left behind.

#include "exchange/backup/backuprestore.h"
#include "exchange/import/databasereaders.h"
#include "exchange/tests/backupfixture.h"
#include "exchange/tests/dbimportfixture.h"
#include "tests/support/damagedjet.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// What lies in the temporary folder, where the readers copy a legacy file.
QStringList temporaryFiles()
{
    return QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

class DamagedLegacyImport : public test::HomeDatabase,
                            public ::testing::WithParamInterface<test::DamagedJetCopy>
{
};

TEST_P(DamagedLegacyImport, EachReaderReportsTheDamagedFile)
{
    addRoof(1, {{u"RoofName"_s, text("Kept")}});
    const QString path = mFolder.filePath(u"legacy.mdb"_s);
    test::writeDamagedJetCopy(GetParam(), path);
    const QByteArray damaged = test::fileBytes(path);
    const QStringList temporary = temporaryFiles();
    const QStringList folder = QDir(mFolder.path()).entryList(QDir::Files | QDir::Hidden);
    test::ReaderSeams seams;

    const QStringList procedures{u"ImportPND"_s, u"ImportFX"_s, u"ImportKorvex"_s};
    for (const QString& procedure : procedures) {
        SCOPED_TRACE(qPrintable(procedure));
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(u""_s);   // the error report: leave
        QList<ImportTypeChoice> types;
        if (procedure == u"ImportPND")
            ImportPND(path, types, seams.make(), {});
        else if (procedure == u"ImportFX")
            ImportFX(path, 0, seams.make());
        else
            ImportKorvex(path, 0, seams.make());
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked.first().title, u"Error 3049 in "_s + procedure);
    }

    EXPECT_EQ(test::mainCount(u"Roof"_s), 1);
    EXPECT_EQ(test::fileBytes(path), damaged);
    EXPECT_EQ(QDir(mFolder.path()).entryList(QDir::Files | QDir::Hidden), folder);
    EXPECT_EQ(temporaryFiles(), temporary);
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedLegacyImport, ::testing::ValuesIn(test::damagedJetCopies()),
                         [](const auto& info) { return "Copy" + std::to_string(info.index + 1); });

class DamagedLegacyRestore : public BackupTest,
                             public ::testing::WithParamInterface<test::DamagedJetCopy>
{
protected:
    // Writes the copy into the folder "backups"; its path.
    QString placeCopy()
    {
        const QString path = at(u"backups/legacy.pnd"_s);
        QDir().mkpath(at(u"backups"_s));
        test::writeDamagedJetCopy(GetParam(), path);
        return path;
    }
};

TEST_P(DamagedLegacyRestore, IsNoValidBackupAndChangesNothing)
{
    const QString path = placeCopy();
    const QByteArray damaged = test::fileBytes(path);
    const QStringList temporary = temporaryFiles();
    EXPECT_FALSE(VerifyDatabase(path, u"Roof"_s));

    scriptedPrompts().answer(vbOK);
    RestoreDatabase(path);

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().text,
              u"The file you are trying to restore is not a valid Korvex Pendrel backup file."_s);
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(households(MainDatabase), 2);
    EXPECT_EQ(test::fileBytes(path), damaged);
    EXPECT_EQ(QDir(at(u"backups"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"legacy.pnd"_s});
    EXPECT_EQ(temporaryFiles(), temporary);
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedLegacyRestore,
                         ::testing::ValuesIn(test::damagedJetCopies()),
                         [](const auto& info) { return "Copy" + std::to_string(info.index + 1); });

INSTANTIATE_TEST_SUITE_P(Unconvertible, DamagedLegacyRestore,
                         ::testing::ValuesIn(test::unconvertibleJetCopies()),
                         [](const auto& info) { return "Copy" + std::to_string(info.index + 1); });

// A legacy file of this program's that reads through whole but could not be
// converted at the start: its import refuses it as damaged, as the start
// does, and nothing is left anywhere.
using UnconvertibleLegacyImport = DamagedLegacyRestore;

TEST_P(UnconvertibleLegacyImport, IsRefusedAsDamaged)
{
    const QString path = placeCopy();
    const std::string before = test::folderSnapshot(at(u"backups"_s));
    const QStringList temporary = temporaryFiles();
    const qint64 kept = households(MainDatabase);

    scriptedPrompts().answer(u""_s);   // the error report: leave
    ImportSeams seams;
    QList<ImportTypeChoice> types;
    ImportPND(path, types, seams, {});

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Error 3049 in ImportPND"_s);
    EXPECT_EQ(households(MainDatabase), kept);
    EXPECT_EQ(test::folderSnapshot(at(u"backups"_s)), before);
    EXPECT_EQ(temporaryFiles(), temporary);
}

INSTANTIATE_TEST_SUITE_P(Copies, UnconvertibleLegacyImport,
                         ::testing::ValuesIn(test::unconvertibleJetCopies()),
                         [](const auto& info) { return "Copy" + std::to_string(info.index + 1); });

} // namespace
} // namespace pendrel
