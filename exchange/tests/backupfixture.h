#pragma once

// A running program's databases for the backup tests: the Home or Office
// edition set up from the starting copies, the main database open with a
// second household, and a main window that records its services.

#include "data/tests/setupfixture.h"
#include "data/startup/setup.h"
#include "foundation/options/databases.h"
#include "tests/support/recordingmainwindow.h"

#include <QFile>

#include <memory>

namespace pendrel {

class BackupTest : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        startProgram(false);
    }

    void TearDown() override
    {
        window.reset();
        SetupTest::TearDown();
    }

    // Sets the edition up and opens its databases; the Office edition's main
    // database lies in the folder "server".
    void startProgram(bool office)
    {
        MainDatabase.close();
        OptionsDatabase.close();
        useEdition(office);
        shipStartingFiles();
        if (office) {
            placeUserOptions(at(u"server/"_s));
            // The shared folder holds its database already: the start makes
            // none in a folder the user chose without asking.
            if (!QFileInfo::exists(at(u"server/qlnpnd.mdb"_s)))
                place(StartingFiles::get().main(), u"server/qlnpnd.mdb"_s);
        }
        pendrel::Setup();
        ASSERT_TRUE(MainDatabase.isOpen());
        MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, SortName) values (2, ?, ?)"_s,
                             {u"Jones"_s, u"Jones"_s});
        window = std::make_unique<test::RecordingMainWindow>();
    }

    // The number of households in a database file.
    static qint64 households(const QString& path)
    {
        dao::Database db(path);
        dao::Recordset rs = db.openRecordset(u"select count(*) as n from Roof"_s, dao::RecordsetType::Snapshot);
        return rs.field(u"n"_s).toLongLong();
    }

    static qint64 households(dao::Database& db)
    {
        dao::Recordset rs = db.openRecordset(u"select count(*) as n from Roof"_s, dao::RecordsetType::Snapshot);
        return rs.field(u"n"_s).toLongLong();
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<test::RecordingMainWindow> window;
};

} // namespace pendrel
