// The date report builder over a small address book with a fixed clock: the
// kinds of dates, the month, the reminder window and reminder dates, the
// selections, and the repairs of an old or missing work table.

#include "data/upgrade/tempdatereporttable.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/dao/schemaeditor.h"
#include "reports/datereports/buildrptbirthday.h"
#include "reports/reportdialogs.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/printers.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// One row of the work table as the tests compare it.
// Households first, then individuals, each birthday before its anniversary.
QStringList tableRows(const QString& order = u"PersonNumber <> 0, RoofNumber, PersonNumber, DateType desc"_s)
{
    QStringList rows;
    // The comparison PersonNumber <> 0 gives 0 for households and 1 for individuals, which sorts
    // households first. Descending DateType puts B before A. The order text goes into the
    // statement as it is, so a caller can also pass rowid to see the order of writing.
    dao::Recordset rs = OptionsDatabase.openRecordset(
        u"select * from tempDateRptTable order by "_s + order, dao::RecordsetType::Snapshot);
    while (!rs.eof()) {
        const qint64 roof = rs.field(u"RoofNumber"_s).toLongLong();
        const qint64 person = rs.field(u"PersonNumber"_s).toLongLong();
        // A row with a positive RoofNumber is shown as R and any other as P with its person
        // number. A household with a negative number would thus appear as P, so tests with such
        // numbers read the column themselves. Times of day are dropped here.
        rows.append(u"%1 %2 %3 %4"_s
                        .arg(roof > 0 ? u"R%1"_s.arg(roof) : u"P%1"_s.arg(person))
                        .arg(rs.field(u"DateType"_s).toString())
                        .arg(rs.field(u"ReportDate"_s).toDateTime().date().toString(Qt::ISODate))
                        .arg(rs.field(u"ReminderDate"_s).toDateTime().date().toString(Qt::ISODate)));
        rs.moveNext();
    }
    return rows;
}

// The data hold a case for each way of being left out. Household 3 has no dates, household 4 and
// individual 11 are not selected, and individual 12 is selected but belongs to household 99, which
// does not exist. Individual 10 is listed although its household 4 is not selected, because the
// two selections work separately.
class DateReportBuilder : public OfficeDatabase
{
protected:
    void SetUp() override
    {
        OfficeDatabase::SetUp();
        CurrentActivity = u"B"_s;
        ReportMonth = 0;
        addRoof(1, {{u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Able")},
                    {u"Birthdate"_s, date(1971, 3, 10)}, {u"Anniversary"_s, date(1995, 7, 4)}});
        addRoof(2, {{u"FirstName"_s, text("Bob")}, {u"LastName"_s, text("Baker")},
                    {u"Birthdate"_s, date(3964, 12, 30)}});
        addRoof(3, {{u"Company"_s, text("Cole Ltd")}});
        addRoof(4, {{u"FirstName"_s, text("Dan")}, {u"LastName"_s, text("Dale")},
                    {u"Birthdate"_s, date(1980, 1, 2)}});
        addRoof(5, {{u"FirstName"_s, text("Eli")}, {u"LastName"_s, text("Eaton")},
                    {u"Birthdate"_s, date(1971, 1, 10)}});
        addPerson(4, 10, {{u"FirstName"_s, text("Eve")}, {u"LastName"_s, text("Dale")},
                          {u"BirthDate"_s, date(1990, 3, 5)},
                          {u"Anniversary"_s, date(2010, 12, 28)}});
        addPerson(1, 11, {{u"FirstName"_s, text("Fay")}, {u"BirthDate"_s, date(2000, 6, 20)}});
        addPerson(99, 12, {{u"FirstName"_s, text("Gus")}, {u"BirthDate"_s, date(1970, 3, 1)}});
        for (int roof : {1, 2, 3, 5})
            OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s, {roof});
        for (int person : {10, 12})
            OptionsDatabase.execute(u"insert into PersonSelections (PersonNumber) values (?)"_s,
                                    {person});
    }
    void TearDown() override
    {
        // Activity and month are globals that the build reads, so they are set back for the tests
        // that follow.
        CurrentActivity = u" "_s;
        ReportMonth = 0;
        OfficeDatabase::TearDown();
    }
};

