#include "data/upgrade/upgradesteps.h"

#include "data/keys/newkeys.h"
#include "data/names/convertnames.h"
#include "data/upgrade/tempdatereporttable.h"
#include "data/upgrade/upgradestep.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/runtime/numbers.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

using dao::FieldDef;
using dao::FieldType;
using upgrade::runUpgradeStep;

FieldDef text(const QString& name, int size)
{
    return {name, FieldType::Text, size, false, true};
}

FieldDef date(const QString& name)
{
    return {name, FieldType::DateTime};
}

// The five custom fields, each Text 50.
QList<FieldDef> customFields()
{
    QList<FieldDef> fields;
    for (int i = 1; i <= 5; ++i)
        fields.append(text(u"Custom%1"_s.arg(i), 50));
    return fields;
}

// The fields that step 4 appends to Roof and Person, in order; every text
// field accepts the empty text.
QList<FieldDef> newRoofFields()
{
    return QList<FieldDef>{text(u"Company"_s, 40),    text(u"Title"_s, 20),
                           text(u"JobTitle"_s, 30),   text(u"FirstName"_s, 30),
                           text(u"MiddleName"_s, 30), text(u"LastName"_s, 30),
                           text(u"Address3"_s, 50),   text(u"Office"_s, 25),
                           text(u"Pager"_s, 25),      text(u"OtherPhone"_s, 25),
                           text(u"Email2"_s, 50),     text(u"Website"_s, 50),
                           date(u"Birthdate"_s)}
           + customFields();
}

QList<FieldDef> newPersonFields()
{
    return QList<FieldDef>{text(u"Title"_s, 20),      text(u"JobTitle"_s, 30),
                           text(u"MiddleName"_s, 30), text(u"Phone"_s, 25),
                           text(u"Office"_s, 25),     text(u"Fax"_s, 25),
                           text(u"Cell"_s, 25),       text(u"Pager"_s, 25),
                           text(u"OtherPhone"_s, 25), text(u"Email2"_s, 50),
                           text(u"Website"_s, 50),    date(u"Anniversary"_s)}
           + customFields();
}

// Gives the current individual a new number, taken and stored together.
void renumberIndividual(dao::Recordset& person)
{
    const int32_t key = NextPerson([&](int32_t key) {
        person.edit();
        person.setField(u"PersonNumber"_s, dao::Value(key));
        person.update();
    });
    // NextPerson has reported its failure already; the row keeps its number.
    if (key == 0 && person.editMode() != dao::Recordset::EditMode::None)
        person.cancelUpdate();
}

} // namespace

