// Compaction with its two generations of backup copies in both editions, a
// file held by another user, the backup names, and the legacy conversion in
// place.

#include "data/compaction/compaction.h"
#include "data/datastate.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

const QString kJet3File = QStringLiteral(PENDREL_TESTDATA "/jet/jackcess-testV1997.mdb");
const QString kJet4File = QStringLiteral(PENDREL_TESTDATA "/jet/node-adodb.mdb");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A main database with `households` households, after many more were added
// and deleted again, so that compaction has space to give back.
void makeLooseDatabase(const QString& path, int households = 5)
{
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    db.beginTrans();
    for (int i = 1; i <= 2000; ++i)
        db.execute(u"INSERT INTO Roof (RoofNumber, RoofName, Notes) VALUES (?, ?, ?)"_s,
                   {i, u"Household %1"_s.arg(i), QString(200, u'n')});
    db.execute(u"DELETE FROM Roof WHERE RoofNumber > ?"_s, {households});
    db.commitTrans();
    db.close();
}

int households(const QString& path)
{
    dao::Database db(path);
    dao::Recordset rs = db.openRecordset(u"select count(*) as n from Roof"_s,
                                         dao::RecordsetType::Snapshot);
    return int(rs.field(u"n"_s).toLongLong());
}

class Compaction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataFolder = mDir.path() + u'/';
        MainDatabasePath = DataFolder + u"qlnpnd.mdb"_s;
        CachedOfficeEdition = false;
        setShutDownHook([this] { ++mShutDowns; });
    }
    void TearDown() override
    {
        CachedOfficeEdition = false;
        setShutDownHook({});
        ShuttingDown = false;
    }
    QString at(const QString& name) const { return DataFolder + name; }

    QTemporaryDir mDir;
    int mShutDowns = 0;
};

TEST_F(Compaction, HomeEditionRotatesTheBackupCopies)
{
    const struct
    {
        const char* name;
        bool backupBefore;
        bool previousBefore;
    } cases[] = {
        {"no backup copy yet", false, false},
        {"a backup copy", true, false},
        {"both copies", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"qlnpnd.mdb", "qlnpnd.bak", "qlnpnd.bak2"})
            QFile::remove(at(QString::fromLatin1(name)));
        makeLooseDatabase(at(u"qlnpnd.mdb"_s));
        const qint64 looseSize = QFileInfo(at(u"qlnpnd.mdb"_s)).size();
        if (c.backupBefore)
            writeFile(at(u"qlnpnd.bak"_s), "the last compaction");
        if (c.previousBefore)
            writeFile(at(u"qlnpnd.bak2"_s), "the one before");

        CompactDatabase();

        EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
        EXPECT_EQ(contents(at(u"qlnpnd.bak"_s)), contents(at(u"qlnpnd.mdb"_s)))
            << "the backup copy is the compacted database";
        EXPECT_LT(QFileInfo(at(u"qlnpnd.mdb"_s)).size(), looseSize / 4) << "compacted";
        EXPECT_EQ(households(at(u"qlnpnd.mdb"_s)), 5);
        if (c.backupBefore) {
            EXPECT_EQ(contents(at(u"qlnpnd.bak2"_s)), QByteArray("the last compaction"));
        } else {
            EXPECT_FALSE(QFile::exists(at(u"qlnpnd.bak2"_s)));
        }
    }
}

TEST_F(Compaction, HeldFileIsLeftAsItWasWithoutAMessage)
{
    for (bool office : {false, true}) {
        SCOPED_TRACE(office ? "Office edition" : "Home edition");
        CachedOfficeEdition = office;
        for (const char* name : {"qlnpnd.mdb", "qlnpnd.bak", "qlnpnd.bak2"})
            QFile::remove(at(QString::fromLatin1(name)));
        makeLooseDatabase(at(u"qlnpnd.mdb"_s));
        writeFile(at(u"qlnpnd.bak"_s), "the last compaction");
        const QByteArray before = contents(at(u"qlnpnd.mdb"_s));
        {
            // Another user has the file open.
            dao::Database other(at(u"qlnpnd.mdb"_s));
            CompactDatabase();
        }
        EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
        EXPECT_EQ(contents(at(u"qlnpnd.mdb"_s)), before) << "not compacted";
        EXPECT_EQ(contents(at(u"qlnpnd.bak2"_s)), QByteArray("the last compaction"));
        if (office) {
            // The backup copy is a copy of the database as it stands.
            ASSERT_TRUE(QFile::exists(at(u"qlnpnd.bak"_s)));
            EXPECT_EQ(households(at(u"qlnpnd.bak"_s)), 5);
        } else {
            EXPECT_FALSE(QFile::exists(at(u"qlnpnd.bak"_s)));
        }
    }
}

