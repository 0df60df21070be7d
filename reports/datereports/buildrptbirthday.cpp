#include "reports/datereports/buildrptbirthday.h"

#include "addressbook/names/formatname.h"
#include "addressbook/records/row.h"
#include "data/upgrade/tempdatereporttable.h"
#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"
#include "reports/reportdialogs.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr int kTableNotFound = 3078;
constexpr int kItemNotFound = 3265;

// The connection of an open database; a closed one raises 3420.
dao::Connection& connectionOf(dao::Database& db)
{
    if (!db.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    return *db.connection();
}

bool reminderActivity()
{
    return CurrentActivity != u"B"_s;
}

// The reminder window of today from the options.
ReminderWindow todaysWindow()
{
    const int ahead = int(roundHalfEven(GetNOption(162, 30)));
    const int back = int(roundHalfEven(GetNOption(163, 7)));
    return reminderWindow(Now().date(), ahead, back);
}

// The kinds of dates a build takes: 0 birthdays, 1 anniversaries, 2 both,
// -1 none.
int dateKind()
{
    if (!reminderActivity()) {
        const int kind = int(roundHalfEven(GetNOption(145, -1)));
        return kind == 0 || kind == 1 ? kind : 2;
    }
    const bool birthdays = roundHalfEven(GetNOption(160, 0)) == 1;
    const bool anniversaries = roundHalfEven(GetNOption(161, 0)) == 1;
    if (birthdays && anniversaries)
        return 2;
    if (birthdays)
        return 0;
    if (anniversaries)
        return 1;
    return -1;
}

// The SQL day of the year and month of a stored date.
QString dayOfYearSql(const QString& field)
{
    return u"cast(strftime('%j', %1) as integer)"_s.arg(field);
}

QString monthSql(const QString& field)
{
    return u"cast(strftime('%m', %1) as integer)"_s.arg(field);
}

// The condition of a fetch on two date fields: the reminder window, or the
// report month; empty for all months.
QString fetchCondition(const QString& birthdate, const QString& anniversary,
                       const ReminderWindow& window)
{
    if (reminderActivity()) {
        QStringList parts;
        for (const QString& field : {anniversary, birthdate})
            parts.append(u"%1 between %2 and %3"_s.arg(dayOfYearSql(field)).arg(window.first).arg(window.last));
        if (window.wrapLast > 0)
            for (const QString& field : {anniversary, birthdate})
                parts.append(u"%1 between 1 and %2"_s.arg(dayOfYearSql(field)).arg(window.wrapLast));
        return u"("_s + parts.join(u" or "_s) + u")"_s;
    }
    if (ReportMonth > 0)
        return u"(%1 = %3 or %2 = %3)"_s.arg(monthSql(anniversary), monthSql(birthdate))
            .arg(int(ReportMonth));
    return {};
}

// The date of a stored date text. The stored form begins "yyyy-MM-dd"; it is
// read directly, since the general parse goes through the local time zone.
QDate storedDate(const QString& text)
{
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        const QDate date(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
        if (date.isValid())
            return date;
    }
    return dao::dateFromStoredText(text.trimmed()).date();
}

// A date as a date field stores it.
QString storedText(const QDate& date)
{
    return QString::asprintf("%04d-%02d-%02d 00:00:00", date.year(), date.month(), date.day());
}

// The occurrence of a date's month and day nearest to today: 29 February
// taken as the 28th, this year unless that lies more than 200 days away.
QDate nearestOccurrence(const QDate& date, const QDate& today)
{
    const QDate day = date.month() == 2 && date.day() == 29 ? date.addDays(-1) : date;
    const int t = DayOfYear(today);
    const int d = DayOfYear(day);
    int year = today.year();
    if (std::abs(d - t) > 200)
        year += t < 183 ? -1 : 1;
    return QDate(year, day.month(), day.day());
}

// The names of a household that an individual's display name may take.
struct HouseholdNames
{
    QString sortName;
    QString roofName;
};

// The current row of a fetch as the name routines read it; an individual's
// row also answers its household's sortName and RoofName.
class StatementRow : public Row
{
public:
    void setHousehold(const HouseholdNames* household) { mHousehold = household; }

    explicit StatementRow(const dao::Statement& rows) : mRows(rows)
    {
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QString name = rows.columnName(c).toLower();
            if (!mColumns.contains(name))
                mColumns.insert(name, c);
        }
    }

    int index(QStringView name) const { return mColumns.value(name.toString().toLower(), -1); }

    std::optional<QVariant> column(QStringView name) const override
    {
        if (mHousehold) {
            if (name.compare(u"sortName", Qt::CaseInsensitive) == 0)
                return QVariant(mHousehold->sortName);
            if (name.compare(u"RoofName", Qt::CaseInsensitive) == 0)
                return QVariant(mHousehold->roofName);
        }
        const int c = index(name);
        if (c < 0)
            return std::nullopt;
        const QByteArrayView text = mRows.utf8(c);
        if (text.isNull())
            return QVariant();
        return QVariant(QString::fromUtf8(text));
    }

    // A date column's stored text and its date; an invalid date for Null
    // or a text that is no date.
    QDate date(int column, QString& stored) const
    {
        stored.clear();
        if (column < 0)
            return {};
        const QByteArrayView text = mRows.utf8(column);
        if (text.isNull())
            return {};
        stored = QString::fromUtf8(text);
        return storedDate(stored);
    }
    qint64 number(int column) const
    {
        const dao::Value value = mRows.value(column);
        return value.isNull() ? 0 : value.toLongLong();
    }

private:
    const dao::Statement& mRows;
    QHash<QString, int> mColumns;
    const HouseholdNames* mHousehold = nullptr;
};

