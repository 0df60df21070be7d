/*
 * Reads and writes the households, their type links and their individuals in the main database,
 * and turns stored values into the texts the window shows. A save trims the typed texts, stores
 * blanks as Null and writes a household with its links in one transaction. A read reverses this,
 * so that what it shows can be saved again unchanged. The listing functions share one set of query
 * pieces, whose columns, parameters and filter cases must stay in step. Key 0 stands for a
 * household not yet stored, and filter 0 for households without types.
 */
#include "addressbook/home/homerecords.h"

#include "addressbook/common/readbeside.h"
#include "addressbook/records/decodeinto.h"
#include "addressbook/types/typestore.h"
#include "data/keys/newkeys.h"
#include "foundation/dates/dates.h"
#include "foundation/options/databases.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "platform/dao/transactionguard.h"
#include "platform/runtime/clock.h"

#include <QLocale>

#include <sqlite3.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

QString textOf(const dao::Recordset& rs, const QString& name)
{
    return rs.field(name).toStringOrEmpty();
}

// A typed text as a column takes it: trimmed, Null when nothing is left
// (columns may refuse the empty text).
dao::Value trimmedValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? dao::Value() : dao::Value(trimmed);
}

// A typed date as the column takes it: the date, or Null for blank text.
dao::Value dateValue(const QString& text)
{
    const QVariant made = MakeDate(text);
    // Text that MakeDate rejects ends up as Null just like blank text, so a caller that wants to
    // refuse it has to test with isInvalidDate before storing.
    if (made.isNull() || !made.isValid() || isInvalidDate(made))
        return {};
    return dao::Value(made.toDateTime());
}

void writeHouseholdColumns(dao::Recordset& rs, const HouseholdInput& in)
{
    // The recordset must already be in addNew or edit, and the caller still has to call update.
    const QString name = in.name.trimmed();
    rs.setField(u"RoofName"_s, trimmedValue(name));
    rs.setField(u"Address1"_s, trimmedValue(in.address1));
    rs.setField(u"Address2"_s, trimmedValue(in.address2));
    rs.setField(u"City"_s, trimmedValue(in.city));
    rs.setField(u"State"_s, trimmedValue(in.state));
    rs.setField(u"Zip"_s, trimmedValue(in.zip));
    rs.setField(u"Country"_s, trimmedValue(in.country));
    rs.setField(u"Phone"_s, trimmedValue(in.phone));
    rs.setField(u"Cell"_s, trimmedValue(in.cell));
    rs.setField(u"Fax"_s, trimmedValue(in.fax));
    rs.setField(u"Email"_s, trimmedValue(in.email));
    rs.setField(u"Anniversary"_s, dateValue(in.anniversary));
    rs.setField(u"Notes"_s, trimmedValue(in.notes));
    const QString sortName = in.sortName.trimmed();
    // A blank sort name is stored as a copy of the name. That equality is what homeListingLineText
    // and shownSortName take as "no sort name of its own": "Smith" with a blank box is stored as
    // "Smith" twice, listed once and shown with the box blank again.
    rs.setField(u"sortName"_s, trimmedValue(sortName.isEmpty() ? name : sortName));
}

void writePersonColumns(dao::Recordset& rs, const PersonInput& in)
{
    rs.setField(u"FirstName"_s, trimmedValue(in.firstName));
    rs.setField(u"LastName"_s, trimmedValue(in.lastName));
    rs.setField(u"work"_s, trimmedValue(in.work));
    rs.setField(u"WorkPhone"_s, trimmedValue(in.workPhone));
    const dao::Value birth = dateValue(in.birthDate);
    rs.setField(u"BirthDate"_s, birth);
    // Month and day are derived from the date here, so they can't drift from BirthDate as long as
    // people are saved this way. August 19 gives 8 and 19; no birth date gives 0 and 0.
    const QDate day = birth.isNull() ? QDate() : birth.toDateTime().date();
    rs.setField(u"BirthMonthNumber"_s, dao::Value(day.isValid() ? day.month() : 0));
    rs.setField(u"BirthDayNumber"_s, dao::Value(day.isValid() ? day.day() : 0));
    rs.setField(u"Email"_s, trimmedValue(in.email));
    rs.setField(u"Notes"_s, trimmedValue(in.notes));
}

