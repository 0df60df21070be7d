#include "reports/selection/reportselection.h"

#include "addressbook/common/readbeside.h"
#include "addressbook/home/homelistingsource.h"
#include "addressbook/home/homerecords.h"
#include "addressbook/office/officelisting.h"
#include "addressbook/records/linetext.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/statement.h"
#include "platform/dao/transactionguard.h"

#include <QStringList>

#include <sqlite3.h>


using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The columns both queries give, in this order: the entry's number, the
// name's first, middle and last name, the household's company (Null for an
// individual), and the household's RoofName and sortName.
enum Column { Number, First, Middle, Last, Company, RoofName, SortName };

// The line of one row as FormatName gives it for the edition's form, looking
// only at the columns that form reads.
QString entryText(const dao::Statement& row, bool office, bool household)
{
    const QByteArrayView first = row.utf8(First);
    if (office) {
        // "Last, First Middle"; a household with no more than spaces there
        // shows its company.
        const QByteArrayView middle = row.utf8(Middle);
        const QByteArrayView last = row.utf8(Last);
        LineText text(last.size() + first.size() + middle.size() + 3);
        text.addPart(last, {});
        text.addPart(first, u", ");
        text.addPart(middle, u" ");
        if (!household || !text.nameIsBlank())
            return text.take();
        const QByteArrayView company = row.utf8(Company);
        return (LineText(company.size()) << company).take();
    }
    const QByteArrayView roofName = row.utf8(RoofName);
    const QByteArrayView sortName = row.utf8(SortName);
    if (household) {
        // The RoofName, after its sortName and "..." when the two differ.
        if (sameText(roofName, sortName))
            return (LineText(roofName.size()) << roofName).take();
        return (LineText(sortName.size() + 3 + roofName.size()) << sortName << u"..." << roofName)
            .take();
    }
    // "Last...First Last"; without a last name the household's sortName
    // stands in for it, or the first name alone when the household is not
    // sorted under another name than its own.
    QByteArrayView last = row.utf8(Last);
    if (onlySpaces(last)) {
        if (sameText(roofName, sortName))
            return (LineText(first.size()) << first).take();
        last = sortName;
    }
    return (LineText(2 * last.size() + 4 + first.size()) << last << u"..." << first << u" " << last)
        .take();
}

// Appends an entry for each row of a query, its number made negative for
// an individual. The query gives `key` after the columns of Column and goes
// on with `from` (a where clause when `filtered`); on a shared file it is
// read in chunks by that key.
void readEntries(dao::Database& db, const QString& columns, const QString& key,
                 const QString& from, bool filtered, bool office, bool household,
                 QList<ListingEntry>& entries)
{
    visitInChunks(db, u"select "_s + columns + u", "_s + key + from, filtered, key, SortName + 1,
                  {}, [&](const dao::Statement& rows) {
                      // A missing number reads as 0.
                      const auto number = int32_t(sqlite3_column_int64(rows.handle(), Number));
                      entries.append(
                          {entryText(rows, office, household), household ? number : -number});
                  });
}

// The columns of the queries, in the order of Column; a column that the
// edition's name form does not read is Null.
QString householdColumns(bool office)
{
    return office ? u"Roof.RoofNumber, Roof.FirstName, Roof.MiddleName, Roof.LastName, "
                    "Roof.Company, null, null"_s
                  : u"Roof.RoofNumber, null, null, null, null, Roof.RoofName, Roof.sortName"_s;
}

QString individualColumns(bool office)
{
    return office ? u"Person.PersonNumber, Person.FirstName, Person.MiddleName, Person.LastName, "
                    "null, null, null"_s
                  : u"Person.PersonNumber, Person.FirstName, null, Person.LastName, null, "
                    "Roof.RoofName, Roof.sortName"_s;
}

// The test of a household carrying one of the stored types numbered (none
// for an empty list) or, with noType, no link to a stored type.
QString typeTests(const QStringList& numbers, bool noType)
{
    QStringList tests;
    if (!numbers.isEmpty())
        tests.append(u"Roof.RoofNumber in (select chosen.RoofNumber from RoofTypeAssignment as "
                     "chosen inner join RoofType as stored on stored.RoofTypeNumber = "
                     "chosen.RoofType where chosen.RoofType in ("_s
                     + numbers.join(u", "_s) + u"))"_s);
    if (noType)
        tests.append(u"Roof.RoofNumber is null or Roof.RoofNumber not in (select typed.RoofNumber "
                     "from RoofTypeAssignment as typed inner join RoofType as stored on "
                     "stored.RoofTypeNumber = typed.RoofType where typed.RoofType <> 0 and "
                     "typed.RoofNumber is not null)"_s);
    return u"("_s + tests.join(u" or "_s) + u")"_s;
}