// Every household's names by its number.
QHash<qint64, HouseholdNames> householdNames()
{
    QHash<qint64, HouseholdNames> households;
    dao::Statement rows(connectionOf(MainDatabase), u"select RoofNumber, sortName, RoofName from Roof"_s,
                        dao::SqlContext::Read);
    while (rows.step()) {
        const dao::Value number = rows.value(0);
        if (number.isNull())
            continue;
        households.insert(number.toLongLong(),
                          {QString::fromUtf8(rows.utf8(1)), QString::fromUtf8(rows.utf8(2))});
    }
    return households;
}

// The chosen numbers of a selection table.
QSet<qint64> selectedNumbers(const QString& table, const QString& field)
{
    QSet<qint64> numbers;
    dao::Statement rows(connectionOf(OptionsDatabase),
                        u"select %1 from %2 where %1 is not null"_s.arg(field, table),
                        dao::SqlContext::Read);
    while (rows.step())
        numbers.insert(rows.value(0).toLongLong());
    return numbers;
}

// Raises "item not found" when the work table lacks a field the build
// writes, as a table made by an older version lacks ReminderDate.
void requireReminderDate()
{
    for (const dao::FieldDef& field :
         dao::SchemaEditor(OptionsDatabase).fields(QString::fromUtf16(kTempDateReportTable)))
        if (field.name.compare(u"ReminderDate"_s, Qt::CaseInsensitive) == 0)
            return;
    throw AppError(kItemNotFound, u"Item not found in this collection."_s);
}

// One row of the work table before it is written.
struct PendingRow
{
    qint64 roof = 0;
    qint64 person = 0;
    QString name;
    QString nameKey;     // the name's letters without accents, case folded
    const dao::Value* type = nullptr;
    QString stored;      // ReportDate as stored
    QDate reminder;
    int monthDay = 0;    // month * 100 + day of ReportDate
};

// Appends rows to the work table many to a statement: a row at a time, the
// engine's work per statement outweighs the row's own.
class RowWriter
{
public:
    static constexpr int kBatch = 128;

    RowWriter() : mBatch(connectionOf(OptionsDatabase), insertSql(kBatch), dao::SqlContext::Write)
    {
        mValues.reserve(kBatch * kColumns);
    }

    void add(const PendingRow& row)
    {
        mValues.append(dao::Value(row.roof));
        mValues.append(dao::Value(row.person));
        mValues.append(dao::Value(row.name));
        mValues.append(*row.type);
        mValues.append(dao::Value(row.stored));
        // Rows in order share their reminder dates (all of them in the date report).
        if (row.reminder != mReminder) {
            mReminder = row.reminder;
            mReminderText = dao::Value(storedText(mReminder));
        }
        mValues.append(mReminderText);
        if (mValues.size() == kBatch * kColumns) {
            mBatch.reset(mValues);
            mBatch.run();
            mValues.clear();
        }
    }

    // Writes the rows still held.
    void flush()
    {
        if (mValues.isEmpty())
            return;
        OptionsDatabase.execute(insertSql(int(mValues.size() / kColumns)), mValues);
        mValues.clear();
    }

private:
    static constexpr int kColumns = 6;

