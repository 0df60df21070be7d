/*
 * Gathers the lines of a search into one list, works out their display order, and builds and takes
 * apart the text of a line. The label functions make that text from a row, and the hand-over
 * functions turn a chosen line back into a household key and, for Home, a person's name. Sorting
 * comes in two forms: one moves the lines themselves, the other leaves them in place, returns
 * where each belongs and can be stopped midway.
 */
#include "addressbook/find/findresults.h"

#include "addressbook/find/findscan.h"
#include "addressbook/records/row.h"
#include "foundation/names/trimspaces.h"
#include "platform/dao/textcompare.h"

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Must stay equal to the mark that scanIndividuals writes between household and name, as
// homeHandOver splits the line on it.
inline constexpr char16_t kHomePersonMark[] = u".......";

} // namespace

QString preparedSearchText(const QString& typed)
{
    return trimSpaces(typed);
}

QList<FindRow> findRows(dao::Database& db, FindEdition edition, const FindRequest& request)
{
    QList<FindRow> rows;
    scanFindRows(db, edition, request, [&](QList<FindRow>&& piece) {
        rows += piece;
        return true;
    });
    return rows;
}

QList<qsizetype> sortedPositions(const QList<FindRow>& rows, const std::atomic<bool>* stop)
{
    // A plain ASCII line compares with another as its lower-case form does,
    // made once here rather than at every comparison, and most comparisons
    // are settled by its first eight bytes, held beside its index; any pair
    // with another line compares by compareText. Equal lines keep the order
    // they came in.
    struct Line
    {
        quint64 head = 0;         // the first bytes of the lower-case form, big-endian
        qsizetype index = 0;
        bool ascii = false;
    };
    std::vector<QByteArray> lowered(size_t(rows.size()));
    std::vector<Line> lines(size_t(rows.size()));
    const auto stopped = [stop] {
        return stop != nullptr && stop->load(std::memory_order_relaxed);
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i % 4096 == 0 && stopped())
            return {};
        const QString& text = rows[i].text;
        Line& line = lines[size_t(i)];
        line.index = i;
        line.ascii = std::all_of(text.begin(), text.end(),
                                 [](QChar c) { return c.unicode() < 0x80; });
        if (!line.ascii)
            continue;
        QByteArray& bytes = lowered[size_t(i)];
        bytes = text.toLatin1().toLower();
        // "Abc" gives 0x6162630000000000; the zero padding puts a short line before a longer one
        // that begins with it.
        for (qsizetype k = 0; k < 8; ++k)
            line.head = (line.head << 8) | (k < bytes.size() ? quint8(bytes[k]) : 0);
    }
    // Thrown out of the sort when it is stopped.
    struct Stopped {};
    try {
        std::sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
            // Throwing is the way out of a running std::sort; the half-sorted lines are local, so
            // the caller sees none of them.
            if (stopped())
                throw Stopped();
            int order = 0;
            if (a.ascii && b.ascii) {
                if (a.head != b.head)
                    return a.head < b.head;
                order = lowered[size_t(a.index)].compare(lowered[size_t(b.index)]);
            } else {
                order = dao::compareText(rows[a.index].text, rows[b.index].text);
            }
            // The index settles ties, because std::sort by itself does not keep equal lines in
            // order.
            return order != 0 ? order < 0 : a.index < b.index;
        });
    } catch (const Stopped&) {
        return {};
    }
    // Turns the sorted order inside out: for "c", "a", "b" the sorted indexes are 1, 2, 0, so the
    // positions are 2, 0, 1.
    QList<qsizetype> positions(rows.size());
    for (size_t place = 0; place < lines.size(); ++place)
        positions[lines[place].index] = qsizetype(place);
    return positions;
}

void sortFindRows(QList<FindRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const FindRow& a, const FindRow& b) {
        return dao::compareText(a.text, b.text) < 0;
    });
}

QString homeHouseholdLabel(const Row& roof)
{
    const QVariant roofName = field(roof, u"RoofName");
    const QVariant sortName = field(roof, u"sortName");
    // The comparison is exact, so sortName "Smith" with RoofName "smith" gives "Smith...smith".
    if (!isNullValue(roofName) && !isNullValue(sortName)
        && roofName.toString() == sortName.toString())
        return roofName.toString();
    return textOrEmpty(sortName) + u"..."_s + textOrEmpty(roofName);
}

QString homePersonName(const Row& person)
{
    return trimSpaces(textOrEmpty(field(person, u"FirstName")) + u' '
                      + textOrEmpty(field(person, u"LastName")));
}

FoundHit homeHandOver(const FindRow& row)
{
    FoundHit hit;
    // Home gives individuals' lines the negated key: "Smith.......Ann" with -12 becomes 12 and
    // "Ann". Without the mark personName stays empty.
    hit.roofNumber = row.itemData < 0 ? -row.itemData : row.itemData;
    const qsizetype mark = row.text.indexOf(kHomePersonMark);
    if (mark >= 0)
        hit.personName = row.text.mid(mark + QStringView(kHomePersonMark).size());
    return hit;
}

FoundHit officeHandOver(const FindRow& row)
{
    return {row.itemData, {}};
}

} // namespace pendrel