TEST(DateReportDays, DayOfYearCountsInTheDatesOwnYear)
{
    // 29 February is 31 + 29 = 60, and 1 March of a common year is 31 + 28 + 1 = 60 as well. The
    // same number can therefore mean different dates, depending on the year.
    EXPECT_EQ(DayOfYear(QDate(1972, 2, 29)), 60);
    EXPECT_EQ(DayOfYear(QDate(1971, 3, 1)), 60);
    EXPECT_EQ(DayOfYear(QDate(3964, 3, 1)), 61);  // a date without a year counts as leap
    EXPECT_EQ(DayOfYear(QDate(1971, 12, 31)), 365);
}

TEST(DateReportDays, ReminderWindowsAroundTheYearsEnd)
{
    struct Case
    {
        QDate today;
        ReminderWindow window;
        QList<QDate> in;
        QList<QDate> out;
    };
    // 26 December 2025 is day 360: 7 days back gives 353, and 30 ahead gives 390, which is 25 in
    // the next year. 3 January 2024 is day 3: 7 back gives -4, which is 361 in the 365 days of
    // 2023, and 30 ahead gives 33. A window that wraps runs to 366, so the last day of a leap year
    // is inside. 15 June does not wrap, and wrapLast 0 admits no day at the start of the year.
    const Case cases[] = {
        {QDate(2025, 12, 26), {353, 366, 25},
         {QDate(1971, 1, 25), QDate(1971, 12, 19), QDate(1972, 12, 18)},
         {QDate(1971, 1, 26), QDate(1971, 12, 18)}},
        {QDate(2024, 1, 3), {361, 366, 33},
         {QDate(1971, 12, 27), QDate(1971, 2, 2)},
         {QDate(1971, 12, 26), QDate(1971, 2, 3)}},
        {QDate(2025, 6, 15), {159, 196, 0},
         {QDate(1971, 6, 8), QDate(1971, 7, 15)},
         {QDate(1971, 6, 7), QDate(1971, 7, 16), QDate(1971, 1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const ReminderWindow window = reminderWindow(c.today, 30, 7);
        EXPECT_EQ(window.first, c.window.first);
        EXPECT_EQ(window.last, c.window.last);
        EXPECT_EQ(window.wrapLast, c.window.wrapLast);
        // The listed dates sit on the edges of the window. 18 December is day 353 in 1972 but 352
        // in 1971, so the same calendar day is inside for one stored year and outside for the
        // other.
        for (const QDate& d : c.in)
            EXPECT_TRUE(window.contains(DayOfYear(d))) << d.toString(Qt::ISODate).toStdString();
        for (const QDate& d : c.out)
            EXPECT_FALSE(window.contains(DayOfYear(d))) << d.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(DateReportBuilder, ReminderDatesAndTheValidityTest)
{
    struct Case
    {
        QDateTime now;
        QDate stored;
        QDate reminder;
    };
    // A stored date moves to the year in which it falls near today. 29 February becomes the 28th
    // in 2023, late December seen from early January belongs to the year before, and early January
    // seen from late December to the year after.
    const Case cases[] = {
        {QDateTime(QDate(2023, 2, 20), QTime(9, 0)), QDate(1972, 2, 29), QDate(2023, 2, 28)},
        {QDateTime(QDate(2024, 1, 3), QTime(9, 0)), QDate(1971, 12, 28), QDate(2023, 12, 28)},
        {QDateTime(QDate(2025, 12, 26), QTime(9, 0)), QDate(1971, 1, 10), QDate(2026, 1, 10)},
        {QDateTime(QDate(2025, 6, 15), QTime(9, 0)), QDate(3964, 6, 20), QDate(2025, 6, 20)},
    };
    // Reminder dates are worked out only for activity R; the end of this test shows the fixed
    // answer that B gets.
    CurrentActivity = u"R"_s;
    for (const Case& c : cases) {
        setFixedNow(c.now);
        EXPECT_EQ(MakeReminderDate(c.stored), c.reminder) << c.stored.toString().toStdString();
    }
    setFixedNow(QDateTime(QDate(2025, 12, 26), QTime(9, 0)));
    // With the options still unset the window reaches 30 days ahead, to day 25 of the new year, so
    // 25 January is the last date accepted. A null or a text that is no date is refused without an
    // error.
    EXPECT_TRUE(ValidReminderDate(dao::Value(QDateTime(QDate(1971, 1, 25), QTime()))));
    EXPECT_FALSE(ValidReminderDate(dao::Value(QDateTime(QDate(1971, 1, 26), QTime()))));
    EXPECT_FALSE(ValidReminderDate(dao::Value()));
    EXPECT_FALSE(ValidReminderDate(dao::Value(u"not a date"_s)));
    // 40 days ahead of day 360 is 400, which is day 35 of the next year, so 26 January now counts.
    SetNOption(162, 40);  // days ahead come from the options
    EXPECT_TRUE(ValidReminderDate(dao::Value(QDateTime(QDate(1971, 1, 26), QTime()))));

    CurrentActivity = u"B"_s;
    // Outside the reminder list the reminder date is a fixed 1 January 2000 and the validity test
    // lets everything here through, even a null. A date report is therefore not cut down to the
    // reminder window.
    EXPECT_EQ(MakeReminderDate(QDate(1971, 1, 10)), QDate(2000, 1, 1));
    EXPECT_TRUE(ValidReminderDate(dao::Value()));
}

TEST_F(DateReportBuilder, DateReportByKindAndMonth)
{
    struct Case
    {
        int kind;   // option 145; -1 unset
        int month;
        QStringList rows;
    };
    const QString y2k = u"2000-01-01"_s;
    // The row with the unset option must come first, because the loop has no way to unset it once
    // a later row has written it. Unset lists both kinds of dates, 0 birthdays and 1
    // anniversaries.
    const Case cases[] = {
        {-1, 0,
         {u"R1 B 1971-03-10 "_s + y2k, u"R1 A 1995-07-04 "_s + y2k, u"R2 B 3964-12-30 "_s + y2k,
          u"R5 B 1971-01-10 "_s + y2k, u"P10 B 1990-03-05 "_s + y2k, u"P10 A 2010-12-28 "_s + y2k}},
        {0, 0,
         {u"R1 B 1971-03-10 "_s + y2k, u"R2 B 3964-12-30 "_s + y2k, u"R5 B 1971-01-10 "_s + y2k,
          u"P10 B 1990-03-05 "_s + y2k}},
        {1, 0, {u"R1 A 1995-07-04 "_s + y2k, u"P10 A 2010-12-28 "_s + y2k}},
        // One month fetches whoever has a date in it, and writes both dates.
        {2, 3,
         {u"R1 B 1971-03-10 "_s + y2k, u"R1 A 1995-07-04 "_s + y2k,
          u"P10 B 1990-03-05 "_s + y2k, u"P10 A 2010-12-28 "_s + y2k}},
        {2, 12,
         {u"R2 B 3964-12-30 "_s + y2k, u"P10 B 1990-03-05 "_s + y2k,
          u"P10 A 2010-12-28 "_s + y2k}},
        {2, 2, {}},
    };
    for (const Case& c : cases) {
        // The trace packs both values into one number: kind 2 with month 12 shows as 212.
        SCOPED_TRACE(c.kind * 100 + c.month);
        if (c.kind >= 0)
            SetNOption(145, c.kind);
        ReportMonth = int16_t(c.month);
        BuildRptBirthday();
        // The same table is built again for each case, so these comparisons also show that the
        // rows of the case before are gone. The last case, a month without dates, must leave it
        // empty.
        EXPECT_EQ(tableRows(), c.rows);
    }
}

TEST_F(DateReportBuilder, ReminderListByReminderOptions)
{
    // From day 360 the window covers days 353 to 366 and 1 to 25. That takes in 28 December, 30
    // December and 10 January, and leaves out the March and July dates.
    setFixedNow(QDateTime(QDate(2025, 12, 26), QTime(8, 0)));
    CurrentActivity = u"R"_s;
    ReportMonth = 3;  // the month plays no part in the reminder list
    SetNOption(145, 0);  // nor does the date report's kind
    struct Case
    {
        int birthdays;
        int anniversaries;
        QStringList rows;
    };
    // The two options switch birthdays and anniversaries on separately, and with both off the list
    // is empty, not complete.
    const Case cases[] = {
        {1, 1,
         {u"R2 B 3964-12-30 2025-12-30"_s, u"R5 B 1971-01-10 2026-01-10"_s,
          u"P10 A 2010-12-28 2025-12-28"_s}},
        {1, 0, {u"R2 B 3964-12-30 2025-12-30"_s, u"R5 B 1971-01-10 2026-01-10"_s}},
        {0, 1, {u"P10 A 2010-12-28 2025-12-28"_s}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.birthdays * 10 + c.anniversaries);
        SetNOption(160, c.birthdays);
        SetNOption(161, c.anniversaries);
        BuildRptBirthday();
        EXPECT_EQ(tableRows(), c.rows);
    }
    // In reminder order the coming dates run across the year's end.
    SetNOption(160, 1);
    SetNOption(161, 1);
    BuildRptBirthday();
    EXPECT_EQ(tableRows(u"ReminderDate"_s),
              (QStringList{u"P10 A 2010-12-28 2025-12-28"_s, u"R2 B 3964-12-30 2025-12-30"_s,
                           u"R5 B 1971-01-10 2026-01-10"_s}));
}

TEST_F(DateReportBuilder, RowsAreWrittenInReportOrder)
{
    // Same day as Ann: the name decides, without regard to case.
    addRoof(6, {{u"FirstName"_s, text("al")}, {u"LastName"_s, text("Zed")},
                {u"Birthdate"_s, date(1980, 3, 10)}});
    // Household 6 shares 10 March with Ann but was born in the leap year 1980, where that is day
    // 70 and not 69. It still comes first, so rows are ordered by month and day and then by name,
    // not by day of the year.
    OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (6)"_s);
    SetNOption(145, 2);
    BuildRptBirthday();
    const QString y2k = u" 2000-01-01"_s;
    // Reading by rowid shows the order in which the rows were inserted. By plain character codes
    // Ann would come before al, since capitals sort first, so this order also shows that case is
    // ignored.
    EXPECT_EQ(tableRows(u"rowid"_s),
              (QStringList{u"R5 B 1971-01-10"_s + y2k, u"P10 B 1990-03-05"_s + y2k,
                           u"R6 B 1980-03-10"_s + y2k, u"R1 B 1971-03-10"_s + y2k,
                           u"R1 A 1995-07-04"_s + y2k, u"P10 A 2010-12-28"_s + y2k,
                           u"R2 B 3964-12-30"_s + y2k}));

    setFixedNow(QDateTime(QDate(2025, 12, 26), QTime(8, 0)));
    CurrentActivity = u"R"_s;
    SetNOption(160, 1);
    SetNOption(161, 1);
    BuildRptBirthday();
    // For reminders the coming date decides, so January 2026 follows December 2025 although its
    // month is smaller.
    EXPECT_EQ(tableRows(u"rowid"_s),
              (QStringList{u"P10 A 2010-12-28 2025-12-28"_s, u"R2 B 3964-12-30 2025-12-30"_s,
                           u"R5 B 1971-01-10 2026-01-10"_s}));
}

TEST_F(DateReportBuilder, SelectionsDecideWhoIsListed)
{
    SetNOption(145, 2);
    OptionsDatabase.execute(u"delete from PersonSelections"_s);
    BuildRptBirthday();
    // Household 1 gives two rows, households 2 and 5 one each.
    EXPECT_EQ(tableRows().size(), 4);  // households 1, 2 and 5 only
    OptionsDatabase.execute(u"delete from RoofSelections"_s);
    BuildRptBirthday();
    EXPECT_TRUE(tableRows().isEmpty());
}

TEST_F(DateReportBuilder, SelectionsOfNumbersCloseTogetherOrFarApart)
{
    // The households chosen are looked up among numbers near one another
    // and among numbers far apart alike; 63 and 66 sit beside chosen ones.
    for (int roof : {-7, 63, 64, 65, 66, 1000000, 2147483647, -2147483647})
        addRoof(roof, {{u"FirstName"_s, text("Kay")}, {u"Birthdate"_s, date(1970, 5, 5)}});
    struct Case
    {
        QList<qint64> chosen;
        QList<qint64> listed;
    };
    // The second case selects the same numbers several times and expects one row for each. The
    // fourth holds both ends of the range, 4294967294 apart, a distance that does not fit in 32
    // bits.
    const Case cases[] = {
        {{-7, 2, 64, 65}, {-7, 2, 64, 65}},
        {{64, 64, 65, 65, 65}, {64, 65}},
        {{1, 1000000}, {1, 1000000}},
        {{2147483647, -2147483647, 5}, {-2147483647, 5, 2147483647}},
        {{3, 8}, {}},   // undated, and no such household
    };
    // Birthdays alone give one row for each listed household, so the row numbers can be compared
    // directly with the expected list.
    SetNOption(145, 0);
    OptionsDatabase.execute(u"delete from PersonSelections"_s);
    for (const Case& c : cases) {
        OptionsDatabase.execute(u"delete from RoofSelections"_s);
        for (qint64 roof : c.chosen)
            OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s,
                                    {dao::Value(roof)});
        BuildRptBirthday();
        QList<qint64> listed;
        // The numbers are read straight from the column because tableRows would show the negative
        // ones as individuals.
        dao::Recordset rs = OptionsDatabase.openRecordset(
            u"select RoofNumber from tempDateRptTable order by RoofNumber"_s,
            dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            listed.append(rs.field(u"RoofNumber"_s).toLongLong());
        EXPECT_EQ(listed, c.listed) << c.chosen.size();
    }
}

// Every row of the work table in its own order, with its name and dates as
// stored.
QStringList storedRows()
{
    QStringList rows;
    // The casts return the stored text itself, so a bare date and one with a time of day stay
    // different. tableRows would make them look alike.
    dao::Recordset rs = OptionsDatabase.openRecordset(
        u"select RoofNumber, PersonNumber, DisplayName, DateType, cast(ReportDate as text) as d, "
        u"cast(ReminderDate as text) as r from tempDateRptTable order by rowid"_s,
        dao::RecordsetType::Snapshot);
    // The four texts go into one arg call, which fills their places at once. A percent sign and
    // digit inside a name would otherwise be taken for a place still to fill.
    for (; !rs.eof(); rs.moveNext())
        rows.append(u"%1/%2 %3 %4 %5 %6"_s.arg(rs.field(u"RoofNumber"_s).toLongLong())
                        .arg(rs.field(u"PersonNumber"_s).toLongLong())
                        .arg(rs.field(u"DisplayName"_s).toString(),
                             rs.field(u"DateType"_s).toString(), rs.field(u"d"_s).toString(),
                             rs.field(u"r"_s).toString()));
    return rows;
}

TEST_F(DateReportBuilder, RowsSortedInPartsComeOutInTheSameOrder)
{
    // Households and individuals on one day whose names tie on their first
    // letters, differ only in accents or case, or are the same name: parts of
    // a few rows each, merged, give the order of one sort of all of them.
    int roof = 20;
    // The 14 names become households 20 to 33 and individuals 120 to 133. Every one of their dates
    // falls on 10 March, so the order among them hangs on the names and on whatever settles equal
    // names.
    for (const char* name : {"Émile", "emile", "Emile", "EMILE", "Zoë", "zoe", "Zoe",
                             "Bartholomew Quincy", "Bartholomew Quincey", "Bartholomew Q",
                             "Ann", "Ann", "Ånn", "Ann Able"}) {
        addRoof(roof, {{u"FirstName"_s, QString::fromUtf8(name)}, {u"Birthdate"_s, date(1971, 3, 10)},
                       {u"Anniversary"_s, date(1999, 3, 10)}});
        addPerson(roof, 100 + roof, {{u"FirstName"_s, QString::fromUtf8(name)},
                                     {u"BirthDate"_s, date(1980, 3, 10)}});
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s, {roof});
        OptionsDatabase.execute(u"insert into PersonSelections (PersonNumber) values (?)"_s,
                                {100 + roof});
        ++roof;
    }
    // A date stored with its time of day and one as a bare date are written as stored.
    MainDatabase.execute(u"update Roof set Birthdate = '1971-03-10' where RoofNumber = 21"_s);
    MainDatabase.execute(u"update Person set BirthDate = '1980-03-10 07:45:00' "
                         u"where PersonNumber = 122"_s);
    // 1 << 18 is 262144 rows, far more than the test writes, so the first build of each round
    // sorts everything in one go and serves as the reference. The setter returns the previous
    // limit for the guard below.
    const std::size_t before = setDateRowsSortedInMemory(1 << 18);
    // The limit outlives the test, and a failed ASSERT returns early, so a scope guard puts it
    // back on every way out.
    const auto restore = qScopeGuard([&] { setDateRowsSortedInMemory(before); });
    for (const QString& activity : {u"B"_s, u"R"_s}) {
        SCOPED_TRACE(activity.toStdString());
        CurrentActivity = activity;
        // From 1 March the reminder window takes in 10 March, so the new rows appear under
        // activity R too.
        setFixedNow(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
        SetNOption(145, 2);
        SetNOption(160, 1);
        SetNOption(161, 1);
        // The loop over the parts leaves the limit at 7, so the second activity has to raise it
        // again before it builds its reference.
        setDateRowsSortedInMemory(1 << 18);
        BuildRptBirthday();
        const QStringList whole = storedRows();
        // The new names alone give 14 * 3 = 42 rows: two dates for a household and one for an
        // individual. Fewer would mean that some are missing and the merge has less to prove.
        ASSERT_GT(whole.size(), 40);
        // Household 21 is the one whose birthday was stored as a bare date. It keeps that form as
        // report date, while the reminder date is written with a time in both activities.
        EXPECT_TRUE(whole.contains(u"21/0 emile B 1971-03-10 %1"_s.arg(
            activity == u"B" ? u"2000-01-01 00:00:00"_s : u"2025-03-10 00:00:00"_s)))
            << whole.join(u'\n').toStdString();
        // Under activity B there are 48 rows, 42 new and 6 from the fixture. Parts of 2 and 3
        // divide that evenly, and parts of 7 leave a last one of 6, so a short final part is
        // covered as well.
        for (std::size_t part : {2, 3, 7}) {
            SCOPED_TRACE(part);
            setDateRowsSortedInMemory(part);
            BuildRptBirthday();
            EXPECT_EQ(storedRows(), whole);
        }
    }
}

TEST_F(DateReportBuilder, RowsCarryNamesAndLeaveTheUnusedFieldsNull)
{
    SetNOption(145, 2);
    BuildRptBirthday();
    dao::Recordset rs = OptionsDatabase.openRecordset(
        u"select * from tempDateRptTable order by PersonNumber <> 0, RoofNumber, PersonNumber, "
        u"DateType desc"_s, dao::RecordsetType::Snapshot);
    QStringList names;
    while (!rs.eof()) {
        names.append(rs.field(u"DisplayName"_s).toString());
        // The build fills DisplayName alone of the name fields, and the others have to be null and
        // not empty text.
        for (const QString& field : {u"RoofType"_s, u"FirstName"_s, u"MiddleName"_s,
                                     u"LastName"_s, u"Company"_s, u"SortName"_s})
            EXPECT_TRUE(rs.field(field).isNull()) << field.toStdString();
        rs.moveNext();
    }
    // Names repeat because a person with a birthday and an anniversary has a row for each.
    EXPECT_EQ(names, (QStringList{u"Ann Able"_s, u"Ann Able"_s, u"Bob Baker"_s, u"Eli Eaton"_s,
                                  u"Eve Dale"_s, u"Eve Dale"_s}));
}

TEST_F(DateReportBuilder, ReportDateIsTheDateAsStored)
{
    // A time of day or a text form of its own stays as it was.
    MainDatabase.execute(u"update Roof set Birthdate = ? where RoofNumber = 1"_s,
                         {dao::Value(QDateTime(QDate(1971, 3, 10), QTime(8, 30)))});
    // This writes ten characters without a time, unlike the dates from addRoof, which are stored
    // with 00:00:00.
    MainDatabase.execute(u"update Roof set Birthdate = '1971-01-10' where RoofNumber = 5"_s);
    SetNOption(145, 0);
    BuildRptBirthday();
    QStringList dates;
    dao::Recordset rs = OptionsDatabase.openRecordset(
        u"select cast(ReportDate as text) as stored from tempDateRptTable order by rowid"_s,
        dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        dates.append(rs.field(u"stored"_s).toString());
    // The rows come in order of month and day, so Eli's 10 January leads although his household
    // number is the highest.
    EXPECT_EQ(dates, (QStringList{u"1971-01-10"_s, u"1990-03-05 00:00:00"_s,
                                  u"1971-03-10 08:30:00"_s, u"3964-12-30 00:00:00"_s}));
}

TEST_F(DateReportBuilder, MissingTableIsCreatedWithItsTwelveFields)
{
    // The fixture does not make the work table, so the build below has to. If it were already
    // there, the test would show nothing about creating it.
    ASSERT_FALSE(TempTableExists(u"tempDateRptTable"_s));
    SetNOption(145, 0);
    BuildRptBirthday();
    QStringList fields;
    for (const dao::FieldDef& field : dao::SchemaEditor(OptionsDatabase).fields(u"tempDateRptTable"_s))
        fields.append(field.name);
    EXPECT_EQ(fields, (QStringList{u"RoofType"_s, u"RoofNumber"_s, u"PersonNumber"_s,
                                   u"DisplayName"_s, u"FirstName"_s, u"MiddleName"_s,
                                   u"LastName"_s, u"Company"_s, u"DateType"_s, u"ReportDate"_s,
                                   u"SortName"_s, u"ReminderDate"_s}));
    // The new table is filled in the same build: birthdays of households 1, 2 and 5 and of
    // individual 10.
    EXPECT_EQ(tableRows().size(), 4);
    // The build checks what it writes; the layer's checks would run on every row.
    EXPECT_FALSE(dao::SchemaEditor(OptionsDatabase).hasChecks(u"tempDateRptTable"_s));
}

TEST_F(DateReportBuilder, OldTableGainsReminderDate)
{
    using dao::FieldType;
    // The table has eleven fields and lacks ReminderDate, so the build must add the field before
    // it can write a row.
    dao::SchemaEditor(OptionsDatabase)
        .createTable({u"tempDateRptTable"_s,
                      {{u"RoofType"_s, FieldType::Long},
                       {u"RoofNumber"_s, FieldType::Long},
                       {u"PersonNumber"_s, FieldType::Long},
                       {u"DisplayName"_s, FieldType::Text, 100},
                       {u"FirstName"_s, FieldType::Text},
                       {u"MiddleName"_s, FieldType::Text},
                       {u"LastName"_s, FieldType::Text},
                       {u"Company"_s, FieldType::Text},
                       {u"DateType"_s, FieldType::Text, 1},
                       {u"ReportDate"_s, FieldType::DateTime},
                       {u"SortName"_s, FieldType::Text}},
                      {}});
    // The row left from an earlier report has no place in the new list. The exact comparison below
    // fails if the build keeps it.
    OptionsDatabase.execute(
        u"insert into tempDateRptTable (RoofNumber, PersonNumber, DateType) values (7, 0, 'B')"_s);
    setFixedNow(QDateTime(QDate(2025, 12, 26), QTime(8, 0)));
    CurrentActivity = u"R"_s;
    // The anniversary option stays unset, and the 28 December anniversary is missing from the
    // expected rows, so unset counts as off here.
    SetNOption(160, 1);
    BuildRptBirthday();
    EXPECT_EQ(tableRows(), (QStringList{u"R2 B 3964-12-30 2025-12-30"_s,
                                        u"R5 B 1971-01-10 2026-01-10"_s}));
    // A table that the build finds and repairs ends up without checks, just like one it creates.
    EXPECT_FALSE(dao::SchemaEditor(OptionsDatabase).hasChecks(u"tempDateRptTable"_s));
}

TEST_F(DateReportBuilder, OnlyNamesTooLongForTheWorkTableStopTheWrite)
{
    // The work table has no checks of its own, so the build refuses what
    // DisplayName (Text 100) cannot hold, as a write would. A listing
    // without a name keeps its date, under an empty name.
    // Longer names than the household table holds are written past its checks.
    dao::SchemaEditor(MainDatabase).removeChecks(u"Roof"_s);
    // The letter takes two bytes in UTF-8, so a limit counted in bytes would already refuse the
    // name of 100 characters, which is 170 bytes long.
    const std::pair<QString, dao::Value> first{u"FirstName"_s, QString(30, u'é')};
    const std::pair<QString, dao::Value> middle{u"MiddleName"_s, QString(40, u'é')};
    struct Case
    {
        int roof;
        QList<std::pair<QString, dao::Value>> names;
        QString error;   // empty: written
    };
    // With the two spaces between the names, 30 + 1 + 40 + 1 + 28 is exactly 100 and fits. One
    // more letter makes 101 and must be refused.
    const Case cases[] = {
        {7, {}, {}},
        {8, {first, middle, {u"LastName"_s, QString(28, u'x')}}, {}},   // 100 characters
        {9, {first, middle, {u"LastName"_s, QString(29, u'x')}},
         u"The field is too small to accept the amount of data"_s},
    };
    SetNOption(145, 0);
    OptionsDatabase.execute(u"delete from PersonSelections"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roof);
        addRoof(c.roof, c.names);
        MainDatabase.execute(u"update Roof set Birthdate = ? where RoofNumber = ?"_s,
                             {date(1971, 3, 10), c.roof});
        OptionsDatabase.execute(u"delete from RoofSelections"_s);
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s, {c.roof});
        // The prompts are cleared for each case, so the counts below belong to this build alone.
        scriptedPrompts().asked.clear();
        // An answer is queued only where an error is expected, so none is left over for another
        // case.
        if (!c.error.isEmpty())
            scriptedPrompts().answer(u"Ignore"_s);
        BuildRptBirthday();
        if (c.error.isEmpty()) {
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            EXPECT_EQ(tableRows(), QStringList{u"R%1 B 1971-03-10 2000-01-01"_s.arg(c.roof)});
            dao::Recordset name = OptionsDatabase.openRecordset(
                u"select DisplayName from tempDateRptTable"_s, dao::RecordsetType::Snapshot);
            // Household 7 has no names at all: its DisplayName has length 0 but is not null, as
            // the next check shows.
            EXPECT_EQ(name.field(u"DisplayName"_s).toString().size(), c.roof == 7 ? 0 : 100);
            EXPECT_FALSE(name.field(u"DisplayName"_s).isNull());
            continue;
        }
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(c.error))
            << scriptedPrompts().asked[0].text.toStdString();
        // The refused row was the only one selected, so nothing may be left in the table, not even
        // the row of the case before.
        EXPECT_TRUE(tableRows().isEmpty());
    }
}

TEST_F(DateReportBuilder, ClosedMainDatabaseGoesToTheErrorHandler)
{
    SetNOption(145, 0);
    // Only the main database is closed. The work table is in the options database, so it can still
    // be emptied and read.
    MainDatabase.close();
    scriptedPrompts().answer(u"Ignore"_s);  // the household fetch
    scriptedPrompts().answer(u"Ignore"_s);  // the individual fetch
    BuildRptBirthday();
    // Two prompts mean that the build went on to the individuals after the household fetch had
    // failed and been ignored.
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"BuildRptBirthday"_s));
    EXPECT_TRUE(tableRows().isEmpty());  // emptied, and the emptying kept
}

// The Home edition gets a fixture without shared data, because its test needs household names of
// its own. The activity is set back as in the Office fixture.
class HomeDateReportBuilder : public HomeDatabase
{
protected:
    void TearDown() override
    {
        CurrentActivity = u" "_s;
        HomeDatabase::TearDown();
    }
};

TEST_F(HomeDateReportBuilder, IndividualsTakeTheirHouseholdsNameWhenTheyHaveNone)
{
    CurrentActivity = u"B"_s;
    ReportMonth = 0;
    // The two names differ on purpose, so the result shows which one is used where.
    addRoof(1, {{u"RoofName"_s, text("The Ables")}, {u"sortName"_s, text("Able")},
                {u"Birthdate"_s, date(1971, 3, 10)}});
    // Kim has no last name and takes the household's sort name, giving Kim Able and not Kim The
    // Ables. Lou has one and keeps it.
    addPerson(1, 10, {{u"FirstName"_s, text("Kim")}, {u"BirthDate"_s, date(1990, 4, 1)}});
    addPerson(1, 11, {{u"FirstName"_s, text("Lou")}, {u"LastName"_s, text("Ray")},
                      {u"BirthDate"_s, date(1991, 5, 1)}});
    OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (1)"_s);
    OptionsDatabase.execute(u"insert into PersonSelections (PersonNumber) values (10), (11)"_s);
    SetNOption(145, 0);
    BuildRptBirthday();
    QStringList names;
    dao::Recordset rs = OptionsDatabase.openRecordset(
        u"select DisplayName from tempDateRptTable order by rowid"_s, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        names.append(rs.field(u"DisplayName"_s).toString());
    // The household itself, without a first or last name, is listed under its RoofName. The rows
    // follow the dates: 10 March, 1 April, 1 May.
    EXPECT_EQ(names, (QStringList{u"The Ables"_s, u"Kim Able"_s, u"Lou Ray"_s}));
}

} // namespace
} // namespace pendrel::test