// Adds the household row under a key or changes the row that has it.
void putHousehold(int32_t key, const HouseholdInput& input)
{
    dao::Recordset rs = MainDatabase.openRecordset(
        u"Select * from Roof where RoofNumber = ?"_s, dao::RecordsetType::Dynaset, {key});
    // A key without a row is added under that same key, which serves both new households and a
    // save whose row has gone in the meantime.
    if (rs.eof()) {
        rs.addNew();
        rs.setField(u"RoofNumber"_s, dao::Value(key));
    } else {
        rs.edit();
    }
    writeHouseholdColumns(rs, input);
    rs.update();
    rs.close();
}

} // namespace

// Sort name "Smith" with household name "The Smiths" gives "Smith...The Smiths"; equal names give
// the name once. A Null on either side takes the long form, so two Nulls give just "...".
// homeListingEntry has to follow the same rule.
QString homeListingLineText(const dao::Value& sortName, const dao::Value& roofName)
{
    if (!sortName.isNull() && !roofName.isNull() && sortName.toString() == roofName.toString())
        return roofName.toString();
    return sortName.toStringOrEmpty() + u"..."_s + roofName.toStringOrEmpty();
}

namespace {

// What the listing's query reads from under the filter, after its columns.
QString homeListingFrom(int32_t filter)
{
    // Only a real type puts a "?" in the text, and homeListingParams must supply a value in
    // exactly that case. All forms except HomeAllTypes already end in a where clause, which
    // decides how callers may add a further condition.
    if (filter == HomeAllTypes)
        return u" from Roof"_s;
    if (filter == 0)
        return u" from Roof where "_s + noTypesCondition(u"Roof.RoofNumber"_s);
    return u" from Roof "
           "inner join RoofTypeAssignment on Roof.RoofNumber = RoofTypeAssignment.RoofNumber "
           "where RoofTypeAssignment.RoofType = ?"_s;
}

// homeListingEntry reads these columns by position (0, 1, 2), so a new column belongs after them.
const QString kHomeListingColumns = u"Select Roof.RoofNumber, Roof.RoofName, Roof.sortName"_s;

} // namespace

QString homeListingQuery(int32_t filter)
{
    return kHomeListingColumns + homeListingFrom(filter);
}

namespace {

// The parameters of the listing's query under the filter.
QList<dao::Value> homeListingParams(int32_t filter)
{
    QList<dao::Value> params;
    if (filter != HomeAllTypes && filter != 0)
        params.append(filter);
    return params;
}

// The line of a row of the listing's query, made as homeListingLineText
// makes it but from the stored text, decoded straight into its one
// allocation: the listing is the largest read of the window.
ListingEntry homeListingEntry(const dao::Statement& row)
{
    const QByteArrayView roofName = row.utf8(1);
    const QByteArrayView sortName = row.utf8(2);
    QString line;
    // Comparing the stored bytes settles the common short form before anything is decoded.
    if (!roofName.isNull() && !sortName.isNull() && roofName == sortName) {
        line = QString::fromUtf8(roofName);
    } else {
        // UTF-8 needs at least as many bytes as the text has QChars, so the byte counts plus three
        // dots are always room enough. Sort name "Zoë" (4 bytes) and name "Ray" (3 bytes) reserve
        // 10 and use 9; the truncate below cuts off the unused end.
        line.resize(sortName.size() + 3 + roofName.size());
        QChar* out = decodeInto(line.data(), sortName);
        out = std::fill_n(out, 3, QChar(u'.'));
        out = decodeInto(out, roofName);
        line.truncate(out - line.constData());
    }
    // A missing number reads as 0.
    return {std::move(line), int32_t(sqlite3_column_int64(row.handle(), 0))};
}

dao::Connection& openMainConnection()
{
    // Checked first because the connection is dereferenced below; a closed database raises a DAO
    // error instead.
    if (!MainDatabase.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    return *MainDatabase.connection();
}

} // namespace

QList<ListingEntry> readHomeListing(int32_t filter)
{
    // Called only for its check: the returned connection isn't needed, but a closed database
    // should raise here, before the read starts.
    openMainConnection();
    return readHomeListing(MainDatabase, filter);
}

// The lines are not sorted here; HomeListingSource::entries sorts them after the read.
QList<ListingEntry> readHomeListing(dao::Database& db, int32_t filter)
{
    QList<ListingEntry> entries;
    entries.reserve(roomForRows(db, u"Roof"_s));
    // In chunks, by the rows' order in the table or, under a type, in the
    // type's index of links.
    const QString key = filter == HomeAllTypes || filter == 0 ? u"Roof.rowid"_s
                                                              : u"RoofTypeAssignment.rowid"_s;
    // The paging key is selected last, as column 3, so the positions homeListingEntry relies on
    // don't move.
    visitInChunks(db, kHomeListingColumns + u", "_s + key + homeListingFrom(filter),
                  filter != HomeAllTypes, key, 3, homeListingParams(filter),
                  [&](const dao::Statement& row) { entries.append(homeListingEntry(row)); });
    return entries;
}

QList<ListingEntry> readHomeListingOf(int32_t filter, const QList<int32_t>& roofNumbers)
{
    dao::Connection& connection = openMainConnection();
    // The query for all types has no where clause yet, while the others do, hence the choice of
    // joining word.
    const QString query = homeListingQuery(filter)
                          + (filter == HomeAllTypes ? u" where "_s : u" and "_s)
                          + u"Roof.RoofNumber = ?"_s;
    QList<ListingEntry> entries;
    // Lines come in the order of the given numbers. A household that is gone or not under the
    // filter gives no line, which tells the caller that it doesn't belong in the listing; a number
    // given twice gives its line twice.
    for (const int32_t key : roofNumbers) {
        QList<dao::Value> params = homeListingParams(filter);
        params.append(key);
        dao::Statement rows(connection, query, dao::SqlContext::Read, params);
        while (rows.step())
            entries.append(homeListingEntry(rows));
    }
    return entries;
}

bool homeListingNeedsNaming(int32_t filter)
{
    return homeListingNeedsNaming(MainDatabase, filter);
}

bool homeListingNeedsNaming(dao::Database& db, int32_t filter)
{
    QString sql = u"Select Roof.RoofNumber from Roof "_s;
    QList<dao::Value> params;
    // Each branch must leave the text ending in "where" or "and", because the blank-name condition
    // is appended to all three.
    if (filter == 0) {
        sql += u"where "_s + noTypesCondition(u"Roof.RoofNumber"_s) + u" and "_s;
    } else if (filter != HomeAllTypes) {
        sql += u"inner join RoofTypeAssignment on Roof.RoofNumber = RoofTypeAssignment.RoofNumber "
               "where RoofTypeAssignment.RoofType = ? and "_s;
        params.append(filter);
    } else {
        sql += u"where "_s;
    }
    // True for a row only when all three columns are Null or blank. One such row answers the
    // question, so the search stops there.
    sql += u"trim(coalesce(Roof.FirstName, '')) = '' and trim(coalesce(Roof.LastName, '')) = '' "
           "and trim(coalesce(Roof.COMPANY, '')) = '' limit 1"_s;
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, params);
    const bool found = !rs.eof();
    rs.close();
    return found;
}