bool ConvertDatabase40()
{
    return runUpgradeStep(u"ConvertDatabase40", 4.0, QDate(2007, 12, 15), 200, [](Steps& step) {
        step(10, [] {
            dao::SchemaEditor(MainDatabase)
                .addField(u"RptLabels"_s, {u"PersonNumber"_s, FieldType::Long});
        });
        step(20, [] {
            dao::SchemaEditor(MainDatabase)
                .createTable({u"EnumTable"_s,
                              {{u"TypeName"_s, FieldType::Text, 25},
                               {u"ItemNumber"_s, FieldType::Long},
                               {u"Description"_s, FieldType::Text, 25}},
                              {{u"TypeItem"_s, {u"TypeName"_s, u"ItemNumber"_s}, true, true, true}}});
        });
        for (const FieldDef& field : newRoofFields())
            step(30, [&] { dao::SchemaEditor(MainDatabase).addField(u"Roof"_s, field); });
        for (const FieldDef& field : newPersonFields())
            step(40, [&] { dao::SchemaEditor(MainDatabase).addField(u"Person"_s, field); });
        step(50, [] {
            for (int16_t i = 0; i < 5; ++i) {
                const QString caption = u"Custom%1"_s.arg(i + 1);
                SetSOption(int16_t(500 + i), caption);
                SetSOption(int16_t(510 + i), caption);
            }
        });

        // The name fields the Office edition shows; a conversion that was
        // left undid itself, and the whole step then runs again next time.
        bool converted = false;
        step(60, [&] { converted = ConvertNamestoOE(NamePasses::All); });
        if (!converted)
            step.leave();

        // Of each group of individuals sharing a number the first found keeps
        // it; every other gets a new one.
        dao::Recordset shared;
        step(70, [&] {
            shared = MainDatabase.openRecordset(
                u"select distinct personnumber  from person group by personnumber "
                u"having count(personnumber) > 1 order by personnumber"_s,
                dao::RecordsetType::Snapshot);
        });
        for (;;) {
            upgrade::leaveWhenRolledBack(step);
            bool more = false;
            step(80, [&] { more = !shared.eof(); });
            if (!more)
                break;
            dao::Recordset group;
            step(90, [&] {
                group = MainDatabase.openRecordset(u"select * from person where personnumber = ?"_s,
                                                   dao::RecordsetType::Dynaset,
                                                   {shared.field(u"personnumber"_s)});
            });
            int count = 0;
            for (;;) {
                upgrade::leaveWhenRolledBack(step);
                bool moreRows = false;
                step(100, [&] { moreRows = !group.eof(); });
                if (!moreRows)
                    break;
                if (++count > 1)
                    step(110, [&] { renumberIndividual(group); });
                step(120, [&] { group.moveNext(); });
            }
            step(130, [&] { shared.moveNext(); });
        }
        shared = {};

        // An individual without a number could never be reached by its key,
        // and the required index below would refuse the table.
        dao::Recordset unnumbered;
        step(140, [&] {
            unnumbered =
                MainDatabase.openRecordset(u"select * from person where personnumber is null"_s);
        });
        for (;;) {
            upgrade::leaveWhenRolledBack(step);
            bool more = false;
            step(150, [&] { more = !unnumbered.eof(); });
            if (!more)
                break;
            step(160, [&] { renumberIndividual(unnumbered); });
            step(170, [&] { unnumbered.moveNext(); });
        }
        unnumbered = {};

        step(180, [] { dao::SchemaEditor(MainDatabase).deleteIndex(u"Person"_s, u"PersonNumber"_s); });
        step(190, [] {
            dao::SchemaEditor(MainDatabase)
                .createIndex(u"Person"_s, {u"PersonNumber"_s, {u"PersonNumber"_s}, false, true, true});
        });
    });
}

bool ConvertDatabase41()
{
    return runUpgradeStep(u"ConvertDatabase41", 4.1, QDate(2008, 6, 1), 30, [](Steps& step) {
        step(10, [] {
            dao::SchemaEditor(MainDatabase)
                .createTable({u"PersonSelections"_s, {{u"PersonNumber"_s, FieldType::Long}}, {}});
        });
        step(20, [] {
            dao::SchemaEditor(MainDatabase)
                .createTable({u"RoofSelections"_s, {{u"RoofNumber"_s, FieldType::Long}}, {}});
        });
    });
}

bool ConvertDatabase50()
{
    return runUpgradeStep(u"ConvertDatabase50", 5.0, QDate(2011, 10, 1), 50, [](Steps& step) {
        // The list sorts: the label list by name (5) unless it sorted by
        // something (then 7); the address book keeps its choice, 0 becoming 5.
        step(10, [] { SetNOption(29, QVariant(CLng(GetNOption(29, 0)) == 0 ? 5 : 7)); });
        step(20, [] {
            const int32_t sort = CLng(GetNOption(525, 5));
            SetNOption(525, QVariant(sort == 0 ? 5 : sort));
        });
        // The date reports' work table in the options database, made anew.
        step(30, [] {
            const QString name = QString::fromUtf16(kTempDateReportTable);
            if (TempTableExists(name))
                dao::SchemaEditor(OptionsDatabase).deleteTable(name);
        });
        step(40, [] { CreateTempBirthdayReportTable(); });
    });
}

} // namespace pendrel
