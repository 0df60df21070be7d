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

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

// The current row of a fetch as the name routines read it. An individual's
// fetch carries its household's sortName and RoofName as columns of its own.
class StatementRow : public Row
{
public:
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
    qint64 number(int column) const { return numberOf(mRows, column); }

    // A number column as a whole number: numbers are stored whole; anything
    // else converts as a field's value, Null as 0.
    static qint64 numberOf(const dao::Statement& rows, int column)
    {
        if (sqlite3_column_type(rows.handle(), column) == SQLITE_INTEGER)
            return sqlite3_column_int64(rows.handle(), column);
        const dao::Value value = rows.value(column);
        return value.isNull() ? 0 : value.toLongLong();
    }

private:
    const dao::Statement& mRows;
    QStringList mColumns;
};

// The chosen numbers of a selection table, asked once for every fetched
// row. Numbers are mostly given out one after another, so a set of them is
// mostly held as one bit for every number of its span; a scattered set,
// whose span would take more than its numbers, as the numbers sorted.
class ChosenNumbers
{
public:
    ChosenNumbers() = default;
    ChosenNumbers(const QString& table, const QString& field)
    {
        const QString sql = u"select %1 from %2 where %1 is not null"_s.arg(field, table);
        qint64 low = 0;
        qint64 high = 0;
        std::size_t count = 0;
        forEach(sql, [&](qint64 number) {
            low = count == 0 ? number : std::min(low, number);
            high = count == 0 ? number : std::max(high, number);
            ++count;
        });
        if (count == 0)
            return;
        const quint64 span = quint64(high) - quint64(low);
        if (span / 64 < count) {
            mLow = low;
            mBits.assign(std::size_t(span / 64) + 1, 0);
            forEach(sql, [&](qint64 number) {
                const quint64 at = quint64(number) - quint64(mLow);
                if (at / 64 < mBits.size())
                    mBits[std::size_t(at / 64)] |= quint64(1) << (at % 64);
            });
            return;
        }
        mNumbers.reserve(count);
        forEach(sql, [&](qint64 number) { mNumbers.push_back(number); });
        std::sort(mNumbers.begin(), mNumbers.end());
        mNumbers.erase(std::unique(mNumbers.begin(), mNumbers.end()), mNumbers.end());
        mNumbers.shrink_to_fit();
        mCount = mNumbers.size();
    }

    bool contains(qint64 number) const
    {
        if (!mBits.empty()) {
            const quint64 at = quint64(number) - quint64(mLow);
            return at / 64 < mBits.size() && (mBits[std::size_t(at / 64)] >> (at % 64) & 1) != 0;
        }
        return std::binary_search(mNumbers.begin(), mNumbers.end(), number);
    }

    // How many rows the table gave (each number once when scattered).
    std::size_t size() const { return mCount; }

private:
    template <class Take>
    void forEach(const QString& sql, Take&& take)
    {
        dao::Statement rows(connectionOf(OptionsDatabase), sql, dao::SqlContext::Read);
        mCount = 0;
        while (rows.step()) {
            take(StatementRow::numberOf(rows, 0));
            ++mCount;
        }
    }

    qint64 mLow = 0;
    std::vector<quint64> mBits;
    std::vector<qint64> mNumbers;
    std::size_t mCount = 0;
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

// The sort key of a display name: its letters without accents, case folded.
QString nameKey(const QString& text)
{
    return dao::textBase(text).toCaseFolded();
}

// How two display names sort in the database's text order (< 0, 0, > 0):
// by their keys, and only when those are equal by the names themselves.
int compareNames(QStringView keyA, QByteArrayView nameA, QStringView keyB, QByteArrayView nameB)
{
    if (const int byKey = keyA.compare(keyB); byKey != 0)
        return byKey;
    if (nameA == nameB)
        return 0;
    return dao::compareText(QString::fromUtf8(nameA), QString::fromUtf8(nameB));
}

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
        const QString key = nameKey(text);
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
    // Its sort key.
    QStringView key(quint32 name) const
    {
        const Entry& entry = mEntries[name];
        return QStringView(mKeys.data() + entry.key, qsizetype(entry.keySize));
    }
    std::size_t size() const { return mEntries.size(); }
    // What the names take, near enough.
    std::size_t bytes() const
    {
        return mEntries.size() * sizeof(Entry) + mKeys.size() * sizeof(char16_t)
               + std::size_t(mUtf8.size());
    }