TEST_F(Compaction, OfficeEditionKeepsItsCopiesBesideTheSharedFile)
{
    CachedOfficeEdition = true;
    ASSERT_TRUE(QDir(mDir.path()).mkpath(u"Shared/x.mdb"_s));
    MainDatabasePath = at(u"Shared/x.mdb/QLNPND.MDB"_s);
    makeLooseDatabase(MainDatabasePath);
    writeFile(at(u"Shared/x.mdb/QLNPND.bak"_s), "the last compaction");
    writeFile(at(u"qlnpnd.bak"_s), "the Home edition's copy");

    CompactDatabase();

    EXPECT_EQ(contents(at(u"Shared/x.mdb/QLNPND.bak"_s)), contents(MainDatabasePath));
    EXPECT_EQ(households(MainDatabasePath), 5);
    EXPECT_EQ(contents(at(u"Shared/x.mdb/QLNPND.bak2"_s)), QByteArray("the last compaction"));
    EXPECT_EQ(contents(at(u"qlnpnd.bak"_s)), QByteArray("the Home edition's copy"));
    EXPECT_FALSE(QFile::exists(at(u"qlnpnd.bak2"_s)));
}

TEST_F(Compaction, BackupNamesNeverEqualTheDatabase)
{
    const struct
    {
        const char* path;
        const char* backup;
        const char* previous;
    } cases[] = {
        {"/d/qlnpnd.mdb", "/d/qlnpnd.bak", "/d/qlnpnd.bak2"},
        {"/d/QLNPND.MDB", "/d/QLNPND.bak", "/d/QLNPND.bak2"},
        {"/d/x.mdb/qlnpnd.Mdb", "/d/x.mdb/qlnpnd.bak", "/d/x.mdb/qlnpnd.bak2"},
        {"/d/QLNPND.MDBqlnpnd.mdb", "/d/QLNPND.MDBqlnpnd.bak", "/d/QLNPND.MDBqlnpnd.bak2"},
        {"/d/data.db", "/d/data.db.bak", "/d/data.db.bak2"},
        {"/d/noext", "/d/noext.bak", "/d/noext.bak2"},
        {"/d/qlnpnd.bak", "/d/qlnpnd.bak.bak", "/d/qlnpnd.bak.bak2"},
        {"/d/qlnpnd.bak2", "/d/qlnpnd.bak2.bak", "/d/qlnpnd.bak2.bak2"},
    };
    for (const auto& c : cases) {
        const BackupCopyNames names = backupCopyNames(QString::fromLatin1(c.path));
        EXPECT_EQ(names.backup, QString::fromLatin1(c.backup)) << c.path;
        EXPECT_EQ(names.previous, QString::fromLatin1(c.previous)) << c.path;
    }
}

TEST_F(Compaction, LegacyFileIsConvertedInPlaceKeepingItsCopies)
{
    // A first conversion, then a second one in the same folder.
    writeFile(MainDatabasePath, contents(kJet3File));
    dao::Database db;
    ConvertTo2K(MainDatabasePath, db);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(dao::SchemaEditor(db).tables().size(), 4);
    EXPECT_EQ(contents(at(u"conversionbackup.mdb"_s)), contents(kJet3File));
    db.close();

    writeFile(MainDatabasePath, contents(kJet4File));
    ConvertTo2K(MainDatabasePath, db);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(QFileInfo(db.path()).fileName(), u"qlnpnd.mdb"_s);
    EXPECT_EQ(dao::SchemaEditor(db).tables(), QStringList{u"Users"_s});
    db.close();
    EXPECT_EQ(contents(at(u"conversionbackup.mdb"_s)), contents(kJet4File));
    dao::Database converted(at(u"convertedfile.mdb"_s));
    EXPECT_EQ(dao::SchemaEditor(converted).tables(), QStringList{u"Users"_s});
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
}

TEST_F(Compaction, UnreadableLegacyFileIsLeftAsItWas)
{
    const QByteArray newer = QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21)
                             + QByteArray(8192, '\0');
    writeFile(MainDatabasePath, newer);
    writeFile(at(u"convertedfile.mdb"_s), "an earlier result");
    test::scriptedPrompts().answer(u"Abort"_s);
    dao::Database db;

    ConvertTo2K(MainDatabasePath, db);

    ASSERT_EQ(test::scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(test::scriptedPrompts().asked[0].title, u"Error 3343 in ConvertTo2K"_s);
    EXPECT_EQ(mShutDowns, 1);
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(contents(MainDatabasePath), newer);
    EXPECT_EQ(contents(at(u"conversionbackup.mdb"_s)), newer);
    EXPECT_FALSE(QFile::exists(at(u"convertedfile.mdb"_s)));
}

} // namespace
