#include "addressbook/find/findresults.h"

#include "addressbook/find/findpattern.h"
#include "addressbook/names/formatname.h"
#include "addressbook/records/row.h"
#include "foundation/names/trimspaces.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"

#include <QHash>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

inline constexpr char16_t kHomePersonMark[] = u".......";

// The current row of a recordset as the name routines read it.
class RecordsetRow : public Row
{
public:
    explicit RecordsetRow(const dao::Recordset& rs) : mRs(rs) {}

    std::optional<QVariant> column(QStringView name) const override
    {
        dao::Value value;
        try {
            value = mRs.field(name.toString());
        } catch (const AppError& error) {
            if (error.number() == ItemNotFoundInCollection)
                return std::nullopt;
            throw;
        }
        switch (value.kind()) {
        case dao::Value::Kind::Null:
            return QVariant();
        case dao::Value::Kind::Integer:
            return QVariant(value.toLongLong());
        case dao::Value::Kind::Double:
            return QVariant(value.toDouble());
        case dao::Value::Kind::DateTime:
            return QVariant(value.toDateTime());
        case dao::Value::Kind::Binary:
            return QVariant(value.toBinary());
        case dao::Value::Kind::Text:
            break;
        }
        return QVariant(value.toString());
    }

private:
    const dao::Recordset& mRs;
};

// The line of a household in the edition.
QString householdLabel(FindEdition edition, const Row& roof)
{
    return edition == FindEdition::Office ? FormatName(roof, 1, u"roof"_s)
                                          : homeHouseholdLabel(roof);
}

QString personLabel(FindEdition edition, const Row& person)
{
    return edition == FindEdition::Office ? FormatName(person, 1, u"person"_s)
                                          : homePersonName(person);
}

void addHouseholds(dao::Database& db, FindEdition edition, const FindRequest& request,
                   const QString& text, QList<FindRow>& rows)
{
    const SearchStatement statement = searchStatement(
        FindLevel::Households, searchTerms(edition, FindLevel::Households, request.ticked, text));
    dao::Recordset rs = db.openRecordset(statement.sql, dao::RecordsetType::Snapshot,
                                         statement.params);
    const RecordsetRow row(rs);
    for (; !rs.eof(); rs.moveNext())
        rows.append({householdLabel(edition, row), qint32(rs.field(u"RoofNumber"_s).toLongLong())});
    rs.close();
}

void addIndividuals(dao::Database& db, FindEdition edition, const FindRequest& request,
                    const QString& text, QList<FindRow>& rows)
{
    const SearchStatement statement = searchStatement(
        FindLevel::Individuals, searchTerms(edition, FindLevel::Individuals, request.ticked, text));

    // The individuals found: their household's key (Null for none) and name.
    QList<std::pair<dao::Value, QString>> people;
    QList<qint64> keys;
    {
        dao::Recordset rs = db.openRecordset(statement.sql, dao::RecordsetType::Snapshot,
                                             statement.params);
        const RecordsetRow row(rs);
        for (; !rs.eof(); rs.moveNext()) {
            const dao::Value roofNumber = rs.field(u"RoofNumber"_s);
            if (!roofNumber.isNull())
                keys.append(roofNumber.toLongLong());
            people.append({roofNumber, personLabel(edition, row)});
        }
        rs.close();
    }

    // Their households, read in batches of keys; the first row of a key is
    // its household.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QHash<qint64, QString> households;
    constexpr qsizetype kBatch = 500;
    for (qsizetype from = 0; from < keys.size(); from += kBatch) {
        const QList<qint64> batch = keys.mid(from, kBatch);
        QList<dao::Value> params;
        for (qint64 key : batch)
            params.append(dao::Value(key));
        QStringList marks(batch.size(), u"?"_s);
        dao::Recordset rs = db.openRecordset(
            u"select * from Roof where RoofNumber in ("_s + marks.join(u","_s) + u")"_s,
            dao::RecordsetType::Snapshot, params);
        const RecordsetRow row(rs);
        for (; !rs.eof(); rs.moveNext()) {
            const qint64 key = rs.field(u"RoofNumber"_s).toLongLong();
            if (!households.contains(key))
                households.insert(key, householdLabel(edition, row));
        }
        rs.close();
    }

    for (const auto& [roofNumber, name] : people) {
        FindRow line;
        if (!roofNumber.isNull()) {
            const auto found = households.constFind(roofNumber.toLongLong());
            if (found != households.constEnd()) {
                if (edition == FindEdition::Office) {
                    line.text = *found + u" ... "_s;
                    line.itemData = qint32(roofNumber.toLongLong());
                } else {
                    line.text = *found + QString::fromUtf16(kHomePersonMark);
                    line.itemData = -qint32(roofNumber.toLongLong());
                }
            }
        }
        line.text += name;
        rows.append(line);
    }
}

} // namespace

QString preparedSearchText(const QString& typed)
{
    return trimSpaces(typed);
}

QList<FindRow> findRows(dao::Database& db, FindEdition edition, const FindRequest& request)
{
    registerFindFunction(db.connection()->handle());
    const QString text = preparedSearchText(request.text);
    QList<FindRow> rows;
    if (request.households)
        addHouseholds(db, edition, request, text, rows);
    if (request.individuals)
        addIndividuals(db, edition, request, text, rows);
    return rows;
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
