/*
 * Describes the layouts of the main, options and image databases as lists of table definitions and
 * creates them through the schema editor. Small builders make single fields, shared lists join
 * these into rows, and the public table functions combine both, so that the base and the current
 * main layout differ just by what is appended. The create functions then run in a fixed order
 * inside one transaction: tables, helper indexes, version row. The helper indexes are worked out
 * from what the open file holds, not from a layout, so the same routine serves either main layout
 * and a file that already has some of them.
 */
#include "data/schema/schema.h"

#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "platform/dao/transactionguard.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel::schema {

namespace {

using dao::FieldDef;
using dao::FieldType;
using dao::IndexDef;
using dao::TableDef;

// Unless a caller passes true, the field is defined as not accepting the empty text; the base
// fields keep that default, while the Text fields added later pass true.
FieldDef text(const QString& name, int size, bool allowZeroLength = false)
{
    return {name, FieldType::Text, size, false, allowZeroLength};
}

// The size is 0 because a memo has no declared width; text() is the builder for fields with a
// limit.
FieldDef memo(const QString& name, bool allowZeroLength = false)
{
    return {name, FieldType::Memo, 0, false, allowZeroLength};
}

// For types that need neither a width nor the empty-text flag. A Text field made here would get
// size 0, so those go through text().
FieldDef typed(const QString& name, FieldType type)
{
    return {name, type, 0, false, false};
}

FieldDef longField(const QString& name)
{
    return typed(name, FieldType::Long);
}

// The base fields of Roof, without the address type of the older layout.
QList<FieldDef> baseRoofFields()
{
    return {
        longField(u"RoofNumber"_s),
        text(u"RoofName"_s, 50),
        text(u"sortName"_s, 50),
        text(u"Address1"_s, 50),
        text(u"Address2"_s, 50),
        text(u"City"_s, 30),
        text(u"State"_s, 20),
        text(u"Zip"_s, 20),
        text(u"Country"_s, 40),
        text(u"Phone"_s, 25),
        text(u"Fax"_s, 25),
        text(u"Email"_s, 50),
        typed(u"Anniversary"_s, FieldType::DateTime),
        memo(u"Notes"_s),
        typed(u"RoofListed"_s, FieldType::YesNo),
        typed(u"RoofSelected"_s, FieldType::YesNo),
    };
}

// RoofNumber ties a person to a row of Roof, and PersonNumber identifies the person. The list is
// shared by both main layouts, so a field added here also enters the base layout, from which
// upgrades start; fields of the current layout belong in officePersonFields().
QList<FieldDef> basePersonFields()
{
    return {
        longField(u"RoofNumber"_s),
        longField(u"PersonNumber"_s),
        text(u"FirstName"_s, 20),
        text(u"LastName"_s, 30),
        text(u"work"_s, 50),
        text(u"WorkPhone"_s, 25),
        typed(u"BirthDate"_s, FieldType::DateTime),
        typed(u"BirthMonthNumber"_s, kDayMonthNumberType),
        typed(u"BirthDayNumber"_s, kDayMonthNumberType),
        text(u"Email"_s, kPersonEmailSize),
        memo(u"Notes"_s),
        typed(u"PersonListed"_s, FieldType::YesNo),
        typed(u"PersonSelected"_s, FieldType::YesNo),
    };
}

// The five custom fields, each Text 50 accepting the empty text.
QList<FieldDef> customFields()
{
    QList<FieldDef> fields;
    // Counts from 1 because the number becomes part of the name: i = 1 gives Custom1 and i = 5
    // gives Custom5.
    for (int i = 1; i <= 5; ++i)
        fields.append(text(u"Custom%1"_s.arg(i), 50, true));
    return fields;
}

// The fields that the Office edition added to Roof, in the order they are
// appended.
QList<FieldDef> officeRoofFields()
{
    QList<FieldDef> fields{
        text(u"Company"_s, 40, true),
        text(u"Title"_s, 20, true),
        text(u"JobTitle"_s, 30, true),
        text(u"FirstName"_s, 30, true),
        text(u"MiddleName"_s, 30, true),
        text(u"LastName"_s, 30, true),
        text(u"Address3"_s, 50, true),
        text(u"Office"_s, 25, true),
        text(u"Pager"_s, 25, true),
        text(u"OtherPhone"_s, 25, true),
        text(u"Email2"_s, 50, true),
        text(u"Website"_s, 50, true),
        typed(u"Birthdate"_s, FieldType::DateTime),
    };
    // The custom fields come last, which makes 13 + 5 = 18 fields appended to Roof.
    return fields + customFields();
}

// The counterpart of officeRoofFields() for Person. The two lists differ because the base tables
// do: Person already has FirstName, LastName and BirthDate but lacks Anniversary, while Roof has
// Anniversary and lacks the others. Cell stands in this list, whereas mainTables() adds it to Roof
// separately.
QList<FieldDef> officePersonFields()
{
    QList<FieldDef> fields{
        text(u"Title"_s, 20, true),
        text(u"JobTitle"_s, 30, true),
        text(u"MiddleName"_s, 30, true),
        text(u"Phone"_s, 25, true),
        text(u"Office"_s, 25, true),
        text(u"Fax"_s, 25, true),
        text(u"Cell"_s, 25, true),
        text(u"Pager"_s, 25, true),
        text(u"OtherPhone"_s, 25, true),
        text(u"Email2"_s, 50, true),
        text(u"Website"_s, 50, true),
        typed(u"Anniversary"_s, FieldType::DateTime),
    };
    return fields + customFields();
}

TableDef roofTypeTable()
{
    return {u"RoofType"_s,
            {longField(u"RoofTypeNumber"_s), text(u"Description"_s, kRoofTypeDescriptionSize)},
            {}};
}

// NumberOptions and StringOptions, alike in both databases.
TableDef numberOptionsTable()
{
    return {u"NumberOptions"_s,
            {longField(u"OptionNumber"_s), typed(u"Option"_s, FieldType::Double),
             text(u"OptionDescription"_s, kOptionDescriptionSize, true)},
            {}};
}

TableDef stringOptionsTable()
{
    return {u"StringOptions"_s,
            {longField(u"OptionNumber"_s), text(u"Option"_s, kOptionTextSize, true),
             text(u"OptionDescription"_s, kOptionDescriptionSize, true)},
            {}};
}

TableDef programVersionTable()
{
    return {u"ProgramVersion"_s,
            {typed(u"ProgramVersion"_s, FieldType::Single),
             typed(u"versiondate"_s, FieldType::DateTime)},
            {}};
}

// The base fields of the two report work tables, which no part of the
// program reads any more.
QList<FieldDef> baseRptBirthdayFields()
{
    return {text(u"FullName"_s, kRptBirthdayNameSize), typed(u"BirthDate"_s, FieldType::DateTime),
            typed(u"BirthMonth"_s, FieldType::Integer)};
}

QList<FieldDef> baseRptLabelsFields()
{
    return {memo(u"LabelText"_s)};
}

// Holds bare household numbers. No index is defined, so the layout itself does not keep a number
// from appearing twice. Both the main and the options database have this table and its counterpart
// for persons.
TableDef roofSelectionsTable()
{
    return {u"RoofSelections"_s, {longField(u"RoofNumber"_s)}, {}};
}

TableDef personSelectionsTable()
{
    return {u"PersonSelections"_s, {longField(u"PersonNumber"_s)}, {}};
}

// Creates the tables in list order through one editor. It opens no transaction itself; callers
// hold one, so that a failure at a later table does not commit the earlier ones.
void createTables(dao::Database& db, const QList<TableDef>& tables)
{
    dao::SchemaEditor editor(db);
    for (const TableDef& table : tables)
        editor.createTable(table);
}

} // namespace

