#include "labels/labeltexts/addressentries.h"

#include "addressbook/office/officelisting.h"
#include "addressbook/records/linetext.h"
#include "addressbook/types/typestore.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The Roof column whose value leads an entry under a sort choice; empty for
// "Name".
QString sortColumn(const QString& choice)
{
    const QString key = choice.toLower();
    if (key == u"address")
        return u"Address1"_s;
    if (key == u"job title")
        return u"JobTitle"_s;
    if (key == u"name")
        return {};
    return key;
}

// The RoofNumbers of the households that carry one of the types, in
// ascending order, each once: some link of theirs leads to one of the
// types, or, for type 0, none leads to a stored type other than 0. They are
// read from the links' index in one pass, and the households are then read
// in one pass of their own: a look-up of each household's links costs a
// large address book more than both passes together.
std::vector<qint64> householdsOfTypes(dao::Database& db, const QList<int32_t>& types,
                                      qsizetype households)
{
    QStringList typeNumbers;
    for (int32_t type : types)
        typeNumbers.append(QString::number(type));
    QString test = u"RoofTypeAssignment.RoofType in ("_s + typeNumbers.join(u", "_s) + u")"_s;
    if (types.contains(0))
        test += u" or "_s + noTypesCondition(u"RoofTypeAssignment.RoofNumber"_s);
    dao::Statement links(*db.connection(),
                         u"select RoofTypeAssignment.RoofNumber from RoofTypeAssignment"
                         u" where RoofTypeAssignment.RoofNumber is not null and ("_s
                             + test + u") order by RoofTypeAssignment.RoofNumber"_s,
                         dao::SqlContext::Read);
    std::vector<qint64> numbers;
    numbers.reserve(size_t(households));
    while (links.step()) {
        const qint64 number = sqlite3_column_int64(links.handle(), 0);
        if (numbers.empty() || numbers.back() != number)
            numbers.push_back(number);
    }
    return numbers;
}

// Whether a household is among those of the types. RoofNumbers are mostly
// dense, and the households come in any order (a Home listing reads them
// along the sort names), so the numbers are looked up in one bit each over
// their range; numbers spread far apart are searched for instead.
class HouseholdFilter
{
public:
    explicit HouseholdFilter(std::vector<qint64> households) : mHouseholds(std::move(households))
    {
        if (mHouseholds.empty())
            return;
        mFirst = mHouseholds.front();
        const qint64 range = mHouseholds.back() - mFirst + 1;
        if (range > 64 * qint64(mHouseholds.size()) + 4096)
            return;
        mBits.assign(size_t(range), false);
        for (qint64 number : mHouseholds)
            mBits[size_t(number - mFirst)] = true;
        mHouseholds.clear();
    }

    bool contains(qint64 number) const
    {
        if (!mBits.empty())
            return number >= mFirst && number - mFirst < qint64(mBits.size())
                   && mBits[size_t(number - mFirst)];
        return std::binary_search(mHouseholds.begin(), mHouseholds.end(), number);
    }

private:
    std::vector<qint64> mHouseholds;   // ascending, when spread far apart
    std::vector<bool> mBits;           // else one for each number from mFirst on
    qint64 mFirst = 0;
};

// The columns every query gives, in this order: the entry's number, its
// household's RoofNumber, the name's first, middle and last name, the
// household's company, RoofName and sortName, and the sort key's value.
// A column that the edition's name form does not read is Null.
enum Column { Number, Household, First, Middle, Last, Company, RoofName, SortName, Key };

QString keyColumn(const QString& key)
{
    return key.isEmpty() ? u"null"_s : u"Roof."_s + key;
}

QString householdQuery(const QString& key, bool office)
{
    const QString names = office ? u"Roof.FirstName, Roof.MiddleName, Roof.LastName, Roof.Company,"
                                   u" null, null"_s
                                 : u"null, null, null, null, Roof.RoofName, Roof.sortName"_s;
    return u"select Roof.RoofNumber, Roof.RoofNumber, "_s + names + u", "_s + keyColumn(key)
           + u" from Roof"_s;
}

QString individualQuery(const QString& key, bool office)
{
    const QString names = office ? u"Person.FirstName, Person.MiddleName, Person.LastName, null,"
                                   u" null, null"_s
                                 : u"Person.FirstName, null, Person.LastName, null, Roof.RoofName,"
                                   u" Roof.sortName"_s;
    return u"select Person.PersonNumber, Roof.RoofNumber, "_s + names + u", "_s + keyColumn(key)
           + u" from Roof inner join Person on Roof.RoofNumber = Person.RoofNumber"_s;
}

