#pragma once

#include "addressbook/common/databasestate.h"
#include "addressbook/common/listingmodel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace pendrel {

namespace dao {
class Database;
}

// What the Office address-book listing reads and shows, without a screen.

// The sort fields of the listing, in the order of the sort combo (index 0
// to 7); the index is kept as number option 525, "Name" (5) by default.
QStringList listingSortFields();
inline constexpr int DefaultSortIndex = 5;

// The type filter's value for every household.
inline constexpr int32_t AllAddressTypes = -1;

// The query of a listing's columns under the type filter: every household
// for -1; for 0 ("No Types Assigned") those without a link to a stored type;
// else the households carrying that type, the type being the query's one
// parameter. The columns are Roof's.
QString listingQuery(int32_t filter, const QStringList& columns);

// The line the listing shows for one household under the sort field, made as
// the listing makes it; nothing when no household has that key.
std::optional<QString> listingLineOf(dao::Database& db, int32_t roofNumber,
                                     const QString& sortField);

// The lines of the listing under the filter and sort field, sorted. A line
// under a sort field (compared without regard to case; any other text, the
// empty one included, means "Name"): the field's value, "..." and the sort
// form of the name; "Company" gives the company, else the sort form of the
// name; "Name" the sort form of the name, else the company. The name forms
// are FormatName's (modes 1 and 3) for a household; Null counts as empty.
QList<ListingEntry> readListing(dao::Database& db, int32_t filter, const QString& sortField);

// The lines of these households alone, made as readListing makes them under
// the filter and sort field, unsorted: none for a household that is gone or
// that the filter leaves out.
QList<ListingEntry> listingLinesOf(dao::Database& db, int32_t filter, const QString& sortField,
                                   const QList<int32_t>& roofNumbers);

// The last listing read, with what its lines are made of. A first listing
// by name keeps only its lines; another order reads the households once and
// keeps them, and each field a sort leads with is read once when first
// asked for. From then on a listing in another sort order is made without
// asking the database again, as long as the database has not changed since
// (no write through this connection, no commit by another) and the filter
// is the same.
class ListingSource
{
public:
    // The sorted lines under the filter and sort field.
    QList<ListingEntry> entries(dao::Database& db, int32_t filter, const QString& sortField);
    // The titles in use (titlesInUse), read again only after a change.
    QStringList titles(dao::Database& db);
    // True when the titles at hand are those the database would give now.
    bool titlesCurrent(dao::Database& db);
    // Follows a write of this connection in the titles at hand, so that
    // titles() need not read every household again: a title of `written`
    // (what the written rows hold now) joins them, and a title of `replaced`
    // (what they held before) that no household or individual holds any
    // longer leaves them. Only when they were current right before the write
    // (`wereCurrent`) and no other user has committed since; else they are
    // read again.
    void titlesWritten(dao::Database& db, bool wereCurrent, const QStringList& replaced,
                       const QStringList& written);
    // True when a household under the filter has no first name, last name
    // or company but a RoofName to take them from (what the naming pass of
    // the name conversion fills); false while the rows at hand are current,
    // as they were looked at when read. Reads the listing in that sort order
    // on the way, so that entries() gives it without a second read.
    bool needsNaming(dao::Database& db, int32_t filter, const QString& sortField);
    // True when the rows at hand are those the database would give now.
    bool isCurrent(dao::Database& db, int32_t filter);
    // The database's data version and this connection's count of changes:
    // the same marks on the same connection mean that no row was written
    // since.
    static std::pair<qint64, qint64> changeMarks(dao::Database& db)
    {
        const DatabaseState::Marks marks = DatabaseState::marks(db);
        return {marks[0], marks[1]};
    }
    // Forgets the rows, so the next call reads the database.
    void invalidate()
    {
        mRead.forget();
        mRowsKept = false;
        mNeedsNaming = false;
        mRows.clear();
        for (FieldColumn& column : mFields)
            column = {};
        mLastSort.clear();
        mLastLines.clear();
    }

private:
    struct Household
    {
        qint64 rowId = 0;      // Roof's rowid, which pairs the rows of two queries
        int32_t roofNumber = 0;
        QString name;          // sort form of the name
        QString companyForm;   // the company, else the sort form of the name
    };
    // One of the fields that can lead a line, for every household in the
    // order of mRows: the values one after the other in one text. Read
    // only when a sort by that field asks for it.
    struct FieldColumn
    {
        bool read = false;
        QString text;
        QList<qsizetype> ends;   // where each household's value ends in text
    };
    // The lines by name under the filter, read without keeping households.
    QList<ListingEntry> readNameLines(dao::Database& db, int32_t filter);
    // Reads and keeps the households under the filter, and the field when
    // one is given.
    void read(dao::Database& db, int32_t filter, qsizetype field = -1);
    // Reads the field for the households at hand; false when the database
    // gives them in another order.
    bool readField(dao::Database& db, qsizetype field);
    // The lines that lead with the field.
    QList<ListingEntry> fieldLines(qsizetype field) const;

    QList<Household> mRows;
    std::array<FieldColumn, 6> mFields;   // Address1, City, Country, JobTitle, State, Zip
    QString mLastSort;                // the sort field of the lines made last
    QList<ListingEntry> mLastLines;   // and those lines
    bool mRowsKept = false;      // mRows holds the households (else only the lines were made)
    bool mNeedsNaming = false;   // a household read wants naming
    int32_t mFilter = 0;
    DatabaseState mRead;   // what the rows at hand reflect
    QStringList mTitles;
    DatabaseState mTitlesRead;
};

// The Office listing's source that the address-book window reads through:
// one for the program, so that a window loaded again (after Find, after
// Home) finds the listing it showed while the database has not changed.
ListingSource& officeListingSource();

// The titles in use by households and individuals, each once, none empty,
// in the order of the shared text comparison.
QStringList titlesInUse(dao::Database& db);

// The titles that these households (with all their individuals when
// `theirIndividuals`) and these individuals hold now, none empty; a key
// without a row adds nothing.
QStringList storedTitles(dao::Database& db, const QList<int32_t>& roofNumbers,
                         const QList<int32_t>& personNumbers, bool theirIndividuals = false);

} // namespace pendrel
