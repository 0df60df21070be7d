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
    // Two plain ASCII lines compare as their lower-case forms do, made once
    // here rather than at every comparison; any other pair by compareText.
    std::vector<QByteArray> lowered(size_t(rows.size()));
    std::vector<bool> ascii(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& text = rows[i].text;
        ascii[size_t(i)] = std::all_of(text.begin(), text.end(),
                                       [](QChar c) { return c.unicode() < 0x80; });
        if (ascii[size_t(i)])
            lowered[size_t(i)] = text.toLatin1().toLower();
    }
    // Thrown out of the sort when it is stopped.
    struct Stopped {};
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    try {
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed))
                throw Stopped();
            if (ascii[size_t(a)] && ascii[size_t(b)])
                return lowered[size_t(a)] < lowered[size_t(b)];
            return dao::compareText(rows[a].text, rows[b].text) < 0;
        });
    } catch (const Stopped&) {
        return {};
    }
    QList<qsizetype> positions(rows.size());
    for (qsizetype place = 0; place < order.size(); ++place)
        positions[order[place]] = place;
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