QString personLineText(const dao::Value& firstName, const dao::Value& lastName)
{
    // Trimming the joined text drops the separating space when one of the names is missing: Null
    // and "Lee" give "Lee".
    return (firstName.toStringOrEmpty() + u' ' + lastName.toStringOrEmpty()).trimmed();
}

QList<std::pair<QString, int32_t>> readPersonLines(int32_t roofNumber)
{
    // Without the explicit order, SQLite promises none, and the lines could change places between
    // reads.
    dao::Recordset rs = MainDatabase.openRecordset(
        u"Select PersonNumber, FirstName, LastName from Person where RoofNumber = ? "
        "order by rowid"_s,
        dao::RecordsetType::Snapshot, {roofNumber});
    QList<std::pair<QString, int32_t>> lines;
    while (!rs.eof()) {
        lines.append({personLineText(rs.field(u"FirstName"_s), rs.field(u"LastName"_s)),
                      int32_t(rs.field(u"PersonNumber"_s).toLongLong())});
        rs.moveNext();
    }
    rs.close();
    return lines;
}

// Counterpart of the fallback in writeHouseholdColumns. Since the box stays blank for an equal
// sort name, renaming the household and saving carries the sort name along; showing the copy would
// leave the old name behind as the sort name.
QString shownSortName(const dao::Value& sortName, const dao::Value& roofName)
{
    if (!sortName.isNull() && !roofName.isNull() && sortName.toString() == roofName.toString())
        return {};
    return sortName.toStringOrEmpty();
}

QString shownDate(const dao::Value& value)
{
    if (value.kind() != dao::Value::Kind::DateTime)
        return {};
    const QDate date = value.toDateTime().date();
    // A date typed without a year carries the marker year, which must not be shown. It appears as
    // month/day, such as 8/19, whatever the locale's order.
    if (date.year() == NoYearMarker)
        return u"%1/%2"_s.arg(date.month()).arg(date.day());
    return QLocale().toString(date, shortDateFormat(QLocale()));
}

