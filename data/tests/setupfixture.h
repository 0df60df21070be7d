#pragma once

// The folders and starting databases of a start-up set-up test: every shell
// folder and the program folder under one temporary root.

#include "data/datastate.h"
#include "data/opening/openmaindb.h"
#include "data/schema/startingfiles.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/heldfiles.h"
#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/shellfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pendrel {

using namespace Qt::StringLiterals;

// The text option that marks which copy of a database was put in place.
constexpr int kMarkerOption = 900;

// The starting databases, written once for all tests from the schema code.
class StartingFiles
{
public:
    static const StartingFiles& get()
    {
        static const StartingFiles files;
        return files;
    }
    QString main() const { return mDir.filePath(u"pnd10db.shell"_s); }
    QString options() const { return mDir.filePath(u"options.shell"_s); }

private:
    StartingFiles()
    {
        schema::writeStartingMainDatabase(main());
        schema::writeStartingOptionsDatabase(options());
    }
    QTemporaryDir mDir;
};

// The text of a database's marker option, or "" when it has none.
inline QString markerOf(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(u"select Option from StringOptions where OptionNumber = ?"_s,
                                         dao::RecordsetType::Snapshot, {kMarkerOption});
    return rs.eof() ? QString() : rs.field(u"Option"_s).toString();
}

inline QString markerOf(const QString& path)
{
    dao::Database db(path);
    return markerOf(db);
}

// The folders of one test: the program folder with its shipped files, and
// every shell folder the set-up reads, under one temporary root.
//
// A child process of a test (see setuptrouble.cpp) works in its parent's
// folders: it names their root in PENDREL_TEST_SETUP_ROOT.
class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString given = qEnvironmentVariable("PENDREL_TEST_SETUP_ROOT");
        if (given.isEmpty()) {
            mOwnRoot = std::make_unique<QTemporaryDir>();
            ASSERT_TRUE(mOwnRoot->isValid());
            mRootPath = mOwnRoot->path();
        } else {
            mRootPath = given;
        }
        test::pointShellFoldersAt(mRootPath);
        QDir().mkpath(at(u"program/data"_s));
        setProgramFolder(at(u"program"_s));
        AllUserAppData = at(u"allusers"_s);
        setShutDownHook([this] { ++mShutDowns; });
        setHeldFileSleeper([](int) {});
        StartupInProgress = true;
        useEdition(false);
    }

    void TearDown() override
    {
        MainDatabase.close();
        OptionsDatabase.close();
        test::restoreShellFolders();
        setProgramFolder(QString());
        setShutDownHook({});
        setHeldFileSleeper({});
        StartupInProgress = false;
        CachedOfficeEdition = false;
        ShuttingDown = false;
        AllUserAppData.clear();
        AppSubFolder.clear();
        ProgramFolder.clear();
        DataFolder.clear();
        MainDatabasePath.clear();
        CurrentStock.clear();
    }

    QString at(const QString& relative) const { return mRootPath + u'/' + relative; }

    // The edition: the marker file in the program folder and the folder name
    // the main window sets before the set-up runs.
    void useEdition(bool office)
    {
        const QString marker = at(u"program/oe.INI"_s);
        if (office) {
            QFile file(marker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            QFile::remove(marker);
        }
        AppSubFolder = ProductName + (office ? OfficeFolderSuffix : QString());
    }

    // The per-user data folder the set-up makes.
    QString dataFolder() const { return at(u"documents/"_s) + AppSubFolder + u"/Data/"_s; }

    // The shipped starting copies in the program's data folder.
    void shipStartingFiles()
    {
        place(StartingFiles::get().main(), u"program/data/pnd10db.shell"_s);
        place(StartingFiles::get().options(), u"program/data/options.shell"_s);
    }

    // Copies a database to a path below the root, its folder made, with its
    // marker option set when a marker is given; returns the full path.
    QString place(const QString& from, const QString& relative, const QString& marker = {})
    {
        const QString path = relative.startsWith(u'/') ? relative : at(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(from, path)) << path.toStdString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!marker.isEmpty()) {
            dao::Database db(path);
            db.execute(u"insert into StringOptions (OptionNumber, Option) values (?, ?)"_s,
                       {kMarkerOption, marker});
        }
        return path;
    }

    // A main database built from the starting copy, changed by the
    // statements given, at a path below the root.
    QString placeMain(const QString& relative, const QStringList& statements, const QString& marker = {})
    {
        const QString path = place(StartingFiles::get().main(), relative, marker);
        dao::Database db(path);
        for (const QString& sql : statements)
            db.execute(sql);
        return path;
    }

    // The user's own options database, holding text option 12 when given.
    void placeUserOptions(const QString& location)
    {
        const QString path = place(StartingFiles::get().options(), dataFolder() + u"options.mdb"_s);
        dao::Database db(path);
        db.execute(u"insert into StringOptions (OptionNumber, Option) values (12, ?)"_s, {location});
    }

    QStringList titlesAsked() const
    {
        QStringList titles;
        for (const auto& box : test::scriptedPrompts().asked)
            titles.append(box.title);
        return titles;
    }

    std::unique_ptr<QTemporaryDir> mOwnRoot;
    QString mRootPath;
    int mShutDowns = 0;
};

} // namespace pendrel