    static QString insertSql(int rows)
    {
        QString sql = u"insert into tempDateRptTable (RoofNumber, PersonNumber, DisplayName, "
                      u"DateType, ReportDate, ReminderDate) values "_s;
        for (int i = 0; i < rows; ++i)
            sql += i == 0 ? u"(?, ?, ?, ?, ?, ?)"_s : u", (?, ?, ?, ?, ?, ?)"_s;
        return sql;
    }

    dao::Statement mBatch;
    QList<dao::Value> mValues;
    QDate mReminder;
    dao::Value mReminderText;
};

const dao::Value& birthType()
{
    static const dao::Value type(u"B"_s);
    return type;
}

const dao::Value& anniversaryType()
{
    static const dao::Value type(u"A"_s);
    return type;
}

// Collects the rows of one fetch: households (no `households` given) or
// individuals, who are taken only while their household exists.
void collectRows(const QString& sql, const QSet<qint64>& chosen,
                 const QHash<qint64, HouseholdNames>* households, int kind,
                 const ReminderWindow& window, std::vector<PendingRow>& out)
{
    const bool person = households != nullptr;
    const bool reminders = reminderActivity();
    const QDate today = Now().date();
    const QDate fixedReminder(2000, 1, 1);
    dao::Statement rows(connectionOf(MainDatabase), sql, dao::SqlContext::Read);
    StatementRow row(rows);
    const int key = row.index(person ? u"PersonNumber" : u"RoofNumber");
    const int birth = row.index(person ? u"BirthDate" : u"Birthdate");
    const int anniversary = row.index(u"Anniversary");
    const int household = person ? row.index(u"RoofNumber") : -1;
    const QString kindName = person ? u"person"_s : u"roof"_s;
    QString stored;
    while (rows.step()) {
        const qint64 number = row.number(key);
        if (!chosen.contains(number))
            continue;
        if (person) {
            const auto found = households->constFind(row.number(household));
            if (found == households->constEnd())
                continue;
            row.setHousehold(&*found);
        }
        QString name;
        QString nameKey;
        bool named = false;
        const auto take = [&](int column, const dao::Value& type) {
            const QDate date = row.date(column, stored);
            if (!date.isValid())
                return;
            if (reminders && !window.contains(DayOfYear(date)))
                return;
            if (!named) {
                name = FormatName(row, 2, kindName);
                nameKey = dao::textBase(name).toCaseFolded();
                named = true;
            }
            PendingRow pending;
            pending.roof = person ? 0 : number;
            pending.person = person ? number : 0;
            pending.name = name;
            pending.nameKey = nameKey;
            pending.type = &type;
            pending.stored = stored;
            pending.reminder = reminders ? nearestOccurrence(date, today) : fixedReminder;
            pending.monthDay = date.month() * 100 + date.day();
            out.push_back(std::move(pending));
        };
        if (kind != 1)
            take(birth, birthType());
        if (kind != 0)
            take(anniversary, anniversaryType());
    }
}

// Writes the rows in the report's order (reminder date, month and day, name;
// else as fetched), so that the table's own order is the report's and its
// readers need not sort it again.
void writeInReportOrder(const std::vector<PendingRow>& rows)
{
    // Sorting positions moves less than sorting the rows themselves.
    std::vector<quint32> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    std::stable_sort(order.begin(), order.end(), [&](quint32 x, quint32 y) {
        const PendingRow& a = rows[x];
        const PendingRow& b = rows[y];
        if (a.reminder != b.reminder)
            return a.reminder < b.reminder;
        if (a.monthDay != b.monthDay)
            return a.monthDay < b.monthDay;
        // The text order of the database, its first key made once per name.
        if (const int byKey = a.nameKey.compare(b.nameKey); byKey != 0)
            return byKey < 0;
        return dao::compareText(a.name, b.name) < 0;
    });
    // All or none, so that running it again after a failure writes no row twice.
    dao::TransactionGuard all(OptionsDatabase);
    RowWriter write;
    for (const quint32 i : order)
        write.add(rows[i]);
    write.flush();
    all.commit();
}

} // namespace

int DayOfYear(const QDate& date)
{
    return date.dayOfYear();
}

ReminderWindow reminderWindow(const QDate& today, int ahead, int back)
{
    const int t = DayOfYear(today);
    const int n = DayOfYear(QDate(today.year(), 12, 31));
    const int p = DayOfYear(QDate(today.year() - 1, 12, 31));
    if (t + ahead > n)
        return {t - back, 366, t + ahead - n};
    if (t - back < 1)
        return {t - back + p, 366, t + ahead};
    return {t - back, t + ahead, 0};
}

