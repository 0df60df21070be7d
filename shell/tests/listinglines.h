#pragma once

// An address book's listing as lines of text, to compare what it shows with
// what a fresh fill of it would show.

#include "addressbook/common/listingmodel.h"
#include "addressbook/home/homerecords.h"
#include "addressbook/office/officelisting.h"
#include "foundation/options/databases.h"

#include <QStringList>

namespace pendrel::test {

// Each line as its text, "#" and its RoofNumber.
inline QStringList listingLines(const QList<ListingEntry>& entries)
{
    QStringList lines;
    for (const ListingEntry& entry : entries)
        lines.append(entry.text + u'#' + QString::number(entry.roofNumber));
    return lines;
}

inline QStringList listingLines(const ListingModel& model)
{
    QList<ListingEntry> entries;
    for (int row = 0; row < model.count(); ++row)
        entries.append(model.entry(row));
    return listingLines(entries);
}

// The lines of a fresh fill of the edition's listing of every household:
// in the Office edition under the sort field, in the Home edition under the
// type filter.
inline QStringList freshListingLines(bool office, const QString& sortField,
                                     int32_t homeFilter = HomeAllTypes)
{
    if (office)
        return listingLines(readListing(MainDatabase, AllAddressTypes, sortField));
    QList<ListingEntry> fresh = readHomeListing(homeFilter);
    sortListing(fresh);
    return listingLines(fresh);
}

// Takes every household, with its individuals and address types, out of
// the main database.
inline void removeEveryHousehold()
{
    MainDatabase.beginTrans();
    for (const char* table : {"Person", "RoofTypeAssignment", "Roof"})
        MainDatabase.execute(QStringLiteral("delete from ") + QString::fromLatin1(table));
    MainDatabase.commitTrans();
}

} // namespace pendrel::test
