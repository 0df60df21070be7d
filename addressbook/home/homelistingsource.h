#pragma once

#include "addressbook/common/databasestate.h"
#include "addressbook/common/listingmodel.h"

#include <QList>

#include <cstdint>

namespace pendrel {

// The Home listing as the address-book window reads it from the main
// database, kept for the program: a window loaded again (after Find, after
// Home) gets the lines it showed without reading or sorting them again, as
// long as the database has not changed since and the filter is the same.
class HomeListingSource
{
public:
    // The lines under the type filter (readHomeListing), sorted.
    QList<ListingEntry> entries(int32_t filter);
    // Whether entries() gives the lines at hand without a read.
    bool isCurrent(int32_t filter) const;
    // Whether a listed household wants naming (homeListingNeedsNaming);
    // asked of the database again only after a change.
    bool needsNaming(int32_t filter);

private:
    QList<ListingEntry> mLines;
    int32_t mFilter = 0;
    DatabaseState mLinesRead;
    bool mNeedsNaming = false;
    int32_t mNamingFilter = 0;
    DatabaseState mNamingRead;
};

// The one the Home address-book window reads through.
HomeListingSource& homeListingSource();

} // namespace pendrel
