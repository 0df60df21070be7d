#include "addressbook/common/listingmodel.h"

#include "platform/dao/textcompare.h"
#include "platform/forms/keeppainting.h"

#include <QSet>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The text with each character case-folded alone, as the case-insensitive
// comparison folds them: comparing two such texts unit by unit orders them as
// that comparison orders the originals.
QString foldedCase(const QString& text)
{
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t point =
                QChar::toCaseFolded(QChar::surrogateToUcs4(c, text.at(i + 1)));
            folded.append(QChar::fromUcs4(point));
            ++i;
        } else {
            folded.append(c.toCaseFolded());
        }
    }
    return folded;
}

// The letters by which the listing orders a text, case-folded: "Çakır" gives
// "cakir", "Straße" "strasse".
QString orderLetters(const QString& text)
{
    return foldedCase(dao::textBase(text));
}

// Whether a line begins with the typed letters (made by orderLetters) as the
// listing orders texts. Only the line's start is looked at, widened while its
// letters fall short of the typed ones (a letter with marks after it).
bool beginsWith(const QString& line, const QString& typedLetters)
{
    if (isAscii(line) && isAscii(typedLetters))
        return QStringView(line).startsWith(typedLetters, Qt::CaseInsensitive);
    qsizetype length = typedLetters.size() + 4;
    for (;;) {
        if (length < line.size() && line.at(length - 1).isHighSurrogate())
            ++length;
        const QString letters = orderLetters(line.left(length));
        if (letters.size() >= typedLetters.size() || length >= line.size())
            return letters.startsWith(typedLetters);
        length *= 2;
    }
}

// Sorts a list that usually comes nearly in order (a listing read along its
// sort index): an insertion pass costs little when few lines are out of
// place; when many are, a full sort takes over. False when the list was in
// order already.
template <class Key, class Less>
bool sortNearlyInOrder(QList<Key>& keys, Less orderedBefore)
{
    // A large listing keeps the windows painted while it sorts.
    quint32 compared = 0;
    const auto less = [&](const Key& a, const Key& b) {
        if ((++compared & 0x1fff) == 0)
            KeepPainting();
        return orderedBefore(a, b);
    };
    qsizetype budget = 8 * keys.size() + 64;   // element moves allowed
    bool moved = false;
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (!less(keys[i], keys[i - 1]))
            continue;
        moved = true;
        Key moving = std::move(keys[i]);
        qsizetype j = i;
        for (; j > 0 && less(moving, keys[j - 1]); --j)
            keys[j] = std::move(keys[j - 1]);
        keys[j] = std::move(moving);
        budget -= i - j;
        if (budget < 0) {
            std::sort(keys.begin(), keys.end(), less);
            return true;
        }
    }
    return moved;
}

// Puts the entries in the order of the sorted keys, each naming the entry
// for its place. A new list written front to back costs a large listing
// less than moving the entries about in place.
template <class Key>
void reorder(QList<ListingEntry>& entries, const QList<Key>& keys)
{
    QList<ListingEntry> sorted;
    sorted.reserve(entries.size());
    for (const Key& key : keys)
        sorted.append(std::move(entries[key.index]));
    entries = std::move(sorted);
}

} // namespace

// The number of leading characters that a line's place key holds.
constexpr int kPrefixLength = 24;
using PrefixKey = std::array<quint64, kPrefixLength / 8>;

// A line's place key: its first lower-case ASCII characters packed
// big-endian, so that most comparisons are a few integer comparisons.
static PrefixKey prefixKey(const QString& text)
{
    PrefixKey key{};
    for (int i = 0; i < kPrefixLength; ++i) {
        char16_t c = i < text.size() ? text.at(i).unicode() : 0;
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        key[i / 8] = (key[i / 8] << 8) | c;
    }
    return key;
}

// Puts lines that come in order, or nearly (a listing read along its sort
// index), in place with the text comparison itself: one comparison a line
// and no key made for each. False, the lines all still there, once more
// than a few lie far from their place: keys made once then cost less.
static bool insertNearlyInOrder(QList<ListingEntry>& entries)
{
    qsizetype budget = entries.size() / 8 + 64;   // element moves allowed
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (!listingBefore(entries.at(i), entries.at(i - 1)))
            continue;
        ListingEntry moving = std::move(entries[i]);
        qsizetype j = i;
        for (; j > 0 && listingBefore(moving, entries.at(j - 1)); --j)
            entries[j] = std::move(entries[j - 1]);
        entries[j] = std::move(moving);
        budget -= i - j;
        if (budget < 0)
            return false;
    }
    return true;
}