QString ageCaption(const dao::Value& birthDate)
{
    if (birthDate.kind() != dao::Value::Kind::DateTime)
        return {};
    const QDateTime birth = birthDate.toDateTime();
    // The marker year is no year of birth, so no age can be worked out from it.
    if (birth.date().year() == NoYearMarker)
        return {};
    return u"Age "_s + QString::number(Age(QVariant(birth)));
}

// The first number that isn't blank wins, in the order phone, cell, fax. It is returned as typed,
// without trimming, and the result is empty when all three are blank.
QString dialNumberFor(const QString& phone, const QString& cell, const QString& fax)
{
    for (const QString* number : {&phone, &cell, &fax}) {
        if (!number->trimmed().isEmpty())
            return *number;
    }
    return {};
}

bool isInvalidDate(const QVariant& made)
{
    // Null or an invalid variant counts as blank, not as an invalid date. Dates are ruled out by
    // type, so only a plain value of -1 is reported.
    return made.isValid() && !made.isNull() && made.typeId() != QMetaType::QDateTime
           && made.typeId() != QMetaType::QDate && made.toInt() == -1;
}

QString invalidDateMessage(const QString& what)
{
    const QString year = QString::number(Now().date().year());
    return what + u" must be in valid date format or blank.  For example:\r\n Aug 19, "_s + year
           + u" or 8/19/"_s + year + u".  Year is optional"_s;
}

StoredTypes readStoredTypes(int32_t roofNumber, bool described)
{
    // The described form joins RoofType, so links whose type has no row there are missing from the
    // count and the list as well as from the descriptions. The plain form counts every link,
    // including the row of type 0 that writeRoofTypes stores for a household without types: count
    // 1, lastType 0.
    const QString sql =
        described ? u"Select RoofTypeAssignment.RoofType, RoofType.Description "
                    "from RoofTypeAssignment, RoofType where RoofTypeAssignment.RoofNumber = ? "
                    "and RoofType.RoofTypeNumber = RoofTypeAssignment.RoofType "
                    "order by RoofTypeAssignment.rowid"_s
                  : u"Select RoofType from RoofTypeAssignment where RoofNumber = ? "
                    "order by rowid"_s;
    dao::Recordset rs = MainDatabase.openRecordset(sql, dao::RecordsetType::Snapshot,
                                                   {roofNumber});
    StoredTypes stored;
    QStringList names;
    while (!rs.eof()) {
        ++stored.count;
        stored.lastType = int32_t(rs.field(u"RoofType"_s).toLongLong());
        stored.types.append(stored.lastType);
        if (described)
            names.append(textOf(rs, u"Description"_s));
        rs.moveNext();
    }
    rs.close();
    stored.descriptions = names.join(u", "_s);
    return stored;
}

// Sort name and dates come back in their shown form, ready for the window's boxes and for
// storeHousehold. No row gives nullopt, which callers must tell apart from a household with blank
// fields.
std::optional<HouseholdInput> readHousehold(int32_t roofNumber)
{
    dao::Recordset rs = MainDatabase.openRecordset(u"Select * from Roof where RoofNumber = ?"_s,
                                                   dao::RecordsetType::Snapshot, {roofNumber});
    if (rs.eof())
        return std::nullopt;
    HouseholdInput shown;
    shown.name = textOf(rs, u"RoofName"_s);
    shown.address1 = textOf(rs, u"Address1"_s);
    shown.address2 = textOf(rs, u"Address2"_s);
    shown.city = textOf(rs, u"City"_s);
    shown.state = textOf(rs, u"State"_s);
    shown.zip = textOf(rs, u"Zip"_s);
    shown.country = textOf(rs, u"Country"_s);
    shown.phone = textOf(rs, u"Phone"_s);
    shown.cell = textOf(rs, u"Cell"_s);
    shown.fax = textOf(rs, u"Fax"_s);
    shown.email = textOf(rs, u"Email"_s);
    shown.sortName = shownSortName(rs.field(u"sortName"_s), rs.field(u"RoofName"_s));
    shown.anniversary = shownDate(rs.field(u"Anniversary"_s));
    shown.notes = textOf(rs, u"Notes"_s);
    rs.close();
    return shown;
}

std::optional<PersonShown> readPerson(int32_t roofNumber, int32_t personNumber)
{
    // Both numbers must match, so a person of another household is not found. The age sits outside
    // the input because it is computed for display and never stored.
    dao::Recordset rs = MainDatabase.openRecordset(
        u"Select * from Person where RoofNumber = ? and PersonNumber = ?"_s,
        dao::RecordsetType::Snapshot, {roofNumber, personNumber});
    if (rs.eof())
        return std::nullopt;
    PersonShown shown;
    shown.input.firstName = textOf(rs, u"FirstName"_s);
    shown.input.lastName = textOf(rs, u"LastName"_s);
    shown.input.work = textOf(rs, u"work"_s);
    shown.input.workPhone = textOf(rs, u"WorkPhone"_s);
    shown.input.birthDate = shownDate(rs.field(u"BirthDate"_s));
    shown.age = ageCaption(rs.field(u"BirthDate"_s));
    shown.input.email = textOf(rs, u"Email"_s);
    shown.input.notes = textOf(rs, u"Notes"_s);
    rs.close();
    return shown;
}

