#include "shell/startuprepair.h"

#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "platform/dao/recordset.h"

namespace pendrel {

void FixRoofTypes()
{
    runProcedure(u"FixRoofTypes", u"frmMDI", [&](Steps& step) {
        dao::Recordset missing;
        step(10, [&] {
            missing = MainDatabase.openRecordset(
                QStringLiteral("select roofnumber from roof where roofnumber not in ")
                + QStringLiteral(" (select roofnumber from rooftypeassignment)"));
        });
        dao::Recordset assignments;
        step(20, [&] { assignments = MainDatabase.openRecordset(QStringLiteral("RoofTypeAssignment")); });
        while (!step.test(30, [&] { return missing.eof(); })) {
            step(40, [&] { assignments.addNew(); });
            step(50, [&] { assignments.setField(QStringLiteral("RoofNumber"), missing.field(QStringLiteral("roofnumber"))); });
            step(60, [&] { assignments.setField(QStringLiteral("RoofType"), dao::Value(0)); });
            step(70, [&] { assignments.update(); });
            step(80, [&] { missing.moveNext(); });
        }
        step(90, [&] {
            MainDatabase.execute(
                QStringLiteral("delete from rooftypeassignment where rooftype = 0")
                + QStringLiteral(" and roofnumber in (select roofnumber from rooftypeassignment where rooftype > 0)"));
        });
    });
}

void LoadSelections()
{
    runProcedure(u"LoadSelections", u"frmMDI", [&](Steps& step) {
        step(10, [&] { OptionsDatabase.execute(QStringLiteral("delete from roofselections")); });
        step(20, [&] { OptionsDatabase.execute(QStringLiteral("delete from personselections")); });
        dao::Recordset source;
        dao::Recordset target;
        step(30, [&] { source = MainDatabase.openRecordset(QStringLiteral("select roofnumber from roof")); });
        step(40, [&] { target = OptionsDatabase.openRecordset(QStringLiteral("roofselections")); });
        while (!step.test(50, [&] { return source.eof(); })) {
            step(60, [&] {
                target.addNew();
                target.setField(QStringLiteral("RoofNumber"), source.field(QStringLiteral("roofnumber")));
                target.update();
            });
            step(70, [&] { source.moveNext(); });
        }
        step(80, [&] { source = MainDatabase.openRecordset(QStringLiteral("select personnumber from person")); });
        step(90, [&] { target = OptionsDatabase.openRecordset(QStringLiteral("personselections")); });
        while (!step.test(100, [&] { return source.eof(); })) {
            step(110, [&] {
                const dao::Value number = source.field(QStringLiteral("personnumber"));
                if (number.toDouble() > 0) {
                    target.addNew();
                    target.setField(QStringLiteral("PersonNumber"), number);
                    target.update();
                }
            });
            step(120, [&] { source.moveNext(); });
        }
    });
}

} // namespace pendrel
