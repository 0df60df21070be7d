/*
 * Gives each test two freshly created databases in a temporary folder, a fixed clock and a chosen
 * edition, then takes them down again. The state lives in globals that the code under test reads
 * as well, so tests on this fixture cannot share a process in parallel. The static helpers insert
 * rows through the global main database and work only between SetUp and TearDown.
 */
#pragma once

// A main and an options database for tests over the address data, open as
// MainDatabase and OptionsDatabase, with the edition set.

#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/forms/forms.h"
#include "platform/runtime/clock.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace pendrel::test {

using Columns = QList<std::pair<QString, dao::Value>>;

template <bool Office>
class AddressBookDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion returns from SetUp at once; gtest then skips the test body but still
        // calls TearDown.
        ASSERT_TRUE(mFolder.isValid());
        StartupInProgress = false;
        // TearDown does not reset this flag or the one above, so their values outlast the test.
        CachedOfficeEdition = Office;
        MainDatabase = dao::Database::create(mFolder.filePath(QStringLiteral("qlnpnd.mdb")));
        schema::createMainDatabase(MainDatabase);
        OptionsDatabase = dao::Database::create(mFolder.filePath(QStringLiteral("options.mdb")));
        schema::createOptionsDatabase(OptionsDatabase);
        setFixedNow(QDateTime(QDate(2026, 7, 4), QTime(12, 0)));
    }

    void TearDown() override
    {
        // Forms go first, while both databases are still open, so anything that runs during
        // unloading or in the pending events can still reach the data.
        for (Form* form : Forms::loaded())
            Forms::unload(form, UnloadMode::Code);
        DoEvents();
        Forms::clear();
        // The databases close before mFolder is destroyed and deletes their files, which Windows
        // refuses for files still open.
        MainDatabase.close();
        OptionsDatabase.close();
        setFixedNow(std::nullopt);
    }

    // Adds a household with its columns and its address types (type 0 when
    // none are given).
    static void addRoof(int number, const Columns& columns, const QList<int>& types = {0})
    {
        // The three lists grow in step, so each mark lines up with its value. One City column
        // gives "insert into Roof (RoofNumber,City) values (?,?)". Column names cannot be bound
        // and enter the statement as they are, so pass plain names and leave out RoofNumber, which
        // is already there.
        QStringList names{QStringLiteral("RoofNumber")};
        QStringList marks{QStringLiteral("?")};
        QList<dao::Value> values{dao::Value(number)};
        for (const auto& [name, value] : columns) {
            names.append(name);
            marks.append(QStringLiteral("?"));
            values.append(value);
        }
        MainDatabase.execute(QStringLiteral("insert into Roof (%1) values (%2)")
                                 .arg(names.join(u','), marks.join(u',')),
                             values);
        // Leaving out the argument writes one row of type 0, but passing an empty list writes
        // none. The types themselves are not created here; addType does that.
        for (int type : types)
            MainDatabase.execute(
                QStringLiteral("insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"),
                {dao::Value(number), dao::Value(type)});
    }

    // The household number comes first, then the person's; both are plain integers, so the
    // compiler will not notice a swap.
    static void addPerson(int roof, int number, const Columns& columns)
    {
        QStringList names{QStringLiteral("RoofNumber"), QStringLiteral("PersonNumber")};
        QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
        QList<dao::Value> values{dao::Value(roof), dao::Value(number)};
        for (const auto& [name, value] : columns) {
            names.append(name);
            marks.append(QStringLiteral("?"));
            values.append(value);
        }
        MainDatabase.execute(QStringLiteral("insert into Person (%1) values (%2)")
                                 .arg(names.join(u','), marks.join(u',')),
                             values);
    }

    static void addType(int number, const QString& description)
    {
        MainDatabase.execute(
            QStringLiteral("insert into RoofType (RoofTypeNumber, Description) values (?, ?)"),
            {dao::Value(number), dao::Value(description)});
    }

    static dao::Value text(const char* value) { return dao::Value(QString::fromUtf8(value)); }
    // The value is a date with a time, set to the start of that day in local time.
    static dao::Value date(int y, int m, int d) { return dao::Value(QDate(y, m, d).startOfDay()); }

    // gtest builds a new fixture object for each test, so no test sees another's files.
    QTemporaryDir mFolder;
};

using OfficeDatabase = AddressBookDatabase<true>;
using HomeDatabase = AddressBookDatabase<false>;

} // namespace pendrel::test