QList<dao::TableDef> mainTables()
{
    // Order matters here: 16 base fields, then Cell, then the 18 Office and custom fields, 35 in
    // all.
    QList<FieldDef> roof = baseRoofFields();
    roof.append(text(u"Cell"_s, 25, true));
    roof += officeRoofFields();

    const QList<FieldDef> person = basePersonFields() + officePersonFields();

    QList<FieldDef> rptBirthday = baseRptBirthdayFields();
    // Written out in full because text() fixes the fourth member to false and this field needs it
    // true.
    rptBirthday.append({u"DayOfMonthski"_s, FieldType::Text, 5, true, true});

    QList<FieldDef> rptLabels = baseRptLabelsFields();
    rptLabels.append(longField(u"RoofNumber"_s));
    rptLabels.append(longField(u"PersonNumber"_s));

    QList<FieldDef> pieceLayout{text(u"PieceName"_s, 25), longField(u"ItemNumber"_s)};
    // Positions and sizes are stored as text like the alignments, so a reader has to convert them
    // to numbers.
    for (const QString& name : {u"AlignHorizontal"_s, u"AlignVertical"_s, u"BorderStyle"_s,
                                u"Height"_s, u"Width"_s, u"Left"_s, u"Top"_s})
        pieceLayout.append(text(name, dao::kDefaultTextSize));
    pieceLayout.append(typed(u"IsVisible"_s, FieldType::YesNo));

    // RoofAssIndex and the other two-column indexes serve lookups that start with their first
    // column. Looking up RoofTypeAssignment by RoofType alone therefore needs the separate helper
    // index listed further down.
    return {
        {u"Roof"_s, roof, {}},
        {u"Person"_s, person,
         {IndexDef{u"PersonNumber"_s, {u"PersonNumber"_s}, false, true, true}}},
        roofTypeTable(),
        {u"RoofTypeAssignment"_s,
         {longField(u"RoofNumber"_s), longField(u"RoofType"_s)},
         {IndexDef{u"RoofAssIndex"_s, {u"RoofNumber"_s, u"RoofType"_s}, true, true, true}}},
        programVersionTable(),
        numberOptionsTable(),
        stringOptionsTable(),
        {u"PieceLayout"_s, pieceLayout,
         {IndexDef{u"PieceNameIndex"_s, {u"PieceName"_s, u"ItemNumber"_s}, true, true, true}}},
        {u"Font"_s,
         {longField(u"ID"_s), typed(u"Bold"_s, FieldType::YesNo), longField(u"Charset"_s),
          typed(u"Italic"_s, FieldType::YesNo), text(u"Name"_s, 100, true),
          longField(u"Size"_s), typed(u"StrikeThrough"_s, FieldType::YesNo),
          typed(u"Underline"_s, FieldType::YesNo), longField(u"Weight"_s)},
         {}},
        {u"MemoOptions"_s,
         {longField(u"OptionNumber"_s), memo(u"Option"_s, true),
          text(u"OptionDescription"_s, 25, true)},
         {}},
        {u"RptBirthday"_s, rptBirthday, {}},
        {u"RptLabels"_s, rptLabels, {}},
        {u"EnumTable"_s,
         {text(u"TypeName"_s, 25), longField(u"ItemNumber"_s), text(u"Description"_s, 25)},
         {IndexDef{u"TypeItem"_s, {u"TypeName"_s, u"ItemNumber"_s}, true, true, true}}},
        personSelectionsTable(),
        roofSelectionsTable(),
    };
}

