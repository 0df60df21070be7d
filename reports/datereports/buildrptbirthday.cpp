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

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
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

// A stored date text read: its date, and its month * 100 + day.
struct StoredDate
{
    QDate date;
    int monthDay = 0;
    bool plain = false;   // the text is what writeStoredText makes of the date
};

// Reads a stored date text. The stored form begins "yyyy-MM-dd"; it is read
// directly from the engine's bytes, since the general parse goes through a
// QString and the local time zone.
StoredDate storedDate(QByteArrayView text)
{
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char c = text.at(i);
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (text.size() >= 10 && text.at(4) == '-' && text.at(7) == '-') {
        const int year = digits(0, 4);
        const int month = digits(5, 2);
        const int day = digits(8, 2);
        if (year > 0 && month > 0 && day > 0) {
            const QDate date(year, month, day);
            if (date.isValid())
                return {date, month * 100 + day, text.sliced(10) == " 00:00:00"};
        }
    }
    const QDate date = dao::dateFromStoredText(QString::fromUtf8(text).trimmed()).date();
    return {date, date.month() * 100 + date.day(), false};
}

// The length of a date as a date field stores it: "yyyy-MM-dd 00:00:00".
constexpr int kStoredDateSize = 19;

// Writes a date of the years 1 to 9999 as a date field stores it.
void writeStoredText(const QDate& date, char* out)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    const auto put = [&](int at, int value, int digits) {
        for (int i = at + digits - 1; i >= at; --i, value /= 10)
            out[i] = char('0' + value % 10);
    };
    std::memcpy(out, "0000-00-00 00:00:00", kStoredDateSize);
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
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
        for (int c = 0; c < rows.columnCount(); ++c)
            mColumns.append(rows.columnName(c));
    }

    // The first column of that name, without regard to case; -1 for none.
    // A fetch has a handful of columns, so a look along them costs less
    // than a hash of a lower-cased copy of the name; the name routines
    // mostly spell the names as the fetch does.
    int index(QStringView name) const
    {
        for (int c = 0; c < mColumns.size(); ++c)
            if (name == mColumns.at(c))
                return c;
        for (int c = 0; c < mColumns.size(); ++c)
            if (name.compare(mColumns.at(c), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    std::optional<QVariant> column(QStringView name) const override
    {
        if (mHousehold && name.size() == 8) {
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

    // A date column's stored text (valid until the next step) and its date;
    // an invalid date for Null or a text that is no date.
    StoredDate date(int column, QByteArrayView& stored) const
    {
        stored = {};
        if (column < 0)
            return {};
        stored = mRows.utf8(column);
        if (stored.isNull())
            return {};
        return storedDate(stored);
    }
    qint64 number(int column) const
    {
        // Numbers are stored whole; anything else converts as a field's value.
        if (sqlite3_column_type(mRows.handle(), column) == SQLITE_INTEGER)
            return sqlite3_column_int64(mRows.handle(), column);
        const dao::Value value = mRows.value(column);
        return value.isNull() ? 0 : value.toLongLong();
    }

private:
    const dao::Statement& mRows;
    QStringList mColumns;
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

// The chosen numbers of a selection table, asked once for every fetched
// row: sorted, so that a look costs no hash of a large set.
class ChosenNumbers
{
public:
    ChosenNumbers() = default;
    ChosenNumbers(const QString& table, const QString& field)
    {
        dao::Statement rows(connectionOf(OptionsDatabase),
                            u"select %1 from %2 where %1 is not null"_s.arg(field, table),
                            dao::SqlContext::Read);
        while (rows.step())
            mNumbers.push_back(rows.value(0).toLongLong());
        std::sort(mNumbers.begin(), mNumbers.end());
        mNumbers.erase(std::unique(mNumbers.begin(), mNumbers.end()), mNumbers.end());
    }

    bool contains(qint64 number) const
    {
        return std::binary_search(mNumbers.begin(), mNumbers.end(), number);
    }
    std::size_t size() const { return mNumbers.size(); }

private:
    std::vector<qint64> mNumbers;
};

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

// The first eight UTF-16 units of a text in two numbers that order as the
// texts do (a shorter text's missing units count as 0).
struct LeadingUnits
{
    quint64 first = 0;
    quint64 second = 0;

    explicit LeadingUnits(QStringView text = {})
    {
        for (qsizetype i = 0; i < 8; ++i) {
            quint64& part = i < 4 ? first : second;
            part = part << 16 | (i < text.size() ? text.at(i).unicode() : 0u);
        }
    }
    auto operator<=>(const LeadingUnits&) const = default;
};

// The display names of a build, kept one after another rather than each in
// strings of its own: a build makes hundreds of thousands, and the memory
// they take costs more than the work on them.
class DisplayNames
{
public:
    // Adds a name; returns its number and the first units of its sort key.
    std::pair<quint32, LeadingUnits> add(const QString& text)
    {
        Entry entry;
        const QString key = dao::textBase(text).toCaseFolded();
        entry.key = quint32(mKeys.size());
        entry.keySize = quint32(key.size());
        const char16_t* units = reinterpret_cast<const char16_t*>(key.utf16());
        mKeys.insert(mKeys.end(), units, units + key.size());
        entry.utf8 = quint32(mUtf8.size());
        mUtf8.append(text.toUtf8());
        entry.utf8Size = quint32(mUtf8.size()) - entry.utf8;
        mEntries.push_back(entry);
        return {quint32(mEntries.size() - 1), LeadingUnits(key)};
    }

    // The name as it is written, UTF-8.
    QByteArrayView utf8(quint32 name) const
    {
        const Entry& entry = mEntries[name];
        return QByteArrayView(mUtf8.constData() + entry.utf8, entry.utf8Size);
    }
    QString text(quint32 name) const { return QString::fromUtf8(utf8(name)); }
    std::size_t size() const { return mEntries.size(); }

    // How name a sorts against name b in the database's text order (< 0, 0,
    // > 0): by the letters without accents, case folded (made once per
    // name), and only when those are equal by the names themselves.
    int compare(quint32 a, quint32 b) const
    {
        const Entry& x = mEntries[a];
        const Entry& y = mEntries[b];
        const QStringView keyX(mKeys.data() + x.key, qsizetype(x.keySize));
        const QStringView keyY(mKeys.data() + y.key, qsizetype(y.keySize));
        if (const int byKey = keyX.compare(keyY); byKey != 0)
            return byKey;
        if (utf8(a) == utf8(b))
            return 0;
        return dao::compareText(text(a), text(b));
    }

    void reserve(std::size_t names)
    {
        mEntries.reserve(mEntries.size() + names);
        mKeys.reserve(mKeys.size() + names * 16);
        mUtf8.reserve(mUtf8.size() + qsizetype(names) * 16);
    }

    struct Mark
    {
        std::size_t entries = 0;
        std::size_t keys = 0;
        qsizetype utf8 = 0;
    };
    Mark mark() const { return {mEntries.size(), mKeys.size(), mUtf8.size()}; }
    void truncate(const Mark& m)
    {
        mEntries.resize(m.entries);
        mKeys.resize(m.keys);
        mUtf8.truncate(m.utf8);
    }

private:
    struct Entry
    {
        quint32 key = 0;
        quint32 keySize = 0;
        quint32 utf8 = 0;
        quint32 utf8Size = 0;
    };

    std::vector<Entry> mEntries;
    std::vector<char16_t> mKeys;
    QByteArray mUtf8;
};

// One row of the work table before it is written, with what sorts it.
struct DateRow
{
    LeadingUnits nameStart;  // the first units of its name's sort key
    qint64 number = 0;       // the household's or the individual's
    qint32 reminder = 0;     // the reminder date's Julian day
    qint32 date = 0;         // ReportDate's Julian day
    quint32 name = 0;        // its number in DisplayNames
    quint32 fetched = 0;     // its place in the order of the fetches
    quint16 monthDay = 0;    // month * 100 + day of ReportDate
    bool person = false;
    bool anniversary = false;
    bool plainDate = true;   // ReportDate as stored is what writeStoredText makes of `date`
};

// The rows a build collects, with the names they refer to and the stored
// date texts that their dates alone do not give back (by their rows' places).
struct Collected
{
    std::vector<DateRow> rows;
    DisplayNames names;
    std::map<quint32, QByteArray> otherDates;

    // Room for the rows of `records` more households and individuals.
    void reserve(std::size_t records)
    {
        rows.reserve(rows.size() + 2 * records);
        names.reserve(records);
    }

    // What has been collected so far, to go back to when a fetch runs again.
    struct Mark
    {
        std::size_t rows = 0;
        DisplayNames::Mark names;
    };
    Mark mark() const { return {rows.size(), names.mark()}; }
    void truncate(const Mark& m)
    {
        rows.resize(m.rows);
        names.truncate(m.names);
        otherDates.erase(otherDates.lower_bound(quint32(m.rows)), otherDates.end());
    }

    // ReportDate of a row as stored.
    QByteArrayView storedDate(const DateRow& row, char* plain) const
    {
        if (!row.plainDate)
            return otherDates.at(row.fetched);
        writeStoredText(QDate::fromJulianDay(row.date), plain);
        return QByteArrayView(plain, kStoredDateSize);
    }
};

// Collects the rows of one fetch: households (no `households` given) or
// individuals, who are taken only while their household exists.
void collectRows(const QString& sql, const ChosenNumbers& chosen,
                 const QHash<qint64, HouseholdNames>* households, int kind,
                 const ReminderWindow& window, Collected& out)
{
    const bool person = households != nullptr;
    const bool reminders = reminderActivity();
    const QDate today = Now().date();
    const qint32 fixedReminder = qint32(QDate(2000, 1, 1).toJulianDay());
    dao::Statement rows(connectionOf(MainDatabase), sql, dao::SqlContext::Read);
    StatementRow row(rows);
    const int key = row.index(person ? u"PersonNumber" : u"RoofNumber");
    const int birth = row.index(person ? u"BirthDate" : u"Birthdate");
    const int anniversary = row.index(u"Anniversary");
    const int household = person ? row.index(u"RoofNumber") : -1;
    const QString kindName = person ? u"person"_s : u"roof"_s;
    QByteArrayView stored;
    qint64 lastRoof = 0;
    const HouseholdNames* lastHousehold = nullptr;
    while (rows.step()) {
        const qint64 number = row.number(key);
        if (!chosen.contains(number))
            continue;
        if (person) {
            // Individuals mostly follow one another by household.
            const qint64 roof = row.number(household);
            if (!lastHousehold || roof != lastRoof) {
                const auto found = households->constFind(roof);
                lastRoof = roof;
                lastHousehold = found == households->constEnd() ? nullptr : &*found;
                if (!lastHousehold)
                    continue;
            }
            row.setHousehold(lastHousehold);
        }
        std::optional<std::pair<quint32, LeadingUnits>> name;
        const auto take = [&](int column, bool isAnniversary) {
            const StoredDate read = row.date(column, stored);
            const QDate& date = read.date;
            if (!date.isValid())
                return;
            if (reminders && !window.contains(DayOfYear(date)))
                return;
            if (!name)
                name = out.names.add(FormatName(row, 2, kindName));
            DateRow pending;
            pending.nameStart = name->second;
            pending.number = number;
            pending.person = person;
            pending.anniversary = isAnniversary;
            pending.name = name->first;
            pending.fetched = quint32(out.rows.size());
            pending.date = qint32(date.toJulianDay());
            pending.plainDate = read.plain;
            if (!pending.plainDate)
                out.otherDates.emplace(pending.fetched, stored.toByteArray());
            pending.reminder = qint32(reminders ? nearestOccurrence(date, today).toJulianDay()
                                                : fixedReminder);
            pending.monthDay = quint16(read.monthDay);
            out.rows.push_back(pending);
        };
        if (kind != 1)
            take(birth, false);
        if (kind != 0)
            take(anniversary, true);
    }
}

// Puts the rows in the report's order: reminder date, month and day, name;
// else as fetched.
void sortInReportOrder(Collected& collected)
{
    const DisplayNames& names = collected.names;
    auto& rows = collected.rows;
    std::sort(rows.begin(), rows.end(), [&](const DateRow& a, const DateRow& b) {
        if (a.reminder != b.reminder)
            return a.reminder < b.reminder;
        if (a.monthDay != b.monthDay)
            return a.monthDay < b.monthDay;
        // Most names differ in their first units, which the rows hold.
        if (a.nameStart != b.nameStart)
            return a.nameStart < b.nameStart;
        if (a.name != b.name) {
            if (const int byName = names.compare(a.name, b.name); byName != 0)
                return byName < 0;
        }
        return a.fetched < b.fetched;
    });
}

// Raises what a write of the name into DisplayName (Text 100) would raise:
// the work table carries none of the database layer's checks (see
// CreateTempBirthdayReportTable), so the build makes them. A listing without
// any name is written with an empty one: its date still belongs in the
// report, and one such listing must not cost the user the whole report.
void checkDisplayNames(const DisplayNames& names)
{
    static const dao::FieldDef field{u"DisplayName"_s, dao::FieldType::Text, 100};
    for (quint32 i = 0; i < names.size(); ++i) {
        if (names.utf8(i).size() > field.size)   // else it has no more characters either
            dao::valueForField(dao::Value(names.text(i)), field);
    }
}

// Appends rows to the work table many to a statement: a row at a time, the
// engine's work per statement outweighs the row's own. The values are bound
// straight from the collected rows, which outlive the statements.
class RowWriter
{
public:
    static constexpr int kBatch = 128;

    explicit RowWriter(const Collected& collected)
        : mCollected(collected),
          mBatch(connectionOf(OptionsDatabase), insertSql(kBatch), dao::SqlContext::Write)
    {
    }

    void add(const DateRow& row)
    {
        bind(mBatch, mHeld++, row);
        if (mHeld == kBatch) {
            mBatch.run();
            sqlite3_reset(mBatch.handle());
            mHeld = 0;
        }
    }

    // Writes the rows still held, the last ones of the collection.
    void flush()
    {
        if (mHeld == 0)
            return;
        dao::Statement last(connectionOf(OptionsDatabase), insertSql(mHeld),
                            dao::SqlContext::Write);
        const std::size_t first = mCollected.rows.size() - std::size_t(mHeld);
        for (int i = 0; i < mHeld; ++i)
            bind(last, i, mCollected.rows[first + std::size_t(i)]);
        last.run();
        mHeld = 0;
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

    // The stored text of a reminder date, made once per date.
    const QByteArray& reminderText(qint32 julianDay)
    {
        auto found = mReminderTexts.find(julianDay);
        if (found == mReminderTexts.end()) {
            QByteArray text(kStoredDateSize, Qt::Uninitialized);
            writeStoredText(QDate::fromJulianDay(julianDay), text.data());
            found = mReminderTexts.emplace(julianDay, text).first;
        }
        return found->second;
    }

    void bind(dao::Statement& statement, int held, const DateRow& row)
    {
        sqlite3_stmt* stmt = statement.handle();
        const int at = held * kColumns;
        const QByteArrayView name = mCollected.names.utf8(row.name);
        const QByteArrayView date = mCollected.storedDate(row, mDates[held]);
        const QByteArray& reminder = reminderText(row.reminder);
        const int results[] = {
            sqlite3_bind_int64(stmt, at + 1, row.person ? 0 : row.number),
            sqlite3_bind_int64(stmt, at + 2, row.person ? row.number : 0),
            // An empty name is bound as text, never as Null.
            sqlite3_bind_text(stmt, at + 3, name.isEmpty() ? "" : name.data(), int(name.size()),
                              SQLITE_STATIC),
            sqlite3_bind_text(stmt, at + 4, row.anniversary ? "A" : "B", 1, SQLITE_STATIC),
            sqlite3_bind_text(stmt, at + 5, date.data(), int(date.size()), SQLITE_STATIC),
            sqlite3_bind_text(stmt, at + 6, reminder.constData(), int(reminder.size()),
                              SQLITE_STATIC),
        };
        for (const int rc : results)
            if (rc != SQLITE_OK)
                dao::raiseSqlite(connectionOf(OptionsDatabase).handle(), rc,
                                 dao::SqlContext::Write);
    }

    const Collected& mCollected;
    dao::Statement mBatch;
    int mHeld = 0;
    char mDates[kBatch][kStoredDateSize];   // the held rows' ReportDate texts
    std::map<qint32, QByteArray> mReminderTexts;
};

// Writes the rows in the report's order, so that the table's own order is the
// report's and its readers need not sort it again.
void writeInReportOrder(Collected& collected)
{
    checkDisplayNames(collected.names);
    sortInReportOrder(collected);
    // All or none, so that running it again after a failure writes no row twice.
    dao::TransactionGuard all(OptionsDatabase);
    RowWriter write(collected);
    for (const DateRow& row : collected.rows)
        write.add(row);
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
        // This build is the table's one writer and checks what it writes;
        // a table made by an earlier version, or given ReminderDate just
        // now, still carries the database layer's checks, run on every row.
        step(25, [&] {
            dao::SchemaEditor schema(OptionsDatabase);
            const QString table = QString::fromUtf16(kTempDateReportTable);
            if (schema.hasChecks(table))
                schema.removeChecks(table);
        });
        int kind = -1;
        step(30, [&] { kind = dateKind(); });
        if (kind < 0)
            return;
        ReminderWindow window;
        if (reminderActivity())
            step(35, [&] { window = todaysWindow(); });

        ChosenNumbers roofs;
        step(40, [&] { roofs = ChosenNumbers(u"RoofSelections"_s, u"RoofNumber"_s); });
        ChosenNumbers people;
        step(45, [&] { people = ChosenNumbers(u"PersonSelections"_s, u"PersonNumber"_s); });
        Collected rows;
        rows.reserve(roofs.size() + people.size());
        // A fetch run again after a failure starts from the rows before it.
        const Collected::Mark beforeHouseholds = rows.mark();
        step(50, [&] {
            rows.truncate(beforeHouseholds);
            QString sql = u"select RoofNumber, Birthdate, Anniversary, RoofName, sortName, "
                          u"FirstName, MiddleName, LastName, Company from Roof "
                          u"where (Birthdate is not null or Anniversary is not null)"_s;
            const QString condition = fetchCondition(u"Birthdate"_s, u"Anniversary"_s, window);
            if (!condition.isEmpty())
                sql += u" and "_s + condition;
            collectRows(sql, roofs, nullptr, kind, window, rows);
        });
        roofs = {};

        QHash<qint64, HouseholdNames> households;
        step(65, [&] { households = householdNames(); });
        const Collected::Mark beforeIndividuals = rows.mark();
        step(70, [&] {
            rows.truncate(beforeIndividuals);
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
