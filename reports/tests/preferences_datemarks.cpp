// The date report's marks of the Home edition, set by the preferences' OK
// on a small address book: which households and individuals are marked for
// a kind of dates and a month, when the marks are left alone, and that the
// Office edition never touches them.

#include "reports/preferences/datemarks.h"
#include "reports/preferences/preferencesmodel.h"
#include "reports/tests/preferencesstore.h"
#include "tests/support/addressbookfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

template <class Base>
class DateMarks : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // Households: 1 born in March, 2 married in March, 3 born in June
        // (a date without a year), 4 without dates.
        Base::addRoof(1, {{u"RoofName"_s, Base::text("One")}, {u"Birthdate"_s, Base::date(1970, 3, 9)}});
        Base::addRoof(2, {{u"RoofName"_s, Base::text("Two")}, {u"Anniversary"_s, Base::date(1990, 3, 1)}});
        Base::addRoof(3, {{u"RoofName"_s, Base::text("Three")}, {u"Birthdate"_s, Base::date(3964, 6, 30)}});
        Base::addRoof(4, {{u"RoofName"_s, Base::text("Four")}});
        // Individuals: 11 born in March, 12 married in July, 13 without dates.
        Base::addPerson(1, 11, {{u"FirstName"_s, Base::text("Ann")}, {u"BirthDate"_s, Base::date(2001, 3, 31)}});
        Base::addPerson(2, 12, {{u"FirstName"_s, Base::text("Bob")}, {u"Anniversary"_s, Base::date(1999, 7, 1)}});
        Base::addPerson(3, 13, {{u"FirstName"_s, Base::text("Cy")}});
    }

    static QList<int> marked(const QString& table, const QString& key, const QString& flag)
    {
        QList<int> numbers;
        auto rows = MainDatabase.openRecordset(
            u"select %1 from %2 where %3 <> 0 order by %1"_s.arg(key, table, flag),
            dao::RecordsetType::Snapshot);
        for (; !rows.eof(); rows.moveNext())
            numbers.append(int(rows.field(key).toLongLong()));
        return numbers;
    }
    static QList<int> roofs() { return marked(u"Roof"_s, u"RoofNumber"_s, u"RoofSelected"_s); }
    static QList<int> persons()
    {
        return marked(u"Person"_s, u"PersonNumber"_s, u"PersonSelected"_s);
    }
};

using HomeDateMarks = DateMarks<HomeDatabase>;
using OfficeDateMarks = DateMarks<OfficeDatabase>;

TEST_F(HomeDateMarks, KindsAndMonths)
{
    struct Row
    {
        int type;
        int month;
        QList<int> roofs;
        QList<int> persons;
    };
    const Row rows[] = {
        {0, 0, {1, 3}, {11}},
        {1, 0, {2}, {12}},
        {2, 0, {1, 2, 3}, {11, 12}},
        {2, 3, {1, 2}, {11}},
        {0, 6, {3}, {}},
        {1, 7, {}, {12}},
        {2, 12, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(u"type %1 month %2"_s.arg(row.type).arg(row.month).toStdString());
        MarkDateReportRows(MainDatabase, row.type, row.month);
        EXPECT_EQ(roofs(), row.roofs);
        EXPECT_EQ(persons(), row.persons);
    }
}

TEST_F(HomeDateMarks, OkMarksOnlyWhenMonthOrKindChanged)
{
    RecordingOptionStore options;
    options.numbers.insert(145, 0);
    {
        // Opened on birthdays in all months; OK with "Both" and March.
        PreferencesModel m(false);
        m.load(u"B"_s, options, 2026, 0, QDate(2026, 7, 4));
        m.setValue(u"cmbReportType"_s, 2);
        m.setValue(u"cmbMonth"_s, 3);
        int16_t year = 2026, month = 0;
        ASSERT_EQ(m.save(options, year, month), PreferencesModel::SaveResult::Saved);
        EXPECT_EQ(month, 3);
        EXPECT_EQ(roofs(), (QList<int>{1, 2}));
        EXPECT_EQ(persons(), (QList<int>{11}));
        EXPECT_EQ(options.writtenNumbers(), (QList<int>{142, 144, 143, 145, 100, 101, 102, 103}));
        EXPECT_EQ(options.numbers.value(145), 2);
    }
    {
        // Opened again as saved, OK without a change: the marks stay, even
        // marks set since.
        MainDatabase.execute(u"update Roof set RoofSelected = -1 where RoofNumber = 4"_s);
        PreferencesModel m(false);
        m.load(u"B"_s, options, 2026, 3, QDate(2026, 7, 4));
        int16_t year = 2026, month = 3;
        ASSERT_EQ(m.save(options, year, month), PreferencesModel::SaveResult::Saved);
        EXPECT_EQ(roofs(), (QList<int>{1, 2, 4}));
    }
}

TEST_F(HomeDateMarks, FailedMarkingLeavesTheMarksWhole)
{
    MarkDateReportRows(MainDatabase, 0, 0);
    // The individuals' marks cannot be written: the households' must not
    // be cleared either.
    MainDatabase.execute(u"create trigger refuse before update on Person "
                         "begin select raise(abort, 'refused'); end"_s);
    RecordingOptionStore options;
    PreferencesModel m(false);
    m.load(u"B"_s, options, 2026, 0, QDate(2026, 7, 4));
    m.setValue(u"cmbReportType"_s, 1);
    scriptedPrompts().answer(u"Copy"_s);   // leaves the save
    int16_t year = 2026, month = 0;
    EXPECT_EQ(m.save(options, year, month), PreferencesModel::SaveResult::Left);
    EXPECT_EQ(roofs(), (QList<int>{1, 3}));
    EXPECT_EQ(persons(), (QList<int>{11}));
    EXPECT_FALSE(options.writtenNumbers().contains(145));
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    EXPECT_TRUE(scriptedPrompts().asked.last().title.contains(u"CommandOK_Click"_s))
        << scriptedPrompts().asked.last().title.toStdString();
}

TEST_F(OfficeDateMarks, RemindersStoredWithoutTouchingTheMarks)
{
    MainDatabase.execute(u"update Roof set RoofSelected = -1 where RoofNumber = 4"_s);
    RecordingOptionStore options;
    PreferencesModel m(true);
    m.load(u"B"_s, options, 2026, 0, QDate(2026, 7, 4));
    m.setValue(u"cmbReportType"_s, 3);
    m.setValue(u"cmbMonth"_s, 5);
    int16_t year = 2026, month = 0;
    ASSERT_EQ(m.save(options, year, month), PreferencesModel::SaveResult::Saved);
    EXPECT_EQ(options.numbers.value(145), 3);
    EXPECT_EQ(roofs(), (QList<int>{4}));
    EXPECT_EQ(persons(), (QList<int>{}));
}

} // namespace
} // namespace pendrel::test
