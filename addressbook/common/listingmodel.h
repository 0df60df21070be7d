#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <cstdint>

namespace pendrel {

// One line of an address-book listing: its text and the household it stands
// for.
struct ListingEntry
{
    QString text;
    int32_t roofNumber = 0;
};

// The lines of an address-book listing, kept in the order of their whole
// texts under the program's one text comparison (letter case ignored); equal
// texts go by their RoofNumber, and lines of one RoofNumber keep the order in
// which they were given. A view shows it without one widget item per
// household.
class ListingModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The role under which a line gives its RoofNumber.
    static constexpr int RoofNumberRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    // Replaces every line; the lines are sorted here unless the caller says
    // they come sorted already (by sortListing).
    void setEntries(QList<ListingEntry> entries, bool sorted = false);
    void clear();
    // Puts the lines of these households where the listing's order puts
    // them, in place of the lines they had: `lines` are their lines now,
    // none for a household no longer listed. The listing then reads as a
    // fresh fill would, and the other lines are left alone. A single line
    // that moves takes its selection with it; more than one refill the view.
    void replaceLines(const QList<int32_t>& roofNumbers, QList<ListingEntry> lines);

    int count() const { return int(mEntries.size()); }
    const ListingEntry& entry(int row) const { return mEntries.at(row); }
    // The row of the first line of that household, or -1.
    int rowOfRoof(int32_t roofNumber) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Typing in a view of the listing (a search for lines that begin with the
    // typed text) finds lines as the listing orders them: "c" finds "Çakır",
    // "l" "Łukasz", "strass" "Straße". Other searches are the model's own.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap))
        const override;

private:
    QList<ListingEntry> mEntries;
};

// Sorts lines as the listing keeps them.
void sortListing(QList<ListingEntry>& entries);

// Whether a line comes before another in the listing's order: by the whole
// texts under the program's text comparison, equal texts by RoofNumber.
bool listingBefore(const ListingEntry& a, const ListingEntry& b);

// The row that a letter button jumps to: the first line whose first
// character sorts at or after the letter in the listing's own order ("Ł" and
// "Ç" with their base letters, "ß" as "ss"), that is the first line of that
// letter or where it would be; else the last line; -1 for an empty listing.
// An empty line never matches.
int letterJumpRow(const ListingModel& model, QChar letter);

// The count caption above a listing: "1 Total Listing", else the number and
// " Total Listings" (also for none).
QString listingsCountCaption(int count);

} // namespace pendrel
