/*
 * Brings the main database from version 1.01 to 3.1, one function for each version. Each hands
 * runUpgradeStep its version, date and a body of numbered steps; runUpgradeStep opens the
 * transaction, runs the body, then writes the version and commits. The helpers build field and
 * index definitions and write lists of number options. The functions must run in ascending order,
 * since a later one uses what an earlier one left: 3.0, for instance, copies option 50, which 2.0
 * sets.
 */
#include "data/upgrade/upgradesteps.h"

#include "data/upgrade/exporttemplate.h"
#include "data/upgrade/upgradestep.h"
#include "foundation/edition/edition.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

using dao::FieldDef;
using dao::FieldType;
using dao::IndexDef;
using upgrade::runUpgradeStep;

FieldDef longField(const QString& name)
{
    return {name, FieldType::Long};
}

FieldDef yesNoField(const QString& name)
{
    return {name, FieldType::YesNo};
}

// A text field; size 0 takes the engine's default text size.
FieldDef textField(const QString& name, int size, bool allowZeroLength = false)
{
    // The last value lets the field hold an empty text; it is off unless the caller asks for it.
    return {name, FieldType::Text, size, false, allowZeroLength};
}

// An index with Primary, Unique and Required set.
IndexDef primaryIndex(const QString& name, const QStringList& fields)
{
    return {name, fields, true, true, true};
}

// A number option and the value a step writes into it.
struct Setting
{
    int32_t number;
    int value;
};

void writeSettings(std::initializer_list<Setting> settings)
{
    // Written in list order, so a number listed twice would end with its later value.
    for (const Setting& setting : settings)
        SetNOption(setting.number, QVariant(setting.value));
}

} // namespace

bool ConvertDatabase()
{
    // The 20 is the line of the version write, which puts the commit at 30; it has to lie above
    // the body's own line numbers, here just 10.
    return runUpgradeStep(u"ConvertDatabase", 1.01, QDate(1999, 2, 21), 20, [](Steps& step) {
        step(10, [] {
            dao::SchemaEditor(MainDatabase)
                .addField(u"RptBirthday"_s, {u"DayOfMonthski"_s, FieldType::Text, 5, true, true});
        });
    });
}

bool ConvertDatabase12()
{
    return runUpgradeStep(u"ConvertDatabase12", 1.2, QDate(2003, 7, 29), 50, [](Steps& step) {
        // Always a new row, in the main database whatever the edition.
        dao::Recordset options;
        step(10, [&] { options = MainDatabase.openRecordset(u"NumberOptions"_s); });
        step(20, [&] { options.addNew(); });
        step(30, [&] {
            options.setField(u"OptionNumber"_s, dao::Value(4));
            options.setField(u"Option"_s, dao::Value(0));
            options.setField(u"OptionDescription"_s, dao::Value(u"Include Country in Label"_s));
        });
        step(40, [&] { options.update(); });
    });
}

bool ConvertDatabase20()
{
    return runUpgradeStep(u"ConvertDatabase20", 2.0, QDate(2004, 10, 1), 90, [](Steps& step) {
        step(10, [] {
            dao::SchemaEditor(MainDatabase)
                .createTable({u"Font"_s,
                              {longField(u"ID"_s), yesNoField(u"Bold"_s), longField(u"Charset"_s),
                               yesNoField(u"Italic"_s), textField(u"Name"_s, 100, true),
                               longField(u"Size"_s), yesNoField(u"StrikeThrough"_s),
                               yesNoField(u"Underline"_s), longField(u"Weight"_s)},
                              {}});
        });
        step(20, [] {
            dao::SchemaEditor(MainDatabase)
                .createTable({u"MemoOptions"_s,
                              {longField(u"OptionNumber"_s),
                               {u"Option"_s, FieldType::Memo, 0, false, true},
                               textField(u"OptionDescription"_s, 25, true)},
                              {}});
        });
        step(30, [] {
            dao::SchemaEditor(MainDatabase).addField(u"RptLabels"_s, longField(u"RoofNumber"_s));
        });
        step(40, [] {
            dao::SchemaEditor(MainDatabase).addField(u"Roof"_s, textField(u"Cell"_s, 25, true));
        });
        // ConvertDatabase30 later copies option 50 into 60 to 63. It also writes 9, 13, 15 and 18
        // again with these same values, so a change made to them between the two versions does not
        // last.
        step(50, [] {
            writeSettings({{13, 1}, {18, 1}, {15, 1}, {50, 1}, {9, 0}, {100, 1}, {101, 1},
                           {102, 1}, {200, 500}, {201, 500}, {202, 1000}, {203, 1000},
                           {313, 1}, {314, 1}});
        });
        // PictureFont is shared and changed in place: it keeps this size and name after the step,
        // and its other attributes stay as they were.
        step(60, [] {
            PictureFont.setSize(10);
            PictureFont.setName(u"Arial"_s);
        });
        step(70, [] {
            for (int32_t slot = 1; slot <= 6; ++slot)
                SaveFont(slot, PictureFont);
        });
        if (!IsThisOfficeEdition())
            upgrade::upgradeExportTemplate20(step, 80, upgrade::exportTemplateUpgradePath());
    });
}