// In this layout a household has a single type, held in Roof.RoofType; the current layout drops
// that field and keeps household and type pairs in RoofTypeAssignment instead. The PersonNumber
// index also carries none of the flags that mainTables() gives it.
QList<dao::TableDef> baseMainTables()
{
    QList<FieldDef> roof = baseRoofFields();
    roof.append(longField(u"RoofType"_s));
    return {
        {u"Roof"_s, roof, {IndexDef{u"RoofType"_s, {u"RoofType"_s}}}},
        {u"Person"_s, basePersonFields(), {IndexDef{u"PersonNumber"_s, {u"PersonNumber"_s}}}},
        roofTypeTable(),
        numberOptionsTable(),
        stringOptionsTable(),
        programVersionTable(),
        {u"RptBirthday"_s, baseRptBirthdayFields(), {}},
        {u"RptLabels"_s, baseRptLabelsFields(), {}},
    };
}

QList<dao::TableDef> optionsTables()
{
    // Built by the same functions as the main database's tables, so code that fills NumberOptions
    // can work on either database.
    return {numberOptionsTable(), stringOptionsTable(), roofSelectionsTable(),
            personSelectionsTable()};
}

QList<dao::TableDef> imagesTables()
{
    // ImageNumber and CategoryNumber are counters in their own tables but plain Long fields in
    // ImageCategory, which must store numbers handed out elsewhere. CategoryNumber has its own
    // index there because the pair index starts with ImageNumber.
    return {
        {u"Image"_s,
         {typed(u"ImageNumber"_s, FieldType::Counter), text(u"imagename"_s, kImageNameSize, true),
          typed(u"blob"_s, FieldType::LongBinary), longField(u"FileSize"_s)},
         {IndexDef{u"PrimaryKey"_s, {u"ImageNumber"_s}, true},
          IndexDef{u"imagename"_s, {u"imagename"_s}}}},
        {u"Category"_s,
         {typed(u"CategoryNumber"_s, FieldType::Counter),
          text(u"Description"_s, kCategoryDescriptionSize, true)},
         {IndexDef{u"PrimaryKey"_s, {u"CategoryNumber"_s}, true}}},
        {u"ImageCategory"_s,
         {longField(u"ImageNumber"_s), longField(u"CategoryNumber"_s)},
         {IndexDef{u"ImageCategory"_s, {u"ImageNumber"_s, u"CategoryNumber"_s}, false, true,
                   true},
          IndexDef{u"CategoryNumber"_s, {u"CategoryNumber"_s}}}},
    };
}

