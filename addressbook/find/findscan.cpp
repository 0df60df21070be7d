/*
 * Runs a search over the Roof and Person tables and hands the matching lines to a callback piece
 * by piece. The tables are walked in ranges of rowids, each range read in a transaction of its own
 * that has ended before the callback gets its lines, so a slow receiver holds no transaction open.
 * SQL picks the rows through the findlike function, which is therefore registered first; the names
 * are then put together from the selected columns. A callback that answers false ends the whole
 * scan, the individuals included.
 */
#include "addressbook/find/findscan.h"

#include "addressbook/find/findpattern.h"
#include "addressbook/names/formatname.h"
#include "addressbook/records/row.h"
#include "platform/dao/statement.h"
#include "platform/dao/transactionguard.h"

#include <sqlite3.h>

#include <QHash>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// homeHandOver looks for the same seven dots to get the name back out of a line, so the two
// constants must change together.
inline constexpr char16_t kHomePersonMark[] = u".......";

// The columns the lines are made of: the sort form of FormatName and the
// Home edition's household and individual names read no others.
const QStringList& lineColumns()
{
    // A name routine that starts to read another column needs it added here, or StatementRow will
    // report that column as lacking.
    static const QStringList columns{u"RoofName"_s,   u"sortName"_s, u"FirstName"_s,
                                     u"MiddleName"_s, u"LastName"_s, u"Company"_s};
    return columns;
}

// Those of the line columns that the table has, as it names them: a column
// it lacks adds nothing to a line.
QStringList presentLineColumns(dao::Database& db, const QString& table)
{
    // With "limit 0" the statement yields no rows and serves only to tell the column names. The
    // table name goes into the SQL as it stands, so it must be a plain identifier.
    const dao::Statement query(*db.connection(), u"select * from "_s + table + u" limit 0"_s,
                               dao::SqlContext::Read);
    QStringList present;
    for (const QString& wanted : lineColumns()) {
        for (int i = 0; i < query.columnCount(); ++i) {
            if (query.columnName(i).compare(wanted, Qt::CaseInsensitive) == 0) {
                present.append(query.columnName(i));
                break;
            }
        }
    }
    return present;
}

QString selectList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(u"[%1]"_s.arg(column));
    return quoted.join(u", "_s);
}

// The current row of a statement as the name routines read it: the columns
// from `first` on, named `names`; any other column is one the row lacks.
class StatementRow : public Row
{
public:
    // Keeps references to the statement and the names, so both must outlive the row. The names
    // must be in the order in which the statement selects them, starting at column `first`.
    StatementRow(const dao::Statement& query, int first, const QStringList& names)
        : mQuery(query), mFirst(first), mNames(names)
    {
    }

    std::optional<QVariant> column(QStringView name) const override
    {
        for (qsizetype i = 0; i < mNames.size(); ++i) {
            if (mNames[i].size() == name.size()
                && QStringView(mNames[i]).compare(name, Qt::CaseInsensitive) == 0) {
                // Read from the statement at each call, so one StatementRow follows every step of
                // the query. A Null column gives an empty QVariant, whereas a column that was not
                // selected gives nullopt below.
                const QByteArrayView text = mQuery.utf8(mFirst + int(i));
                return text.isNull() ? QVariant() : QVariant(QString::fromUtf8(text));
            }
        }
        return std::nullopt;
    }

private:
    const dao::Statement& mQuery;
    int mFirst;
    const QStringList& mNames;
};

QString householdLine(FindEdition edition, const Row& roof)
{
    return edition == FindEdition::Office ? FormatName(roof, 1, u"roof"_s)
                                          : homeHouseholdLabel(roof);
}

QString personLine(FindEdition edition, const Row& person)
{
    return edition == FindEdition::Office ? FormatName(person, 1, u"person"_s)
                                          : homePersonName(person);
}

// Walks a table in chunks of rowids, each read by `read(first, last)` inside
// its own read transaction, whose lines go to `piece` once it has ended.
// Rowids without a row are stepped over, however far apart the rows lie.
template <class Read>
void forEachChunk(dao::Database& db, const QString& table, int chunkRows, const FindPiece& piece,
                  Read&& read)
{
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    const QString nextSql =
        u"select rowid from "_s + table + u" where rowid > ? order by rowid limit 1"_s;
    // Each round looks for the first rowid above this one. With rows 1 to 3 and 5000 and chunks of
    // 1000, the ranges are 1 to 1000 and then 5000 to 5999. chunkRows counts rowids, not rows, and
    // must be at least 1 for the walk to move on.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        QList<FindRow> lines;
        qint64 last = 0;
        {
            dao::TransactionGuard transaction(db);
            qint64 first = 0;
            {
                dao::Statement next(*db.connection(), nextSql, dao::SqlContext::Read,
                                    {dao::Value(after)});
                // No row is left, so the walk ends without another call to `piece`; an empty table
                // never calls it.
                if (!next.step())
                    return;
                first = sqlite3_column_int64(next.handle(), 0);
            }
            // The test is made by subtraction because first + chunkRows - 1 could overflow near
            // the largest rowid; there the range is cut off at kLast.
            last = first > kLast - (chunkRows - 1) ? kLast : first + (chunkRows - 1);
            read(first, last, lines);
            transaction.commit();
        }
        // A range without matches still passes an empty list, which gives the receiver a chance to
        // stop. After kLast no higher rowid can exist.
        if (!piece(std::move(lines)) || last == kLast)
            return;
        after = last;
    }
}

