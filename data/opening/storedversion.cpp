/*
 * Finds the schema version of an open main database. The version row is believed first; when it
 * names nothing usable, the tables themselves are compared with the current schema, and a full
 * match lets the row be written anew. versionCanBeTold asks the same two questions in the same
 * order but stops short of the write.
 */
#include "data/opening/storedversion.h"

#include "data/schema/schema.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kVersionTable = u"ProgramVersion"_s;

// The version the first row names, when it names one.
std::optional<float> versionInRow(dao::Database& db)
{
    if (!dao::SchemaEditor(db).tableExists(kVersionTable))
        return std::nullopt;
    dao::Recordset rs = db.openRecordset(kVersionTable, dao::RecordsetType::Dynaset);
    if (rs.eof())
        return std::nullopt;
    rs.moveFirst();
    const dao::Value stored = rs.field(u"ProgramVersion"_s);
    rs.close();
    if (!stored.isNumber())
        return std::nullopt;
    const double value = stored.toDouble();
    // NaN and infinity are refused with zero and negatives, since a NaN compares false with every
    // threshold and would pass for a version that needs no upgrade.
    if (!std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    // Narrowed to single precision to match the upgrade thresholds: a stored double 4.1 becomes
    // 4.1f, which is not below 4.1f.
    return float(value);
}

// Writes the current version's row in place of whatever the table held,
// making the table when it is missing.
void rewriteVersionRow(dao::Database& db)
{
    // Covers the delete and the insert together, so a failure between them cannot leave the table
    // without its row.
    dao::TransactionGuard transaction(db);
    dao::SchemaEditor editor(db);
    if (!editor.tableExists(kVersionTable)) {
        for (const dao::TableDef& table : schema::mainTables())
            if (table.name.compare(kVersionTable, Qt::CaseInsensitive) == 0)
                editor.createTable(table);
    }
    db.execute(u"DELETE FROM ProgramVersion"_s);
    schema::addVersionRow(db, schema::kCurrentVersion, schema::kCurrentVersionDate);
    transaction.commit();
}

} // namespace

bool hasCurrentLayout(dao::Database& db)
{
    const dao::SchemaEditor editor(db);
    for (const dao::TableDef& table : schema::mainTables()) {
        // The version table may be missing or spoilt here; rewriteVersionRow makes it when it is
        // absent.
        if (table.name.compare(kVersionTable, Qt::CaseInsensitive) == 0)
            continue;
        if (!editor.tableExists(table.name))
            return false;
        const QList<dao::FieldDef> present = editor.fields(table.name);
        for (const dao::FieldDef& field : table.fields) {
            // Names alone are compared, without regard to case; extra fields and differing types
            // do not count against the file.
            const bool found = std::any_of(present.begin(), present.end(),
                                           [&](const dao::FieldDef& p) {
                                               return p.name.compare(field.name,
                                                                     Qt::CaseInsensitive) == 0;
                                           });
            if (!found)
                return false;
        }
    }
    return true;
}

bool versionCanBeTold(dao::Database& db)
{
    return versionInRow(db).has_value() || hasCurrentLayout(db);
}

StoredVersion readStoredVersion(dao::Database& db, float& version)
{
    if (const std::optional<float> stored = versionInRow(db)) {
        version = *stored;
        return StoredVersion::Read;
    }
    if (!hasCurrentLayout(db))
        return StoredVersion::Unknown;
    // Written before `version` is set: if this throws, the caller's value is untouched.
    rewriteVersionRow(db);
    version = float(schema::kCurrentVersion);
    return StoredVersion::Rewritten;
}

} // namespace pendrel