    int compare(quint32 a, quint32 b) const
    {
        return compareNames(key(a), utf8(a), key(b), utf8(b));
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

// Whether row a comes before row b in the report's order: reminder date,
// month and day, name (`byName` compares the two rows' names), else as
// fetched.
template <class ByName>
bool reportOrderLess(const DateRow& a, const DateRow& b, ByName&& byName)
{
    if (a.reminder != b.reminder)
        return a.reminder < b.reminder;
    if (a.monthDay != b.monthDay)
        return a.monthDay < b.monthDay;
    // Most names differ in their first units, which the rows hold.
    if (a.nameStart != b.nameStart)
        return a.nameStart < b.nameStart;
    if (const int names = byName(); names != 0)
        return names < 0;
    return a.fetched < b.fetched;
}

// A row ready to be written: its name, and its ReportDate as stored when
// the row's date alone does not give that back.
struct RowView
{
    DateRow row;
    QStringView key;
    QByteArrayView name;
    QByteArrayView otherDate;
};

// Appends rows to the work table many to a statement: a row at a time, the
// engine's work per statement outweighs the row's own. Each held row's
// texts are copied into a slot of its own, which keeps them until its
// statement has run.
class RowWriter
{
public:
    static constexpr int kBatch = 128;

    RowWriter()
        : mBatch(connectionOf(OptionsDatabase), insertSql(kBatch), dao::SqlContext::Write)
    {
    }

    void add(const RowView& view)
    {
        Slot& slot = mSlots[std::size_t(mHeld)];
        slot.row = view.row;
        slot.name.assign(view.name.data(), std::size_t(view.name.size()));
        if (view.row.plainDate) {
            slot.date.resize(kStoredDateSize);
            writeStoredText(QDate::fromJulianDay(view.row.date), slot.date.data());
        } else {
            slot.date.assign(view.otherDate.data(), std::size_t(view.otherDate.size()));
        }
        bind(mBatch, mHeld++, slot);
        if (mHeld == kBatch) {
            mBatch.run();
            sqlite3_reset(mBatch.handle());
            mHeld = 0;
        }
    }

    // Writes the rows still held, the last ones.
    void flush()
    {
        if (mHeld == 0)
            return;
        dao::Statement last(connectionOf(OptionsDatabase), insertSql(mHeld),
                            dao::SqlContext::Write);
        for (int i = 0; i < mHeld; ++i)
            bind(last, i, mSlots[std::size_t(i)]);
        last.run();
        mHeld = 0;
    }

private:
    static constexpr int kColumns = 6;

    struct Slot
    {
        DateRow row;
        std::string name;
        std::string date;
    };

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

    void bind(dao::Statement& statement, int held, const Slot& slot)
    {
        sqlite3_stmt* stmt = statement.handle();
        const DateRow& row = slot.row;
        const int at = held * kColumns;
        const QByteArray& reminder = reminderText(row.reminder);
        const int results[] = {
            sqlite3_bind_int64(stmt, at + 1, row.person ? 0 : row.number),
            sqlite3_bind_int64(stmt, at + 2, row.person ? row.number : 0),
            // An empty name is bound as text, never as Null.
            sqlite3_bind_text(stmt, at + 3, slot.name.c_str(), int(slot.name.size()),
                              SQLITE_STATIC),
            sqlite3_bind_text(stmt, at + 4, row.anniversary ? "A" : "B", 1, SQLITE_STATIC),
            sqlite3_bind_text(stmt, at + 5, slot.date.data(), int(slot.date.size()),
                              SQLITE_STATIC),
            sqlite3_bind_text(stmt, at + 6, reminder.constData(), int(reminder.size()),
                              SQLITE_STATIC),
        };
        for (const int rc : results)
            if (rc != SQLITE_OK)
                dao::raiseSqlite(connectionOf(OptionsDatabase).handle(), rc,
                                 dao::SqlContext::Write);
    }

    dao::Statement mBatch;
    int mHeld = 0;
    std::array<Slot, kBatch> mSlots;
    std::map<qint32, QByteArray> mReminderTexts;
};

// Where a sorted run of rows lies in the scratch file.
struct RunExtent
{
    qint64 begin = 0;
    qint64 end = 0;
};

// The fetched numbers [first, last) of rows a fetch run again after a
// failure has taken back, which runs set aside already still hold.
struct FetchedRange
{
    quint32 first = 0;
    quint32 last = 0;

    bool contains(quint32 fetched) const { return fetched >= first && fetched < last; }
};

// A row in a run: the row itself, the sizes of its texts, then its name's
// key (UTF-16), its name (UTF-8) and its ReportDate when not plain, padded
// so that every row begins on a multiple of eight bytes.
struct RunRowHead
{
    DateRow row;
    quint32 keyUnits = 0;
    quint32 nameBytes = 0;
    quint32 dateBytes = 0;
};

constexpr std::size_t padded(std::size_t bytes)
{
    return (bytes + 7) & ~std::size_t(7);
}

// Reads one run of the scratch file a row at a time, through a buffer of
// its own; the current row's texts stay valid until the next row is read.
class RunReader
{
public:
    RunReader(QFile& file, const RunExtent& extent, const std::vector<FetchedRange>& discarded)
        : mFile(file), mNext(extent.begin), mEnd(extent.end),
          mDiscarded(discarded), mBuffer(kBufferBytes)
    {
    }

    // Moves to the next row not taken back; false at the run's end.
    bool advance()
    {
        for (;;) {
            mPos += mCurrentBytes;
            mCurrentBytes = 0;
            if (!fill(sizeof(RunRowHead)))
                return false;
            RunRowHead head;
            std::memcpy(&head, mBuffer.data() + mPos, sizeof(head));
            const std::size_t bytes = padded(sizeof(head) + head.keyUnits * sizeof(char16_t)
                                             + head.nameBytes + head.dateBytes);
            if (!fill(bytes))
                raiseError(57);   // a run ends inside a row
            mCurrentBytes = bytes;
            if (std::any_of(mDiscarded.begin(), mDiscarded.end(),
                            [&](const FetchedRange& r) { return r.contains(head.row.fetched); }))
                continue;
            const char* at = mBuffer.data() + mPos + sizeof(head);
            mCurrent.row = head.row;
            mCurrent.key = QStringView(reinterpret_cast<const char16_t*>(at), qsizetype(head.keyUnits));
            at += head.keyUnits * sizeof(char16_t);
            mCurrent.name = QByteArrayView(at, qsizetype(head.nameBytes));
            at += head.nameBytes;
            mCurrent.otherDate = QByteArrayView(at, qsizetype(head.dateBytes));
            return true;
        }
    }

    const RowView& current() const { return mCurrent; }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    // Makes `bytes` bytes from mPos on readable; false when the run has no
    // more (none at all left), raises when the file cannot be read.
    bool fill(std::size_t bytes)
    {
        if (mFilled - mPos >= bytes)
            return true;
        if (mFilled == mPos && mNext >= mEnd)
            return false;
        // The rest moves to the buffer's start, which keeps the rows' places
        // on multiples of eight.
        std::memmove(mBuffer.data(), mBuffer.data() + mPos, mFilled - mPos);
        mFilled -= mPos;
        mPos = 0;
        if (bytes > mBuffer.size())
            mBuffer.resize(padded(bytes));
        while (mFilled < bytes && mNext < mEnd) {
            const qint64 want = std::min(qint64(mBuffer.size() - mFilled), mEnd - mNext);
            if (!mFile.seek(mNext))
                raiseError(57);
            const qint64 got = mFile.read(mBuffer.data() + mFilled, want);
            if (got <= 0)
                raiseError(57);
            mFilled += std::size_t(got);
            mNext += got;
        }
        if (mFilled < bytes)
            raiseError(57);
        return true;
    }

    QFile& mFile;
    qint64 mNext;
    qint64 mEnd;
    const std::vector<FetchedRange>& mDiscarded;
    std::vector<char> mBuffer;
    std::size_t mPos = 0;
    std::size_t mFilled = 0;
    std::size_t mCurrentBytes = 0;
    RowView mCurrent;
};

std::size_t partRows = std::size_t(1) << 18;

// The rows a build collects before it writes them. A large book's rows are
// sorted a part at a time: each full part goes to a scratch file as a
// sorted run, and the write merges the runs with the last part, so that
// what the build holds does not grow with the book.
class Collected
{
public:
    static constexpr std::size_t kPartNameBytes = std::size_t(16) << 20;

    // Room for the rows of `records` more households and individuals.
    void reserve(std::size_t records)
    {
        const std::size_t rows = std::min(mRows.size() + 2 * records, partRows + 2);
        mRows.reserve(rows);
        mNames.reserve(rows / 2);
    }

    // Readies the part for the rows of one more household or individual:
    // a full part is set aside first.
    void makeRoom()
    {
        if (mRows.size() + 2 > partRows || mNames.bytes() >= kPartNameBytes)
            setAside();
    }

    // Adds the display name of the next rows. A name too long for the work
    // table's DisplayName (Text 100) stops the write later, as a write of it
    // would (the table carries none of the database layer's checks, see
    // CreateTempBirthdayReportTable); the first one is kept to be raised then.
    std::pair<quint32, LeadingUnits> addName(const QString& text)
    {
        static const dao::FieldDef field{u"DisplayName"_s, dao::FieldType::Text, 100};
        const auto added = mNames.add(text);
        // A name of no more bytes has no more characters either.
        if (!mTooLong && mNames.utf8(added.first).size() > field.size) {
            try {
                dao::valueForField(dao::Value(text), field);
            } catch (const AppError&) {
                mTooLong = TooLong{mNextFetched, text};
            }
        }
        return added;
    }

    // Adds a row; `otherDate` is its ReportDate as stored unless plain.
    void addRow(DateRow row, QByteArrayView otherDate)
    {
        row.fetched = mNextFetched++;
        if (!row.plainDate)
            mOtherDates.emplace(row.fetched, otherDate.toByteArray());
        mRows.push_back(row);
    }

    // What has been collected so far, to go back to when a fetch runs again.
    struct Mark
    {
        quint32 fetched = 0;
        std::size_t runs = 0;
        std::size_t rows = 0;
        DisplayNames::Mark names;
    };
    Mark mark() const { return {mNextFetched, mRuns.size(), mRows.size(), mNames.mark()}; }
    void truncate(const Mark& m)
    {
        if (mRuns.size() == m.runs) {
            mRows.resize(m.rows);
            mNames.truncate(m.names);
        } else {
            // The part has been set aside since: what it holds now came
            // after the mark, and the runs' rows after it are left out.
            mRows.clear();
            mNames.truncate({});
            mDiscarded.push_back({m.fetched, mNextFetched});
        }
        mOtherDates.erase(mOtherDates.lower_bound(m.fetched), mOtherDates.end());
        if (mTooLong && mTooLong->fetched >= m.fetched)
            mTooLong.reset();
    }

    // Raises what a write of the first name too long for the table raises.
    // A listing without any name is written with an empty one: its date
    // still belongs in the report, and one such listing must not cost the
    // user the whole report.
    void checkNames() const
    {
        static const dao::FieldDef field{u"DisplayName"_s, dao::FieldType::Text, 100};
        if (mTooLong)
            dao::valueForField(dao::Value(mTooLong->name), field);
    }

    // Writes every row in the report's order.
    void write(RowWriter& writer)
    {
        sortPart();
        if (mRuns.empty()) {
            for (const DateRow& row : mRows)
                writer.add(viewOf(row));
            return;
        }
        merge(writer);
    }

private:
    struct TooLong
    {
        quint32 fetched = 0;
        QString name;
    };

    RowView viewOf(const DateRow& row) const
    {
        RowView view{row, mNames.key(row.name), mNames.utf8(row.name), {}};
        if (!row.plainDate)
            view.otherDate = mOtherDates.at(row.fetched);
        return view;
    }

    void sortPart()
    {
        std::sort(mRows.begin(), mRows.end(), [&](const DateRow& a, const DateRow& b) {
            return reportOrderLess(a, b, [&] {
                return a.name == b.name ? 0 : mNames.compare(a.name, b.name);
            });
        });
    }

    // Sorts the part and appends it to the scratch file as a run, then
    // empties it. When there is no scratch file to be had, the part stays
    // and grows: the build then takes more memory, but still writes.
    void setAside()
    {
        if (mScratchFailed)
            return;
        if (!mScratch) {
            // A temporary folder that is not there reads as empty: the file
            // would land in the working folder.
            const QString folder = QDir::tempPath();
            mScratch = std::make_unique<QTemporaryFile>(
                QDir(folder).filePath(u"date-report-XXXXXX"_s));
            if (folder.isEmpty() || !mScratch->open()) {
                mScratch.reset();
                mScratchFailed = true;
                return;
            }
        }
        sortPart();
        const RunExtent run{mScratchEnd, mScratchEnd};
        QByteArray out;
        out.reserve(kWriteBytes + 4096);
        bool written = mScratch->seek(mScratchEnd);
        qint64 end = mScratchEnd;
        const auto writeOut = [&] {
            written = written && mScratch->write(out) == out.size();
            end += out.size();
            out.resize(0);
        };
        for (const DateRow& row : mRows) {
            const RowView view = viewOf(row);
            RunRowHead head;
            head.row = row;
            head.keyUnits = quint32(view.key.size());
            head.nameBytes = quint32(view.name.size());
            head.dateBytes = quint32(view.otherDate.size());
            const qsizetype start = out.size();
            out.append(reinterpret_cast<const char*>(&head), sizeof(head));
            out.append(reinterpret_cast<const char*>(view.key.utf16()),
                       view.key.size() * qsizetype(sizeof(char16_t)));
            out.append(view.name);
            out.append(view.otherDate);
            out.append(qsizetype(padded(std::size_t(out.size() - start)) - std::size_t(out.size() - start)), '\0');
            if (out.size() >= kWriteBytes)
                writeOut();
        }
        writeOut();
        if (!written || !mScratch->flush()) {
            // A full disk: the part stays in memory, the runs already
            // written stay readable.
            mScratchFailed = true;
            return;
        }
        mScratchEnd = end;
        mRuns.push_back({run.begin, end});
        mRows.clear();
        mNames.truncate({});
        mOtherDates.clear();
    }

    // Writes the runs and the part merged into one order.
    void merge(RowWriter& writer)
    {
        std::vector<RunReader> readers;
        readers.reserve(mRuns.size());
        for (const RunExtent& run : mRuns)
            readers.emplace_back(*mScratch, run, mDiscarded);

        // The sources: the runs by their index, the part as the last one.
        const std::size_t part = readers.size();
        std::size_t partAt = 0;
        std::vector<RowView> current(part + 1);
        const auto advance = [&](std::size_t source) {
            if (source == part) {
                if (partAt == mRows.size())
                    return false;
                current[source] = viewOf(mRows[partAt++]);
                return true;
            }
            if (!readers[source].advance())
                return false;
            current[source] = readers[source].current();
            return true;
        };
        // A heap of the sources whose first row comes last on top.
        const auto later = [&](std::size_t a, std::size_t b) {
            const RowView& x = current[a];
            const RowView& y = current[b];
            return reportOrderLess(y.row, x.row,
                                   [&] { return compareNames(y.key, y.name, x.key, x.name); });
        };
        std::vector<std::size_t> heap;
        for (std::size_t source = 0; source <= part; ++source)
            if (advance(source))
                heap.push_back(source);
        std::make_heap(heap.begin(), heap.end(), later);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const std::size_t source = heap.back();
            writer.add(current[source]);
            if (advance(source))
                std::push_heap(heap.begin(), heap.end(), later);
            else
                heap.pop_back();
        }
    }

    static constexpr qsizetype kWriteBytes = 1 << 20;

    std::vector<DateRow> mRows;
    DisplayNames mNames;
    std::map<quint32, QByteArray> mOtherDates;   // by the rows' fetched numbers
    quint32 mNextFetched = 0;
    std::optional<TooLong> mTooLong;
    std::unique_ptr<QTemporaryFile> mScratch;
    qint64 mScratchEnd = 0;
    bool mScratchFailed = false;
    std::vector<RunExtent> mRuns;
    std::vector<FetchedRange> mDiscarded;
};

// Collects the rows of one fetch: households, or individuals (`person`),
// whose fetch takes only those whose household exists.
void collectRows(const QString& sql, const ChosenNumbers& chosen, bool person, int kind,
                 const ReminderWindow& window, Collected& out)
{
    const bool reminders = reminderActivity();
    const QDate today = Now().date();
    const qint32 fixedReminder = qint32(QDate(2000, 1, 1).toJulianDay());
    dao::Statement rows(connectionOf(MainDatabase), sql, dao::SqlContext::Read);
    StatementRow row(rows);
    const int key = row.index(person ? u"PersonNumber" : u"RoofNumber");
    const int birth = row.index(person ? u"BirthDate" : u"Birthdate");
    const int anniversary = row.index(u"Anniversary");
    const QString kindName = person ? u"person"_s : u"roof"_s;
    QByteArrayView stored;
    while (rows.step()) {
        const qint64 number = row.number(key);
        if (!chosen.contains(number))
            continue;
        out.makeRoom();
        std::optional<std::pair<quint32, LeadingUnits>> name;
        const auto take = [&](int column, bool isAnniversary) {
            const StoredDate read = row.date(column, stored);
            const QDate& date = read.date;
            if (!date.isValid())
                return;
            if (reminders && !window.contains(DayOfYear(date)))
                return;
            if (!name)
                name = out.addName(FormatName(row, 2, kindName));
            DateRow pending;
            pending.nameStart = name->second;
            pending.number = number;
            pending.person = person;
            pending.anniversary = isAnniversary;
            pending.name = name->first;
            pending.date = qint32(date.toJulianDay());
            pending.plainDate = read.plain;
            pending.reminder = qint32(reminders ? nearestOccurrence(date, today).toJulianDay()
                                                : fixedReminder);
            pending.monthDay = quint16(read.monthDay);
            out.addRow(pending, pending.plainDate ? QByteArrayView() : stored);
        };
        if (kind != 1)
            take(birth, false);
        if (kind != 0)
            take(anniversary, true);
    }
}

// Writes the rows in the report's order, so that the table's own order is the
// report's and its readers need not sort it again.
void writeInReportOrder(Collected& collected)
{
    collected.checkNames();
    // All or none, so that running it again after a failure writes no row twice.
    dao::TransactionGuard all(OptionsDatabase);
    RowWriter write;
    collected.write(write);
    write.flush();
    all.commit();
}

} // namespace

