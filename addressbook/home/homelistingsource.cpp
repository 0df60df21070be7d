/*
 * Keeps the last listing and the last naming answer, each with the filter and database state it
 * belongs to, and reads again when either no longer matches.
 */
#include "addressbook/home/homelistingsource.h"

#include "addressbook/common/readbeside.h"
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
    // State and lines go together: if the read threw with only the lines cleared, a later call for
    // the old filter would take the empty list as current.
    mLinesRead.forget();
    mLines.clear();
    // Taken before the read: a save that comes in during it makes the lines
    // old at once.
    DatabaseState read;
    read.take(MainDatabase);
    QList<ListingEntry> lines = readBeside(MainDatabase, [filter](dao::Database& db) {
        QList<ListingEntry> made = readHomeListing(db, filter);
        sortListing(made);
        return made;
    });
    mFilter = filter;
    mLines = lines;
    mLinesRead = read;
    return lines;
}

bool HomeListingSource::isCurrent(int32_t filter) const
{
    return mFilter == filter && mLinesRead.isCurrent(MainDatabase);
}

bool HomeListingSource::needsNaming(int32_t filter)
{
    if (mNamingFilter != filter || !mNamingRead.isCurrent(MainDatabase)) {
        DatabaseState read;
        read.take(MainDatabase);
        mNeedsNaming = readBeside(MainDatabase, [filter](dao::Database& db) {
            return homeListingNeedsNaming(db, filter);
        });
        // Stored only after the read, so a read that throws leaves the old answer beside its own
        // filter and state.
        mNamingFilter = filter;
        mNamingRead = read;
    }
    return mNeedsNaming;
}

} // namespace pendrel
