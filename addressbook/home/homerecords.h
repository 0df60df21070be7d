#pragma once

#include "addressbook/common/listingmodel.h"
#include "platform/dao/value.h"

namespace pendrel::dao {
class Database;
}

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>

namespace pendrel {

// What the Home address book reads from and writes to the main database
// (MainDatabase), without a screen.

// The type filter's value for every household.
inline constexpr int32_t HomeAllTypes = -1;

// A household's line in the listing: the name alone when List By equals it
// exactly (letter case counts), else List By, "..." and the name; a Null
// column counts as different and adds nothing.
QString homeListingLineText(const dao::Value& sortName, const dao::Value& roofName);

// The query of the listing under the type filter (-1 every household, 0 the
// households without a link to a stored type, else those of that
// RoofTypeNumber, given as the query's one parameter).
QString homeListingQuery(int32_t filter);

// The lines of the listing under the filter, in the order the database
// returns them (the listing sorts them).
QList<ListingEntry> readHomeListing(int32_t filter);
// The same through a connection of the caller's to the main database file:
// on a file with a rollback journal in short chunks (visitInChunks).
QList<ListingEntry> readHomeListing(dao::Database& db, int32_t filter);

// The lines of these households alone, as readHomeListing reads them under
// the filter: none for a household that is gone or that the filter leaves
// out.
QList<ListingEntry> readHomeListingOf(int32_t filter, const QList<int32_t>& roofNumbers);

// True when a listed household has no first name, last name and company,
// which the naming pass of the name conversion fills.
bool homeListingNeedsNaming(int32_t filter);
bool homeListingNeedsNaming(dao::Database& db, int32_t filter);

// An individual's line in the individuals list (and in the Find results):
// first name, a blank and last name, trimmed at both ends.
QString personLineText(const dao::Value& firstName, const dao::Value& lastName);

// The individuals of a household, their lines and PersonNumbers, in the
// order they were added.
QList<std::pair<QString, int32_t>> readPersonLines(int32_t roofNumber);

// List By as the household page shows it: empty when it equals the name
// exactly, else as stored.
QString shownSortName(const dao::Value& sortName, const dao::Value& roofName);

// A stored date as a box shows it: month "/" day for a date without a year,
// else the locale's short date with a four-digit year; empty for no date.
QString shownDate(const dao::Value& value);

// The age caption of an individual: "Age " and the whole years up to today;
// empty for no birth date or one without a year.
QString ageCaption(const dao::Value& birthDate);

// The number the dialler offers for a household: the first of phone, cell
// and fax that is not blank, untrimmed; else empty.
QString dialNumberFor(const QString& phone, const QString& cell, const QString& fax);

// True for what MakeDate returns for text that is no date.
bool isInvalidDate(const QVariant& made);

// The message for a date box that holds no date, with today's year in its
// example.
QString invalidDateMessage(const QString& what);

// The address types stored for a household: how many rows, the type of the
// last row read (0 for none) and their descriptions joined by ", ". With
// `described` only rows whose type exists in RoofType count.
struct StoredTypes
{
    int32_t count = 0;
    int32_t lastType = 0;
    QString descriptions;
    QList<int32_t> types;
};
StoredTypes readStoredTypes(int32_t roofNumber, bool described);

// The household page's boxes, as typed.
struct HouseholdInput
{
    QString name, address1, address2, city, state, zip, country, phone, cell, fax, email,
        anniversary, notes, sortName;
};

// The individual page's boxes, as typed.
struct PersonInput
{
    QString firstName, lastName, work, workPhone, birthDate, email, notes;
};

// The household as the page shows it; nullopt when its row is missing.
std::optional<HouseholdInput> readHousehold(int32_t roofNumber);

// The individual as the page shows it, with its age caption; nullopt when
// its row is missing.
struct PersonShown
{
    PersonInput input;
    QString age;
};
std::optional<PersonShown> readPerson(int32_t roofNumber, int32_t personNumber);

// True when a household of that name (the shared text comparison) exists.
bool householdNameExists(const QString& name);

// Replaces a household's address types by `types` (one row of type 0 when
// there are none). Runs inside the caller's transaction when one is open.
void writeRoofTypes(int32_t roofNumber, const QList<int32_t>& types);

// Stores the household with its address types in one transaction: under a
// new key when roofNumber is 0, else under roofNumber (added again when its
// row is gone). Returns the key; 0 when nothing was stored (a new key that
// could not be taken). Other failures throw and leave nothing written.
int32_t storeHousehold(int32_t roofNumber, const HouseholdInput& input,
                       const QList<int32_t>& types);

// Stores the individual of a household: changes the row of personNumber when
// the household has it, else adds a row under a new key. Returns the key; 0
// when nothing was stored.
int32_t storePerson(int32_t roofNumber, int32_t personNumber, const PersonInput& input);

// Deletes a household with its address types and its individuals in one
// transaction; false (nothing deleted) when its row is missing.
bool deleteHousehold(int32_t roofNumber);

// Deletes individuals in one transaction.
void deletePersons(const QList<int32_t>& personNumbers);

} // namespace pendrel