// Whether the types numbered are every type stored now (a type stored since
// the list was made is not among them).
bool everyStoredType(const QStringList& numbers)
{
    QString sql = u"select count(*) from RoofType where RoofTypeNumber <> 0"_s;
    if (!numbers.isEmpty())
        sql += u" and RoofTypeNumber not in ("_s + numbers.join(u", "_s) + u")"_s;
    dao::Statement others(*MainDatabase.connection(), sql, dao::SqlContext::Read);
    return others.step() && others.value(0).toLongLong() == 0;
}

} // namespace

QList<ListingEntry> selectionEntries(const QList<int32_t>& types, bool individuals)
{
    QList<ListingEntry> entries;
    if (types.isEmpty())
        return entries;
    if (!MainDatabase.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    const bool office = IsThisOfficeEdition();
    // A household is chosen by a link to a ticked type that is still stored;
    // "No Types Assigned" (0) chooses those without a link to a stored type,
    // links left to a type deleted meanwhile included. Each test reads the
    // links once, not once for every household.
    QStringList numbers;
    for (int32_t type : types)
        if (type != 0)
            numbers.append(QString::number(type));
    // Every stored type ticked and "No Types Assigned" too (as the dialog
    // opens) chooses every household: the tests would only cost two
    // look-ups a row.
    const bool everyHousehold = types.contains(0) && everyStoredType(numbers);
    // Those are the lines of the address book's listing of every household
    // by name: when the listing at hand is current, it serves as it is.
    if (everyHousehold && !individuals) {
        if (office && officeListingSource().isCurrent(MainDatabase, AllAddressTypes))
            return officeListingSource().entries(MainDatabase, AllAddressTypes, u"Name"_s);
        if (!office && homeListingSource().isCurrent(HomeAllTypes))
            return homeListingSource().entries(HomeAllTypes);
    }
    const QString chosen =
        everyHousehold ? QString() : u" where "_s + typeTests(numbers, types.contains(0));
    // Read and sorted beside the event loop, on a connection of its own.
    return readBeside(MainDatabase, [&](dao::Database& db) {
        entries.reserve(roomForRows(db, u"Roof"_s)
                        + (individuals ? roomForRows(db, u"Person"_s) : 0));
        // A Home household's line is made of columns that the listing's
        // index holds, so the database may read them along it, in nearly
        // the order of the lines, which then sort at little cost.
        readEntries(db, householdColumns(office), u"Roof.rowid"_s, u" from Roof"_s + chosen,
                    !chosen.isEmpty(), office, true, entries);
        if (individuals)
            readEntries(db, individualColumns(office), u"Person.rowid"_s,
                        u" from Person inner join Roof on Person.RoofNumber = Roof.RoofNumber"_s
                            + chosen,
                        !chosen.isEmpty(), office, false, entries);
        // As the address book sorts its listing: equal texts by number, so
        // individuals (their numbers negative) before households.
        sortListing(entries);
        return std::move(entries);
    });
}

QString selectionCountText(int count)
{
    if (count == 1)
        return u"1 Name Selected"_s;
    return QString::number(count) + u" Names Selected"_s;
}

int reportTitleOption(const QString& code)
{
    static const QString codes = u"APDCBR"_s;
    if (code.size() != 1)
        return 0;
    const qsizetype at = codes.indexOf(code.at(0));
    return at < 0 ? 0 : int(5 + at);
}

bool selectsIndividuals(const QString& code)
{
    return code == u"B" || code == u"R";
}

void storeSelections(const QList<int32_t>& tickedTags, bool individuals)
{
    dao::TransactionGuard transaction(OptionsDatabase);
    OptionsDatabase.execute(u"delete from roofselections"_s);
    if (individuals)
        OptionsDatabase.execute(u"delete from personselections"_s);
    for (int32_t tag : tickedTags) {
        if (tag < 0)
            OptionsDatabase.execute(u"insert into personselections (PersonNumber) values (?)"_s,
                                    {dao::Value(-tag)});
        else
            OptionsDatabase.execute(u"insert into roofselections (RoofNumber) values (?)"_s,
                                    {dao::Value(tag)});
    }
    transaction.commit();
}

} // namespace pendrel
