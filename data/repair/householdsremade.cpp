/*
 * Puts back household rows that other tables still refer to but that the repaired database lacks.
 * It first maps what the indexes kept by household number, then asks the database which numbers
 * are missing, and last inserts a row for each, with kept names where there are any and made-up
 * ones otherwise.
 */
#include "data/repair/householdsremade.h"

#include "platform/dao/database.h"
#include "platform/dao/statement.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// A text an index kept of the household, "" when it kept none.
QString keptText(const repair::PartialRow* row, const QString& column)
{
    if (!row)
        return QString();
    const auto value = row->values.constFind(column);
    if (value == row->values.cend() || value->type != repair::RecordValue::Type::Text)
        return QString();
    return QString::fromUtf8(value->bytes);
}

} // namespace

void remakeMissingHouseholds(dao::Database& repaired, RepairReport& report)
{
    repair::TableRecovery& roofs = report.tables[u"Roof"_s];
    // What the indexes kept of the lost households, by household number.
    QHash<int64_t, const repair::PartialRow*> kept;
    // The map holds pointers into this list, so the list must not change until the inserts are
    // done. For a number that occurs twice, the later entry wins.
    for (const repair::PartialRow& row : roofs.partial) {
        const auto number = row.values.constFind(u"RoofNumber"_s);
        if (number != row.values.cend() && number->type == repair::RecordValue::Type::Integer)
            kept.insert(number->integer, &row);
    }

    QList<int64_t> missing;
    {
        // The inner IS NOT NULL matters: a single Null among the NOT IN values would make the test
        // true for no number at all. The block ends the query before the inserts change the table
        // it reads.
        dao::Statement query(repaired.connection()->handle(),
                             u"SELECT DISTINCT RoofNumber FROM (SELECT RoofNumber FROM Person "
                             "UNION SELECT RoofNumber FROM RoofTypeAssignment) "
                             "WHERE RoofNumber IS NOT NULL AND "
                             "RoofNumber NOT IN (SELECT RoofNumber FROM Roof "
                             "WHERE RoofNumber IS NOT NULL) ORDER BY RoofNumber"_s,
                             dao::SqlContext::Read);
        while (query.step())
            missing.append(query.value(0).toLongLong());
    }
    for (const int64_t number : missing) {
        // Null when no index kept this number; keptText then answers with an empty text and the
        // fallbacks apply.
        const repair::PartialRow* row = kept.value(number);
        QString name = keptText(row, u"RoofName"_s);
        if (name.isEmpty())
            name = u"Recovered household %1"_s.arg(number);
        QString sortName = keptText(row, u"sortName"_s);
        // The fallback may itself be made up: number 12 with nothing kept gets "Recovered
        // household 12" for both names.
        if (sortName.isEmpty())
            sortName = name;
        // Under the row id it had, where an index kept it.
        if (row)
            repaired.execute(u"INSERT INTO Roof (rowid, RoofNumber, RoofName, sortName, RoofListed, "
                             "RoofSelected) VALUES (?, ?, ?, ?, 0, 0)"_s,
                             {qint64(row->rowid), qint64(number), name, sortName});
        else
            repaired.execute(u"INSERT INTO Roof (RoofNumber, RoofName, sortName, RoofListed, "
                             "RoofSelected) VALUES (?, ?, ?, 0, 0)"_s,
                             {qint64(number), name, sortName});
        // Reached only after the insert has returned, so one that throws is not counted.
        ++roofs.remade;
    }
}

} // namespace pendrel