void ensureImagesTables(dao::Database& db)
{
    QList<TableDef> missing;
    {
        // Tables are compared by name alone: one that exists with other fields counts as present
        // and is not altered.
        const dao::SchemaEditor editor(db);
        for (const TableDef& table : imagesTables())
            if (!editor.tableExists(table.name))
                missing.append(table);
    }
    // Returning before the transaction opens keeps a complete database free of any write.
    if (missing.isEmpty())
        return;
    dao::TransactionGuard transaction(db);
    createTables(db, missing);
    transaction.commit();
}

namespace {

// The order of the fields matters twice: it is the column order of the index, and it forms part of
// the name by which an existing index is found.
struct HelperIndex
{
    QString table;
    QStringList fields;
};

// The indexes for speed that the file lacks and can take now.
QList<HelperIndex> helperIndexesToMake(dao::Database& db)
{
    // Keys and links that lookups and the key routines' maximum go through,
    // the listing in sort-name order, whose index holds every column the
    // listing shows so that it is read in order without a visit to each row,
    // the household name that a new household and every imported record
    // are looked up by for a duplicate, and the names and company that a
    // new Office household is looked up by for one.
    // Person.PersonNumber needs none: its index PersonNumber stands in every
    // layout.
    const HelperIndex helpers[] = {
        {u"Roof"_s, {u"RoofNumber"_s}},
        {u"Roof"_s, {u"sortName"_s, u"RoofName"_s, u"RoofNumber"_s}},
        {u"Roof"_s, {u"RoofName"_s}},
        {u"Roof"_s, {u"LastName"_s, u"FirstName"_s}},
        {u"Roof"_s, {u"Company"_s}},
        {u"Person"_s, {u"RoofNumber"_s}},
        {u"RoofType"_s, {u"RoofTypeNumber"_s}},
        {u"RoofTypeAssignment"_s, {u"RoofType"_s}},
    };
    dao::SchemaEditor editor(db);
    // A layout without the fields (a Home file before the Office fields were
    // added to it) gets the index once it has them.
    const auto hasFields = [&editor](const HelperIndex& helper) {
        // Names are compared without regard to case, as SQLite does for column names, so a file
        // that spells a column differently still qualifies.
        QStringList names;
        for (const FieldDef& field : editor.fields(helper.table))
            names.append(field.name);
        return std::all_of(helper.fields.begin(), helper.fields.end(), [&](const QString& name) {
            return names.contains(name, Qt::CaseInsensitive);
        });
    };
    const auto made = [&db](const HelperIndex& helper) {
        // An index is recognised by its name, for example pendrel_help_Roof_LastName_FirstName.
        // This pattern must match the names createHelperIndex gives; otherwise a finished index
        // would be reported missing on each call.
        dao::Statement found(db.connection()->handle(),
                             u"SELECT 1 FROM sqlite_schema WHERE type = 'index' "
                             "AND name = ? COLLATE NOCASE"_s,
                             dao::SqlContext::Read,
                             {u"pendrel_help_"_s + helper.table + u'_' + helper.fields.join(u'_')});
        return found.step();
    };
    QList<HelperIndex> toMake;
    // The tests run from left to right, so fields are read just for a table that exists. In a
    // fresh base layout five of the eight qualify: Roof has no LastName or Company there, and
    // RoofTypeAssignment does not exist. In the current layout all eight do.
    for (const HelperIndex& helper : helpers)
        if (editor.tableExists(helper.table) && hasFields(helper) && !made(helper))
            toMake.append(helper);
    return toMake;
}

} // namespace

