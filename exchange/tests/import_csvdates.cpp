// Dates from the comma-delimited export back through the comma-delimited
// import, in the locales people run the program in: whatever form the export
// writes in a locale, the import reads in that locale.

#include "exchange/export/csvexport.h"
#include "exchange/import/csvrecords.h"
#include "exchange/import/recordimporter.h"
#include "exchange/tests/exportfixture.h"
#include "foundation/dates/dates.h"
#include "foundation/edition/edition.h"

#include <QDir>

using namespace pendrel;
using namespace pendrel::test;
using namespace Qt::StringLiterals;

namespace {

// The households' dates; a time of day is written by the export and passed
// over by the import, which stores the day.
const QDateTime kDates[] = {
    QDateTime(QDate(1999, 6, 9), QTime(0, 0)),
    QDateTime(QDate(NoYearMarker, 12, 31), QTime(0, 0)),   // no year
    QDateTime(QDate(2001, 1, 2), QTime(9, 0)),
    QDateTime(QDate(1961, 8, 19), QTime(14, 5, 7)),
    QDateTime(QDate(1900, 2, 28), QTime(0, 0)),
};

const char* const kLocales[] = {
    "en_US", "en_GB", "de_DE", "fr_FR", "hu_HU", "ko_KR", "ar_EG", "ja_JP", "zh_TW",
    "fa_IR", "sv_SE", "bg_BG", "fi_FI", "sq_AL", "mr_IN", "th_TH", "ru_RU", "nl_NL",
};

ImportSeams quietSeams()
{
    ImportSeams seams;
    seams.askDuplicate = [](const QString&) { return u"add"_s; };
    seams.progress = [](int32_t, int32_t) {};
    seams.yield = [] {};
    return seams;
}

// The day stored in a date column of each household, by name.
QStringList storedDays(const QString& column)
{
    QStringList days;
    const QString sql = u"select RoofName, %1 from Roof order by RoofName"_s.arg(column);
    for (const QString& row : rowsOf(MainDatabase, sql))
        days.append(row.section(u'|', 0, 0) + u'|' + row.section(u'|', 1).left(10));
    return days;
}

template <class Fixture>
class CsvDates : public Fixture
{
protected:
    // Exports the households in `locale`, empties the address book and
    // imports the file again, the date columns assigned to `fields`.
    void roundTrip(const char* locale, const QList<std::pair<QString, QString>>& fields)
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const QString path = this->target(u"dates.csv"_s);
        QFile::remove(path);
        int32_t count = 0;
        scriptedPrompts().answer(vbOK);
        ASSERT_TRUE(ExportCSV(path, {7}, false, count));
        ASSERT_EQ(count, int(std::size(kDates)));
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Roof"_s);

        const CsvRows rows = stageCsvFile(path, this->mFolder.path(), {});
        const QStringList header = rows.row(0);
        ColumnAssignment assignment(rows.columns, IsThisOfficeEdition());
        const QString name = IsThisOfficeEdition() ? u"LastName"_s : u"Roofname"_s;
        assignColumn(assignment, int(header.indexOf(name)) + 1, u"Last Name"_s);
        for (const auto& [column, field] : fields)
            assignColumn(assignment, int(header.indexOf(column)) + 1, field);
        ImportRun run(quietSeams());
        importCsvRows(rows, assignment, true, 7, IsThisOfficeEdition(), run);
        ASSERT_TRUE(run.finish());
        ASSERT_EQ(run.Counts.Imported, int(std::size(kDates)));
    }

    // The day of each fixture date, by household name.
    static QStringList expectedDays()
    {
        QStringList days;
        for (size_t i = 0; i < std::size(kDates); ++i)
            days.append(u"Name %1|"_s.arg(i) + kDates[i].date().toString(Qt::ISODate));
        return days;
    }

    void TearDown() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Fixture::TearDown();
    }
};

using HomeCsvDates = CsvDates<HomeExport>;
using OfficeCsvDates = CsvDates<OfficeExport>;

} // namespace

TEST_F(HomeCsvDates, EveryExportedDateComesBackInEveryLocale)
{
    addType(7, u"Friends"_s);
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        for (size_t i = 0; i < std::size(kDates); ++i)
            addRoof(int(i) + 1, {{u"RoofName"_s, dao::Value(u"Name %1"_s.arg(i))},
                                 {u"Anniversary"_s, dao::Value(kDates[i])}},
                    {7});
        roundTrip(locale, {{u"ImportantDate"_s, u"Important Date"_s}});
        EXPECT_EQ(storedDays(u"Anniversary"_s), expectedDays());
        // ISO dates read in every locale.
        EXPECT_EQ(importedDate(u"1999-06-09"_s), QDateTime(QDate(1999, 6, 9), QTime(0, 0)));
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Roof"_s);
    }
}

TEST_F(OfficeCsvDates, BothDatesComeBackInEveryLocale)
{
    addType(7, u"Friends"_s);
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        const size_t n = std::size(kDates);
        for (size_t i = 0; i < n; ++i)
            addRoof(int(i) + 1, {{u"LastName"_s, dao::Value(u"Name %1"_s.arg(i))},
                                 {u"RoofName"_s, dao::Value(u"Name %1"_s.arg(i))},
                                 {u"Birthdate"_s, dao::Value(kDates[i])},
                                 {u"Anniversary"_s, dao::Value(kDates[n - 1 - i])}},
                    {7});
        roundTrip(locale, {{u"Birthdate"_s, u"Birthdate"_s}, {u"Anniversary"_s, u"Anniversary"_s}});
        EXPECT_EQ(storedDays(u"Birthdate"_s), expectedDays());
        QStringList anniversaries;
        for (size_t i = 0; i < n; ++i)
            anniversaries.append(u"Name %1|"_s.arg(i) + kDates[n - 1 - i].date().toString(Qt::ISODate));
        EXPECT_EQ(storedDays(u"Anniversary"_s), anniversaries);
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Roof"_s);
    }
}