void sortListing(QList<ListingEntry>& entries)
{
    if (insertNearlyInOrder(entries))
        return;
    // Equal texts go by RoofNumber, whatever order the database gave them
    // in, so that a line put in place later lands where a fresh fill puts it.
    const auto tieBefore = [&](qsizetype a, qsizetype b) {
        const int32_t roofA = entries.at(a).roofNumber;
        const int32_t roofB = entries.at(b).roofNumber;
        return roofA != roofB ? roofA < roofB : a < b;
    };
    // Plain ASCII lines compare as their lower-case forms do, so a large
    // listing sorts on keys made once instead of folding at each comparison.
    bool ascii = true;
    for (const ListingEntry& entry : std::as_const(entries))
        if (!isAscii(entry.text)) {
            ascii = false;
            break;
        }
    if (ascii) {
        struct Key
        {
            PrefixKey prefix;
            qsizetype index;
        };
        QList<Key> keys;
        keys.reserve(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            keys.append({prefixKey(entries.at(i).text), i});
        const bool moved = sortNearlyInOrder(keys, [&](const Key& a, const Key& b) {
            // Word by word: most lines differ in the first.
            for (int w = 0; w < int(a.prefix.size()); ++w)
                if (a.prefix[w] != b.prefix[w])
                    return a.prefix[w] < b.prefix[w];
            const QString& textA = entries.at(a.index).text;
            const QString& textB = entries.at(b.index).text;
            const int byText =
                QStringView(textA)
                    .sliced(std::min<qsizetype>(kPrefixLength, textA.size()))
                    .compare(QStringView(textB).sliced(
                                 std::min<qsizetype>(kPrefixLength, textB.size())),
                             Qt::CaseInsensitive);
            return byText != 0 ? byText < 0 : tieBefore(a.index, b.index);
        });
        // Lines read along the sort index often need no move at all.
        if (moved)
            reorder(entries, keys);
        return;
    }
    // Other lines sort on their bases (letters without accents) made and
    // case-folded once, which is what the text comparison would do at every
    // step; a tie on the bases falls back to the whole lines.
    struct BaseKey
    {
        quint64 prefix;   // the first four folded units, for a quick decision
        QString folded;
        qsizetype index;
    };
    QList<BaseKey> keys;
    keys.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        BaseKey key{0, foldedCase(dao::textBase(entries.at(i).text)), i};
        for (qsizetype u = 0; u < 4; ++u)
            key.prefix = (key.prefix << 16) | (u < key.folded.size() ? key.folded.at(u).unicode() : 0);
        keys.append(std::move(key));
    }
    const bool moved = sortNearlyInOrder(keys, [&](const BaseKey& a, const BaseKey& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        int order = QStringView(a.folded).compare(QStringView(b.folded), Qt::CaseSensitive);
        if (order == 0)
            order = entries.at(a.index).text.compare(entries.at(b.index).text, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : tieBefore(a.index, b.index);
    });
    if (moved)
        reorder(entries, keys);
}

void ListingModel::setEntries(QList<ListingEntry> entries, bool sorted)
{
    if (!sorted)
        sortListing(entries);
    beginResetModel();
    mEntries = std::move(entries);
    endResetModel();
}

void ListingModel::clear()
{
    beginResetModel();
    mEntries.clear();
    endResetModel();
}

bool listingBefore(const ListingEntry& a, const ListingEntry& b)
{
    const int order = dao::compareText(a.text, b.text);
    return order != 0 ? order < 0 : a.roofNumber < b.roofNumber;
}

void ListingModel::replaceLines(const QList<int32_t>& roofNumbers, QList<ListingEntry> lines)
{
    std::stable_sort(lines.begin(), lines.end(), listingBefore);
    const QSet<int32_t> keys(roofNumbers.cbegin(), roofNumbers.cend());
    const int32_t onlyKey = roofNumbers.size() == 1 ? roofNumbers.first() : 0;
    const auto replaced = [&](const ListingEntry& entry) {
        return roofNumbers.size() == 1 ? entry.roofNumber == onlyKey
                                       : keys.contains(entry.roofNumber);
    };
    QList<int> oldRows;
    for (int row = 0; row < mEntries.size(); ++row)
        if (replaced(mEntries.at(row)))
            oldRows.append(row);
    const auto placeOf = [&](const ListingEntry& line) {
        return int(std::upper_bound(mEntries.cbegin(), mEntries.cend(), line, listingBefore)
                   - mEntries.cbegin());
    };
    if (oldRows.isEmpty() && lines.size() == 1) {
        const int row = placeOf(lines.first());
        beginInsertRows(QModelIndex(), row, row);
        mEntries.insert(row, std::move(lines.first()));
        endInsertRows();
        return;
    }
    if (oldRows.size() == 1 && lines.isEmpty()) {
        beginRemoveRows(QModelIndex(), oldRows.first(), oldRows.first());
        mEntries.remove(oldRows.first());
        endRemoveRows();
        return;
    }
    if (oldRows.size() == 1 && lines.size() == 1) {
        // The place among the other lines: the old line stands before the
        // new place exactly when it comes before the new line.
        const int from = oldRows.first();
        int to = placeOf(lines.first());
        if (from < to)
            --to;
        if (from != to) {
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
            mEntries.move(from, to);
            mEntries[to] = std::move(lines.first());
            endMoveRows();
        } else {
            mEntries[to] = std::move(lines.first());
        }
        const QModelIndex changed = index(to);
        emit dataChanged(changed, changed);
        return;
    }
    if (oldRows.isEmpty() && lines.isEmpty())
        return;
    // Several lines: one pass merges the new lines into the others.
    QList<ListingEntry> merged;
    merged.reserve(mEntries.size() - oldRows.size() + lines.size());
    qsizetype next = 0;
    for (ListingEntry& entry : mEntries) {
        if (replaced(entry))
            continue;
        while (next < lines.size() && !listingBefore(entry, lines.at(next)))
            merged.append(std::move(lines[next++]));
        merged.append(std::move(entry));
    }
    while (next < lines.size())
        merged.append(std::move(lines[next++]));
    beginResetModel();
    mEntries = std::move(merged);
    endResetModel();
}

int ListingModel::rowOfRoof(int32_t roofNumber) const
{
    for (int row = 0; row < mEntries.size(); ++row)
        if (mEntries.at(row).roofNumber == roofNumber)
            return row;
    return -1;
}

int ListingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mEntries.size());
}