// The order protects the address types: the new table is created, filled from Roof.RoofType, and
// then the old field is deleted. One transaction covers these changes, so a step left halfway
// gives the old field back.
bool ConvertDatabase30()
{
    return runUpgradeStep(u"ConvertDatabase30", 3.0, QDate(2005, 3, 1), 130, [](Steps& step) {
        step(10, [] {
            dao::SchemaEditor(MainDatabase)
                .createTable({u"RoofTypeAssignment"_s,
                              {longField(u"RoofNumber"_s), longField(u"RoofType"_s)},
                              {primaryIndex(u"RoofAssIndex"_s, {u"RoofNumber"_s, u"RoofType"_s})}});
        });

        // Each household's single type becomes its assignment row.
        dao::Recordset roof;
        dao::Recordset assignments;
        step(20, [&] {
            roof = MainDatabase.openRecordset(u"select * from roof"_s, dao::RecordsetType::Snapshot);
            assignments = MainDatabase.openRecordset(u"RoofTypeAssignment"_s);
        });
        for (;;) {
            upgrade::leaveWhenRolledBack(step);
            // Starts as false so that an end test that fails and is ignored ends the loop instead
            // of adding a row from an unknown position.
            bool more = false;
            step(30, [&] { more = !roof.eof(); });
            if (!more)
                break;
            step(40, [&] {
                // The new table's index has Required set and would refuse a Null type. Household
                // 12 with type 3 becomes the row (12, 3); with a Null type it becomes (12, 0).
                const dao::Value type = roof.field(u"ROOFTYPE"_s);
                assignments.addNew();
                assignments.setField(u"RoofNumber"_s, roof.field(u"RoofNumber"_s));
                // A household without a type gets "no type".
                assignments.setField(u"RoofType"_s, type.isNull() ? dao::Value(0) : type);
                assignments.update();
            });
            step(50, [&] { roof.moveNext(); });
        }
        // Both recordsets are let go before Roof's index and field are deleted, because a table
        // still open for reading can refuse a change of its layout.
        roof = {};
        assignments = {};

        // The old field goes only with its index of exactly that name.
        QList<IndexDef> indexes;
        // The list is a local copy, so deleting an index inside the loop does not disturb the
        // loop. If reading it fails and is ignored, it stays empty and nothing is deleted.
        step(60, [&] { indexes = dao::SchemaEditor(MainDatabase).indexes(u"Roof"_s); });
        for (const IndexDef& index : indexes) {
            // The comparison respects letter case: with an index named "rooftype" both that index
            // and the field stay.
            if (index.name != u"RoofType")
                continue;
            // The index goes first, since a field cannot be deleted while an index still covers
            // it.
            step(70, [] { dao::SchemaEditor(MainDatabase).deleteIndex(u"Roof"_s, u"RoofType"_s); });
            step(80, [] { dao::SchemaEditor(MainDatabase).deleteField(u"Roof"_s, u"RoofType"_s); });
        }

        if (!IsThisOfficeEdition())
            upgrade::upgradeExportTemplate30(step, 85, upgrade::exportTemplateUpgradePath());
        step(90, [] {
            PictureFont.setSize(10);
            PictureFont.setName(u"Arial"_s);
            PictureFont.setUnderline(false);
            PictureFont.setBold(false);
        });
        step(100, [] { SaveFont(7, PictureFont); });
        step(110, [] {
            // The common column count becomes each report's own.
            for (int32_t option = 60; option <= 63; ++option)
                SetNOption(option, QVariant(GetNOption(50, -1)));
            writeSettings({{52, 0}, {53, 0}, {54, 0}, {55, 0}});
            // Option 28 must be copied before the next statement sets it to 0. If it holds 3, then
            // 27 becomes 3 and 28 becomes 0; the other way round, 27 would get 0 and the old value
            // would be lost.
            SetNOption(27, QVariant(GetNOption(28, -1)));
            writeSettings({{28, 0}, {103, 0}, {10, 1}, {9, 0}, {11, 1}, {13, 1}, {15, 1},
                           {18, 1}, {143, 1}, {144, 1}, {142, 1}, {145, 0}});
        });
    });
}

bool ConvertDatabase31()
{
    return runUpgradeStep(u"ConvertDatabase31", 3.1, QDate(2006, 1, 1), 20, [](Steps& step) {
        step(10, [] {
            // The two key fields come first, then seven text fields of the engine's default size,
            // measures such as Height and Width included.
            QList<FieldDef> fields{textField(u"PieceName"_s, 25), longField(u"ItemNumber"_s)};
            for (const QString& name : {u"AlignHorizontal"_s, u"AlignVertical"_s,
                                        u"BorderStyle"_s, u"Height"_s, u"Width"_s, u"Left"_s,
                                        u"Top"_s})
                fields.append(textField(name, 0));
            // The key is the pair of fields: a piece can have items 1 and 2, but a second row with
            // the same name and item 1 is refused.
            dao::SchemaEditor(MainDatabase)
                .createTable({u"PieceLayout"_s, fields,
                              {primaryIndex(u"PieceNameIndex"_s,
                                            {u"PieceName"_s, u"ItemNumber"_s})}});
        });
    });
}

} // namespace pendrel
