#include "addressbook/home/homelistingsource.h"

#include "addressbook/home/homerecords.h"
#include "foundation/options/databases.h"

namespace pendrel {

HomeListingSource& homeListingSource()
{
    static HomeListingSource source;
    return source;
}

QList<ListingEntry> HomeListingSource::entries(int32_t filter)
{
    if (mFilter == filter && mLinesRead.isCurrent(MainDatabase))
        return mLines;
    mLinesRead.forget();
    mLines.clear();
    QList<ListingEntry> lines = readHomeListing(filter);
    sortListing(lines);
    mFilter = filter;
    mLines = lines;
    mLinesRead.take(MainDatabase);
    return lines;
}

bool HomeListingSource::needsNaming(int32_t filter)
{
    if (mNamingFilter != filter || !mNamingRead.isCurrent(MainDatabase)) {
        mNeedsNaming = homeListingNeedsNaming(filter);
        mNamingFilter = filter;
        mNamingRead.take(MainDatabase);
    }
    return mNeedsNaming;
}

} // namespace pendrel