QVariant ListingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= mEntries.size())
        return {};
    const ListingEntry& line = mEntries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return line.text;
    case RoofNumberRole:
        return line.roofNumber;
    default:
        return {};
    }
}

QModelIndexList ListingModel::match(const QModelIndex& start, int role, const QVariant& value,
                                    int hits, Qt::MatchFlags flags) const
{
    // Typing in the listing looks for lines beginning with the typed text;
    // that goes by the listing's own order, any other search by the model's.
    const bool typing = role == Qt::DisplayRole
                        && (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith
                        && !(flags & Qt::MatchCaseSensitive) && !start.parent().isValid()
                        && start.isValid();
    if (!typing)
        return QAbstractListModel::match(start, role, value, hits, flags);
    const QString typedLetters = orderLetters(value.toString());
    const int count = int(mEntries.size());
    const int from = start.row();
    const int rows = (flags & Qt::MatchWrap) ? count : count - from;
    QModelIndexList found;
    for (int i = 0; i < rows && (hits < 0 || found.size() < hits); ++i) {
        const int row = (from + i) % count;
        if (beginsWith(mEntries.at(row).text, typedLetters))
            found.append(index(row));
    }
    return found;
}

int letterJumpRow(const ListingModel& model, QChar letter)
{
    const int count = model.count();
    if (count == 0)
        return -1;
    const QString wanted(letter);
    for (int row = 0; row < count; ++row) {
        const QString& text = model.entry(row).text;
        if (text.isEmpty())
            continue;
        // The first letter with its marks, or a character with the other
        // half of its pair: as the listing's order sees it, "Ł" with "L".
        qsizetype length = text.front().isHighSurrogate() ? 2 : 1;
        while (length < text.size() && text.at(length).isMark())
            ++length;
        if (dao::compareText(text.left(length), wanted) >= 0)
            return row;
    }
    return count - 1;
}

QString listingsCountCaption(int count)
{
    if (count == 1)
        return u"1 Total Listing"_s;
    return QString::number(count) + u" Total Listings"_s;
}

} // namespace pendrel