bool helperIndexesMissing(dao::Database& db)
{
    // Uses the same selection as createHelperIndexes(), so the two cannot disagree, and changes
    // nothing in the file.
    return !helperIndexesToMake(db).isEmpty();
}

void createHelperIndexes(dao::Database& db)
{
    dao::SchemaEditor editor(db);
    // The list is complete before the first index is made, so the creation does not affect the
    // selection. With nothing missing the loop does nothing, which makes repeated calls harmless.
    for (const HelperIndex& helper : helperIndexesToMake(db))
        editor.createHelperIndex(helper.table, helper.fields);
}

// Appends a row without looking for an existing one, so a second call would leave two version
// rows. The ProgramVersion table must exist already.
void addVersionRow(dao::Database& db, double version, const QDate& versionDate)
{
    dao::Recordset rs = db.openRecordset(u"ProgramVersion"_s);
    rs.addNew();
    rs.setField(u"ProgramVersion"_s, dao::Value(version));
    // The column holds a date with a time, so the date is stored as midnight at its start.
    rs.setField(u"versiondate"_s, dao::Value(QDateTime(versionDate, QTime(0, 0))));
    rs.update();
}

void createMainDatabase(dao::Database& db)
{
    dao::TransactionGuard transaction(db);
    // Tables come first because the helper indexes are chosen from the tables found and the
    // version row needs its table. Run before them, createHelperIndexes() would find no table and
    // add nothing.
    createTables(db, mainTables());
    createHelperIndexes(db);
    addVersionRow(db, kCurrentVersion, kCurrentVersionDate);
    transaction.commit();
}

void createBaseMainDatabase(dao::Database& db, double version, const QDate& versionDate)
{
    dao::TransactionGuard transaction(db);
    // The same order as in createMainDatabase(), but the version comes from the caller and is not
    // checked against the layout, which is the base one whatever number is passed.
    createTables(db, baseMainTables());
    createHelperIndexes(db);
    addVersionRow(db, version, versionDate);
    transaction.commit();
}

void createOptionsDatabase(dao::Database& db)
{
    dao::TransactionGuard transaction(db);
    // Needs no helper indexes or version row: none of these tables is in the helper list, and
    // ProgramVersion is not among them.
    createTables(db, optionsTables());
    transaction.commit();
}

} // namespace pendrel::schema