// An entry's line: the key's value and "..." before the name when there is
// a key, then `room` units for the name.
class EntryText : public LineText
{
public:
    EntryText(QByteArrayView key, bool hasKey, qsizetype room)
        : LineText(key.size() + 3 + room)
    {
        if (hasKey)
            *this << key << u"...";
        beginName();
    }
};

// The entry of one row of a query: the key's value and "..." when there is
// a key, then the name as FormatName makes it for the edition and kind. Only
// the columns that the name form reads are looked at.
QString entryText(const dao::Statement& row, bool hasKey, bool office, bool household)
{
    const QByteArrayView key = hasKey ? row.utf8(Key) : QByteArrayView();
    if (office) {
        // "Last, First Middle", each part with its separator when one went
        // before it; a household with no more than spaces there shows its
        // company.
        const QByteArrayView first = row.utf8(First);
        const QByteArrayView middle = row.utf8(Middle);
        const QByteArrayView last = row.utf8(Last);
        EntryText text(key, hasKey, last.size() + first.size() + middle.size() + 3);
        text.addPart(last, {});
        text.addPart(first, u", ");
        text.addPart(middle, u" ");
        if (!household || !text.nameIsBlank())
            return text.take();
        const QByteArrayView company = row.utf8(Company);
        EntryText byCompany(key, hasKey, company.size());
        byCompany << company;
        return byCompany.take();
    }
    if (household) {
        // The RoofName, after its sortName and "..." when the two differ.
        const QByteArrayView roofName = row.utf8(RoofName);
        const QByteArrayView sortName = row.utf8(SortName);
        const bool same = sameText(roofName, sortName);
        EntryText text(key, hasKey, (same ? 0 : sortName.size() + 3) + roofName.size());
        if (!same) {
            text << sortName << u"...";
        }
        text << roofName;
        return text.take();
    }
    // "Last, First"; without a last name, the household's sortName in its
    // place, or the first name alone when the household is not sorted
    // under another name than its own.
    const QByteArrayView first = row.utf8(First);
    QByteArrayView last = row.utf8(Last);
    if (onlySpaces(last)) {
        const QByteArrayView roofName = row.utf8(RoofName);
        last = row.utf8(SortName);
        if (sameText(roofName, last)) {
            EntryText text(key, hasKey, first.size());
            text << first;
            return text.take();
        }
    }
    EntryText text(key, hasKey, last.size() + 2 + first.size());
    text << last << u", " << first;
    return text.take();
}

// Appends an entry for each row of the query whose household is among
// those of the types.
void readEntries(dao::Database& db, const QString& sql, bool hasKey, bool office, bool household,
                 const HouseholdFilter& types, QList<ListingEntry>& entries)
{
    dao::Statement rows(*db.connection(), sql, dao::SqlContext::Read);
    sqlite3_stmt* const row = rows.handle();
    while (rows.step()) {
        if (sqlite3_column_type(row, Household) == SQLITE_NULL
            || !types.contains(sqlite3_column_int64(row, Household)))
            continue;
        // A missing number reads as 0.
        const auto number = int32_t(sqlite3_column_int64(row, Number));
        entries.append({entryText(rows, hasKey, office, household), household ? number : -number});
    }
}

// The number of households, room for an entry each.
qsizetype householdCount(dao::Database& db)
{
    dao::Statement count(*db.connection(), u"select count(*) from Roof"_s, dao::SqlContext::Read);
    return count.step() ? qsizetype(count.value(0).toLongLong()) : 0;
}

} // namespace

void AddressEntrySource::read(dao::Database& db, const AddressListRequest& request,
                              QList<ListingEntry>& entries)
{
    if (!db.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    const std::pair<qint64, qint64> marks = ListingSource::changeMarks(db);
    const std::shared_ptr<const void> connection = db.connection();
    if (request == mRequest && marks == mMarks && mConnection.lock() == connection) {
        entries = mEntries;
        return;
    }
    mEntries.clear();
    mConnection.reset();
    entries.clear();
    const qsizetype households = householdCount(db);
    entries.reserve(households);
    const QString key = sortColumn(request.sortChoice);
    const HouseholdFilter types(householdsOfTypes(db, request.types, households));
    readEntries(db, householdQuery(key, request.office), !key.isEmpty(), request.office, true,
                types, entries);
    if (request.individuals)
        readEntries(db, individualQuery(key, request.office), !key.isEmpty(), request.office,
                    false, types, entries);
    sortListing(entries);
    mRequest = request;
    mEntries = entries;
    mMarks = marks;
    mConnection = connection;
}

} // namespace pendrel
