/*
 * Looks up and builds the date reports' work table in OptionsDatabase, with a new
 * dao::SchemaEditor for each operation. Both functions run as procedures of module MISC, so a
 * failure in a numbered step goes to the error handler first. Step 5.0 uses them in a fixed order:
 * test for the table, delete it when found, then create it.
 */
#include "data/upgrade/tempdatereporttable.h"

#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "platform/dao/schemaeditor.h"

using namespace Qt::StringLiterals;

namespace pendrel {

bool TempTableExists(const QString& name)
{
    // Stays false when the lookup fails and is ignored or left, so a caller cannot tell a failed
    // lookup from a missing table.
    bool exists = false;
    runProcedure(u"TempTableExists", u"MISC", [&](Steps& step) {
        step(10, [&] {
            exists = dao::SchemaEditor(OptionsDatabase).tables().contains(name, Qt::CaseSensitive);
        });
    });
    return exists;
}

void CreateTempBirthdayReportTable()
{
    using dao::FieldType;
    runProcedure(u"CreateTempBirthdayReportTable", u"MISC", [&](Steps& step) {
        step(10, [&] {
            const dao::TableDef table{
                QString::fromUtf16(kTempDateReportTable),
                {
                    {u"RoofType"_s, FieldType::Long},
                    {u"RoofNumber"_s, FieldType::Long},
                    {u"PersonNumber"_s, FieldType::Long},
                    {u"DisplayName"_s, FieldType::Text, 100},
                    {u"FirstName"_s, FieldType::Text},
                    {u"MiddleName"_s, FieldType::Text},
                    {u"LastName"_s, FieldType::Text},
                    {u"Company"_s, FieldType::Text},
                    {u"DateType"_s, FieldType::Text, 1},
                    {u"ReportDate"_s, FieldType::DateTime},
                    {u"SortName"_s, FieldType::Text},
                    {u"ReminderDate"_s, FieldType::DateTime},
                },
                {}};
            dao::SchemaEditor(OptionsDatabase).createTable(table);
        });
        // The date-report builder is the table's one writer and checks the
        // names it writes; the layer's checks would run on every row of a
        // refill that writes thousands at once.
        step(20, [&] {
            dao::SchemaEditor(OptionsDatabase)
                .removeChecks(QString::fromUtf16(kTempDateReportTable));
        });
    });
}

} // namespace pendrel