bool ValidReminderDate(const dao::Value& value)
{
    bool valid = false;
    runProcedure(u"ValidReminderDate", u"MISC", [&](Steps& step) {
        if (!reminderActivity()) {
            valid = true;
            return;
        }
        step(10, [&] {
            if (value.isNull())
                return;
            QDate date;
            if (value.kind() == dao::Value::Kind::DateTime)
                date = value.toDateTime().date();
            else if (value.kind() == dao::Value::Kind::Text)
                date = dao::dateFromStoredText(value.toString().trimmed()).date();
            if (!date.isValid())
                return;
            valid = todaysWindow().contains(DayOfYear(date));
        });
    });
    return valid;
}

QDate MakeReminderDate(const QDate& date)
{
    QDate result(2000, 1, 1);
    runProcedure(u"MakeReminderDate", u"MISC", [&](Steps& step) {
        step(10, [&] {
            if (!reminderActivity())
                return;
            result = nearestOccurrence(date, Now().date());
        });
    });
    return result;
}

void BuildRptBirthday()
{
    runProcedure(u"BuildRptBirthday", u"MISC", [&](Steps& step) {
        // The refill is one transaction; what a failure leaves written is
        // kept, as the next build empties the table again.
        bool began = false;
        const auto finish = qScopeGuard([&] {
            if (!began || !OptionsDatabase.isOpen())
                return;
            try {
                if (OptionsDatabase.inTransaction())
                    OptionsDatabase.commitTrans();
                else if (OptionsDatabase.transactionDepth() > 0)
                    OptionsDatabase.rollback();
            } catch (const AppError&) {
                // The engine gave the transaction up already.
            }
        });
        step(5, [&] {
            OptionsDatabase.beginTrans();
            began = true;
        });
        step(10, [&] {
            const QString empty = u"delete from tempDateRptTable"_s;
            try {
                OptionsDatabase.execute(empty);
            } catch (const AppError& error) {
                if (error.number() != kTableNotFound)
                    throw;
                CreateTempBirthdayReportTable();
                OptionsDatabase.execute(empty);
            }
        });
        step(20, [&] {
            try {
                requireReminderDate();
            } catch (const AppError& error) {
                if (error.number() != kItemNotFound)
                    throw;
                dao::SchemaEditor(OptionsDatabase)
                    .addField(QString::fromUtf16(kTempDateReportTable),
                              dao::FieldDef{u"ReminderDate"_s, dao::FieldType::DateTime});
                requireReminderDate();
            }
        });
        int kind = -1;
        step(30, [&] { kind = dateKind(); });
        if (kind < 0)
            return;
        ReminderWindow window;
        if (reminderActivity())
            step(35, [&] { window = todaysWindow(); });

        std::vector<PendingRow> rows;
        QSet<qint64> roofs;
        step(40, [&] { roofs = selectedNumbers(u"RoofSelections"_s, u"RoofNumber"_s); });
        // A fetch run again after a failure starts from the rows before it.
        const std::size_t beforeHouseholds = rows.size();
        step(50, [&] {
            rows.resize(beforeHouseholds);
            QString sql = u"select RoofNumber, Birthdate, Anniversary, RoofName, sortName, "
                          u"FirstName, MiddleName, LastName, Company from Roof "
                          u"where (Birthdate is not null or Anniversary is not null)"_s;
            const QString condition = fetchCondition(u"Birthdate"_s, u"Anniversary"_s, window);
            if (!condition.isEmpty())
                sql += u" and "_s + condition;
            collectRows(sql, roofs, nullptr, kind, window, rows);
        });
        roofs.clear();

        QSet<qint64> people;
        step(60, [&] { people = selectedNumbers(u"PersonSelections"_s, u"PersonNumber"_s); });
        QHash<qint64, HouseholdNames> households;
        step(65, [&] { households = householdNames(); });
        const std::size_t beforeIndividuals = rows.size();
        step(70, [&] {
            rows.resize(beforeIndividuals);
            // The household's names come from the list of households, which
            // costs less than joining them to every individual.
            QString sql = u"select RoofNumber, PersonNumber, BirthDate, Anniversary, FirstName, "
                          u"MiddleName, LastName from Person "
                          u"where (BirthDate is not null or Anniversary is not null)"_s;
            const QString condition = fetchCondition(u"BirthDate"_s, u"Anniversary"_s, window);
            if (!condition.isEmpty())
                sql += u" and "_s + condition;
            collectRows(sql, people, &households, kind, window, rows);
        });
        step(80, [&] { writeInReportOrder(rows); });
    });
}

} // namespace pendrel