bool householdNameExists(const QString& name)
{
    dao::Recordset rs = MainDatabase.openRecordset(
        u"Select RoofNumber from Roof where RoofName = ?"_s, dao::RecordsetType::Snapshot,
        {dao::Value(name.trimmed())});
    // The name is trimmed as it is on saving. A household that already has the name counts too,
    // even if it is the one being edited.
    const bool found = !rs.eof();
    rs.close();
    return found;
}

void writeRoofTypes(int32_t roofNumber, const QList<int32_t>& types)
{
    dao::TransactionGuard transaction(MainDatabase);
    MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s, {roofNumber});
    // The links are replaced as a whole, so the given list must be complete. Repeats are dropped
    // with the first kept: 3, 5, 3 stores 3 and 5. An empty list stores a single row of type 0.
    QList<int32_t> rows;
    for (int32_t type : types) {
        if (!rows.contains(type))
            rows.append(type);
    }
    if (rows.isEmpty())
        rows.append(0);
    for (int32_t type : rows)
        MainDatabase.execute(
            u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
            {roofNumber, type});
    transaction.commit();
}

int32_t storeHousehold(int32_t roofNumber, const HouseholdInput& input,
                       const QList<int32_t>& types)
{
    // For a new household, NextRoofNumber supplies the key and the callback writes the row and its
    // links under it. Callers need the returned number, since 0 never becomes a key here.
    if (roofNumber == 0) {
        return NextRoofNumber([&](int32_t key) {
            putHousehold(key, input);
            writeRoofTypes(key, types);
        });
    }
    // The outer transaction ties the row to its links, although writeRoofTypes opens a guard of
    // its own inside it.
    dao::TransactionGuard transaction(MainDatabase);
    putHousehold(roofNumber, input);
    writeRoofTypes(roofNumber, types);
    transaction.commit();
    return roofNumber;
}

int32_t storePerson(int32_t roofNumber, int32_t personNumber, const PersonInput& input)
{
    {
        // The guard's block closes before NextPerson is called, so the search for an existing row
        // doesn't hold a transaction open around the add.
        dao::TransactionGuard transaction(MainDatabase);
        dao::Recordset rs = MainDatabase.openRecordset(
            u"Select * from Person where RoofNumber = ? and PersonNumber = ?"_s,
            dao::RecordsetType::Dynaset, {roofNumber, personNumber});
        if (!rs.eof()) {
            rs.edit();
            writePersonColumns(rs, input);
            rs.update();
            rs.close();
            transaction.commit();
            return personNumber;
        }
    }
    // Reached for a new person and also when the given number has no row in this household. Unlike
    // storeHousehold, this doesn't reuse the given number, so the caller must go on with the one
    // returned.
    return NextPerson([&](int32_t key) {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"Select * from Person where PersonNumber = ?"_s, dao::RecordsetType::Dynaset, {key});
        rs.addNew();
        rs.setField(u"RoofNumber"_s, dao::Value(roofNumber));
        rs.setField(u"PersonNumber"_s, dao::Value(key));
        writePersonColumns(rs, input);
        rs.update();
        rs.close();
    });
}

bool deleteHousehold(int32_t roofNumber)
{
    dao::TransactionGuard transaction(MainDatabase);
    // The household row goes first because its count decides the result: with no such row the
    // function returns false and leaves links and individuals alone.
    if (MainDatabase.execute(u"delete from Roof where RoofNumber = ?"_s, {roofNumber}) == 0)
        return false;
    MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s, {roofNumber});
    MainDatabase.execute(u"delete from Person where RoofNumber = ?"_s, {roofNumber});
    transaction.commit();
    return true;
}

void deletePersons(const QList<int32_t>& personNumbers)
{
    dao::TransactionGuard transaction(MainDatabase);
    // Deletes by person number alone, without looking at the household. A number that has no row
    // is passed over, and an empty list changes nothing.
    for (int32_t person : personNumbers)
        MainDatabase.execute(u"delete from Person where PersonNumber = ?"_s, {person});
    transaction.commit();
}

} // namespace pendrel
