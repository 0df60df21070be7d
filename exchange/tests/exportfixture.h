#pragma once

// Households, individuals and address types for the export tests, the
// export template in a program folder of its own and the prompts' record.

#include "data/schema/schema.h"
#include "data/startup/messagestyles.h"
#include "foundation/files/appfolders.h"
#include "platform/dao/statement.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/recordingmainwindow.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace pendrel::test {

// Writes an export template of the current layout at `path`, as the build
// ships it.
inline void writeExportTemplate(const QString& path)
{
    dao::OpenOptions options;
    options.keepJournalMode = true;
    dao::Database db = dao::Database::create(path, options);
    schema::createMainDatabase(db);
}

// The rows of a query on a database, each row's values joined by "|", Null
// as "<null>".
inline QStringList rowsOf(dao::Database& db, const QString& sql)
{
    QStringList rows;
    dao::Statement statement(*db.connection(), sql, dao::SqlContext::Read);
    while (statement.step()) {
        QStringList values;
        for (int column = 0; column < statement.columnCount(); ++column) {
            const dao::Value value = statement.value(column);
            values.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        rows.append(values.join(u'|'));
    }
    return rows;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

template <bool Office>
class ExportDatabaseFixture : public AddressBookDatabase<Office>
{
protected:
    void SetUp() override
    {
        AddressBookDatabase<Office>::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        StyleWarning = 48;
        StyleYesNo = 292;
        mProgram = this->mFolder.filePath(QStringLiteral("program"));
        QDir().mkpath(mProgram + QStringLiteral("/data"));
        ProgramFolder = mProgram + u'/';
        writeExportTemplate(mProgram + QStringLiteral("/data/Export.mdb"));
        mTargets = this->mFolder.filePath(QStringLiteral("targets"));
        QDir().mkpath(mTargets);
        scriptedPrompts().asked.clear();
    }

    void TearDown() override
    {
        ProgramFolder.clear();
        AddressBookDatabase<Office>::TearDown();
    }

    QString target(const QString& name) const { return mTargets + u'/' + name; }

    // Types 7 "Friends" and 3 "Work"; household 1 Friends, 2 Friends and
    // Work, 3 none, 4 Work only.
    void addFourHouseholds()
    {
        this->addType(7, QStringLiteral("Friends"));
        this->addType(3, QStringLiteral("Work"));
        this->addRoof(1, {{QStringLiteral("RoofName"), this->text("The Adams")}}, {7});
        this->addRoof(2, {{QStringLiteral("RoofName"), this->text("The Baker Family")}}, {7, 3});
        this->addRoof(3, {{QStringLiteral("RoofName"), this->text("Carter")}}, {0});
        this->addRoof(4, {{QStringLiteral("RoofName"), this->text("Dunn Ltd")}}, {3});
    }

    // The titles of the system message boxes and the program's boxes asked.
    static QStringList titlesAsked()
    {
        QStringList titles;
        for (const auto& asked : scriptedPrompts().asked)
            titles.append(asked.title);
        return titles;
    }

    // The files left in a folder.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    RecordingMainWindow mMainWindow;
    QString mProgram;
    QString mTargets;
};

using HomeExport = ExportDatabaseFixture<false>;
using OfficeExport = ExportDatabaseFixture<true>;

} // namespace pendrel::test