void scanHouseholds(dao::Database& db, FindEdition edition, const FindRequest& request,
                    const QString& text, const FindPiece& piece, int chunkRows)
{
    const QStringList columns = presentLineColumns(db, u"Roof"_s);
    const SearchStatement condition = searchCondition(
        searchTerms(edition, FindLevel::Households, request.ticked, text));
    // The brackets keep an "or" inside the condition from reaching past the rowid range, as "and"
    // binds tighter.
    const QString sql = u"select RoofNumber, "_s + selectList(columns)
                        + u" from Roof where rowid between ? and ? and ("_s + condition.sql
                        + u")"_s;
    forEachChunk(db, u"Roof"_s, chunkRows, piece,
                 [&](qint64 first, qint64 last, QList<FindRow>& lines) {
                     // The values are bound by position: the two bounds first, then those of the
                     // condition, as their question marks stand in the SQL.
                     dao::Statement query(*db.connection(), sql, dao::SqlContext::Read,
                                          QList<dao::Value>{first, last} + condition.params);
                     // Column 0 is RoofNumber, so the name columns begin at 1.
                     const StatementRow row(query, 1, columns);
                     while (query.step())
                         lines.append({householdLine(edition, row),
                                       qint32(sqlite3_column_int64(query.handle(), 0))});
                 });
}

// Works in two passes per range: first the matching people, then one lookup for each different
// household among them. In Home, key 12 with household "Smith" and name "Ann" gives
// "Smith.......Ann" and -12; in Office it gives "Smith ... Ann" and 12.
void scanIndividuals(dao::Database& db, FindEdition edition, const FindRequest& request,
                     const QString& text, const FindPiece& piece, int chunkRows)
{
    const QStringList columns = presentLineColumns(db, u"Person"_s);
    const QStringList roofColumns = presentLineColumns(db, u"Roof"_s);
    const SearchStatement condition = searchCondition(
        searchTerms(edition, FindLevel::Individuals, request.ticked, text));
    const QString sql = u"select RoofNumber, "_s + selectList(columns)
                        + u" from Person where rowid between ? and ? and ("_s + condition.sql
                        + u")"_s;
    // A key's household is its first row, as the table holds them.
    const QString roofSql = u"select "_s + selectList(roofColumns)
                            + u" from Roof where RoofNumber = ? order by rowid limit 1"_s;
    forEachChunk(db, u"Person"_s, chunkRows, piece,
                 [&](qint64 first, qint64 last, QList<FindRow>& lines) {
                     // The individuals found: their household's key (none for
                     // Null) and name.
                     QList<std::pair<std::optional<qint64>, QString>> people;
                     {
                         dao::Statement query(*db.connection(), sql, dao::SqlContext::Read,
                                              QList<dao::Value>{first, last} + condition.params);
                         const StatementRow row(query, 1, columns);
                         while (query.step()) {
                             std::optional<qint64> key;
                             // SQLite reads a Null integer as 0, so without this test such a
                             // person would be looked up under household 0.
                             if (sqlite3_column_type(query.handle(), 0) != SQLITE_NULL)
                                 key = sqlite3_column_int64(query.handle(), 0);
                             people.append({key, personLine(edition, row)});
                         }
                     }
                     // Their households' lines, read in the same transaction;
                     // none for a key without a household.
                     QHash<qint64, std::optional<QString>> households;
                     for (const auto& [key, name] : people) {
                         if (!key || households.contains(*key))
                             continue;
                         dao::Statement roof(*db.connection(), roofSql, dao::SqlContext::Read,
                                             {dao::Value(*key)});
                         const StatementRow row(roof, 0, roofColumns);
                         std::optional<QString> household;
                         if (roof.step())
                             household = householdLine(edition, row);
                         // A key without a household is stored too, as an empty optional, so it is
                         // not looked up again for the next person in this range.
                         households.insert(*key, household);
                     }
                     for (const auto& [key, name] : people) {
                         FindRow line;
                         if (key) {
                             if (const std::optional<QString>& household = households.value(*key)) {
                                 if (edition == FindEdition::Office) {
                                     line.text = *household + u" ... "_s;
                                     line.itemData = qint32(*key);
                                 } else {
                                     line.text = *household + QString::fromUtf16(kHomePersonMark);
                                     line.itemData = -qint32(*key);
                                 }
                             }
                         }
                         // A person whose key is Null or has no household is listed by name alone,
                         // with item data 0.
                         line.text += name;
                         lines.append(line);
                     }
                 });
}

} // namespace

void scanFindRows(dao::Database& db, FindEdition edition, const FindRequest& request,
                  const FindPiece& piece, int chunkRows)
{
    registerFindFunction(db.connection()->handle());
    const QString text = preparedSearchText(request.text);
    bool going = true;
    // Notes the receiver's last answer, because the household scan returns nothing that tells
    // whether it was stopped or ran to its end.
    const FindPiece counted = [&](QList<FindRow>&& lines) {
        going = piece(std::move(lines));
        return going;
    };
    if (request.households)
        scanHouseholds(db, edition, request, text, counted, chunkRows);
    if (going && request.individuals)
        scanIndividuals(db, edition, request, text, counted, chunkRows);
}

} // namespace pendrel