std::size_t setDateRowsSortedInMemory(std::size_t rows)
{
    return std::exchange(partRows, std::max<std::size_t>(rows, 2));
}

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
            collectRows(sql, roofs, false, kind, window, rows);
        });
        roofs = {};

        const Collected::Mark beforeIndividuals = rows.mark();
        step(70, [&] {
            rows.truncate(beforeIndividuals);
            // Each individual's household is looked up by its number as the
            // individuals are read in their own order (a cross join keeps
            // them outermost); the engine makes itself an index of the
            // numbers when the book has none.
            QString sql = u"select p.RoofNumber, p.PersonNumber, p.BirthDate, p.Anniversary, "
                          u"p.FirstName, p.MiddleName, p.LastName, r.sortName, r.RoofName "
                          u"from Person p cross join Roof r on r.RoofNumber = p.RoofNumber "
                          u"where (p.BirthDate is not null or p.Anniversary is not null)"_s;
            const QString condition =
                fetchCondition(u"p.BirthDate"_s, u"p.Anniversary"_s, window);
            if (!condition.isEmpty())
                sql += u" and "_s + condition;
            collectRows(sql, people, true, kind, window, rows);
        });
        people = {};
        step(80, [&] { writeInReportOrder(rows); });
    });
}

} // namespace pendrel
