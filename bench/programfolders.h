#pragma once

// The folders of one user for the program started as main starts it, a
// book of households for it, the answers a run of it gets to its questions,
// and what a run leaves behind forgotten.

#include "data/datastate.h"
#include "data/schema/startingfiles.h"
#include "foundation/edition/edition.h"
#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/programend.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/shellfolders.h"
#include "shell/shellglobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>

namespace pendrel::bench {

// Answers every question with its first button and counts them.
class FirstButton : public Prompts
{
public:
    QString msgBox2(const QString&, const QString& buttons, const QString&, int, bool&) override
    {
        ++asked;
        return buttons.section(u',', 0, 0);
    }
    int msgBox(const QString&, int, const QString&) override
    {
        ++asked;
        return vbOK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override
    {
        ++asked;
        return {};
    }
    QStringList openFiles(const QString&, const QString&, const QStringList&, int) override
    {
        ++asked;
        return {};
    }
    int asked = 0;
};

// Adds households numbered 1 to count to the main database at the path,
// each with one or two individuals and no address type, in one transaction,
// straight through SQLite. With variety, every seventh is a company, each
// has a middle name, and every third carries one of two stored address
// types instead.
inline void addHouseholds(const QString& path, int count, bool variety = false)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    dao::registerTextFunctions(db);
    sqlite3_exec(db, "DELETE FROM Person; DELETE FROM RoofTypeAssignment; DELETE FROM Roof;",
                 nullptr, nullptr, nullptr);
    if (variety)
        sqlite3_exec(db,
                     "DELETE FROM RoofType; INSERT INTO RoofType (RoofTypeNumber, Description) "
                     "VALUES (1, 'Friends'), (2, 'Business')",
                     nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* roof = nullptr;
    sqlite3_stmt* person = nullptr;
    sqlite3_stmt* type = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Roof (RoofNumber, RoofName, sortName, FirstName, LastName, "
                       "Address1, MiddleName, Company, City, State, Zip) VALUES (?, ?, ?, ?, ?, "
                       "?, ?, ?, 'Springfield', 'IL', '62704')",
                       -1, &roof, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Person (RoofNumber, PersonNumber, FirstName, LastName) "
                       "VALUES (?, ?, ?, ?)",
                       -1, &person, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RoofTypeAssignment (RoofNumber, RoofType) VALUES (?, ?)",
                       -1, &type, nullptr);
    static const char* const lastNames[] = {"Smith", "Jones", "Müller", "O'Brien", "Nguyen",
                                            "Abbott", "Zimmer", "Larsen", "Young", "Évora"};
    static const char* const firstNames[] = {"John", "Ann", "Maria", "Chris", "Émile", "Li"};
    auto text = [](sqlite3_stmt* statement, int index, const std::string& value) {
        sqlite3_bind_text(statement, index, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
    };
    int personNumber = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string last = std::string(lastNames[i % 10]) + std::to_string(i % 997);
        const std::string first = firstNames[i % 6];
        sqlite3_bind_int(roof, 1, i);
        text(roof, 2, first + ' ' + last);
        text(roof, 3, last + ", " + first);
        text(roof, 4, first);
        text(roof, 5, last);
        text(roof, 6, std::to_string(i) + " Oak Street");
        if (variety) {
            text(roof, 7, "Q");
            if (i % 7 == 0)
                text(roof, 8, "Acme " + std::to_string(i));
        }
        sqlite3_step(roof);
        sqlite3_reset(roof);
        sqlite3_clear_bindings(roof);
        for (int p = 0; p < 1 + i % 2; ++p) {
            sqlite3_bind_int(person, 1, i);
            sqlite3_bind_int(person, 2, ++personNumber);
            text(person, 3, first);
            text(person, 4, last);
            sqlite3_step(person);
            sqlite3_reset(person);
        }
        sqlite3_bind_int(type, 1, i);
        sqlite3_bind_int(type, 2, variety && i % 3 == 0 ? 1 + i % 2 : 0);
        sqlite3_step(type);
        sqlite3_reset(type);
    }
    sqlite3_finalize(roof);
    sqlite3_finalize(person);
    sqlite3_finalize(type);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A program folder with the starting databases (the image library's among
// them, as an installation has it) and the shell folders of one user of an
// edition, whose main database `makeMain` makes at the path it is given.
class UserFolders
{
public:
    UserFolders(bool office, const std::function<void(const QString&)>& makeMain)
        : mOffice(office)
    {
        using namespace Qt::StringLiterals;
        for (const auto& shell : kShellFolders)
            QDir().mkpath(mRoot.filePath(QString::fromLatin1(shell.second)));
        QDir().mkpath(mRoot.filePath(u"program/data"_s));
        schema::writeStartingMainDatabase(mRoot.filePath(u"program/data/pnd10db.shell"_s));
        schema::writeStartingOptionsDatabase(mRoot.filePath(u"program/data/options.shell"_s));
        schema::writeStartingImagesDatabase(mRoot.filePath(u"program/data/images.mdb"_s));
        QDir().mkpath(QFileInfo(mainDatabase()).path());
        makeMain(mainDatabase());
    }

    // The user's main database.
    QString mainDatabase() const
    {
        using namespace Qt::StringLiterals;
        return mRoot.filePath(mOffice ? u"documents/Korvex Pendrel OE/Data/qlnpnd.mdb"_s
                                      : u"documents/Korvex Pendrel/Data/qlnpnd.mdb"_s);
    }

    // Points the program's folders here, with the edition's marker.
    void use() const
    {
        using namespace Qt::StringLiterals;
        for (const auto& shell : kShellFolders)
            setShellFolderPath(shell.first, mRoot.filePath(QString::fromLatin1(shell.second)));
        setProgramFolder(mRoot.filePath(u"program"_s));
        const QString marker = mRoot.filePath(u"program/oe.INI"_s);
        if (mOffice)
            QFile(marker).open(QIODevice::WriteOnly);
        else
            QFile::remove(marker);
    }

private:
    static constexpr std::pair<int, const char*> kShellFolders[] = {
        {CSIDL_PERSONAL, "documents"},       {CSIDL_APPDATA, "appdata"},
        {CSIDL_COMMON_APPDATA, "allusers"},  {CSIDL_PROGRAM_FILES, "programfiles"},
        {CSIDL_PROFILE, "home"},             {CSIDL_COMMON_DOCUMENTS, "commondocs"},
    };
    bool mOffice;
    QTemporaryDir mRoot;
};

// Forgets the state one run of the program leaves behind, its windows and
// databases included, so that the next start begins afresh.
inline void forgetRun()
{
    Forms::clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainDatabase.close();
    OptionsDatabase.close();
    setProgramEnding(false);
    ShuttingDown = false;
    StartupInProgress = false;
    CachedOfficeEdition = false;
    MainDatabasePath.clear();
    DataFolder.clear();
    AppSubFolder.clear();
    CurrentActivity = QStringLiteral(" ");
}

} // namespace pendrel::bench
