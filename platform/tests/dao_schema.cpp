// Tables, fields and indexes made through definitions: listing them with
// their flags, engine index names that SQLite would take for table names,
// fields added to tables that hold rows, and the errors of each change.

#include "dao_fixture.h"

#include <functional>

using namespace pendrel;
using namespace pendrel::dao;
using namespace pendrel::dao::test;

namespace {

using DaoSchema = DaoTest;

// Names of the SQLite indexes of a table.
QStringList sqliteIndexes(Database& db, const QString& table)
{
    QStringList names;
    // SQLite's own catalogue is read here, not SchemaEditor::indexes(), so helper indexes are
    // counted along with the engine's. The name is passed as a parameter and compared by SQLite,
    // so callers spell the table as it was created.
    Recordset rs(db, u"select name from sqlite_schema where type = 'index' and tbl_name = ?"_s,
                 RecordsetType::Snapshot, {table});
    for (; !rs.eof(); rs.moveNext())
        names.append(rs.field(u"name"_s).toString());
    return names;
}

// One table made here and the fixture's Roof are read back through SchemaEditor, field by field
// and flag by flag. Nothing is inserted; only the definitions are tested.
TEST_F(DaoSchema, TablesListTheirFieldsAndIndexesWithTheirFlags)
{
    Database db = openWithRoof();
    SchemaEditor schema(db);
    schema.createTable({u"PieceLayout"_s,
                        {{u"PieceName"_s, FieldType::Text, 25},
                         {u"ItemNumber"_s, FieldType::Long},
                         {u"Height"_s, FieldType::Text},
                         {u"Weight"_s, FieldType::Single},
                         {u"Size"_s, FieldType::Integer},
                         {u"Charset"_s, FieldType::Byte},
                         {u"Amount"_s, FieldType::Currency},
                         {u"ProgramVersion"_s, FieldType::Double}},
                        {{u"PieceNameIndex"_s, {u"PieceName"_s, u"ItemNumber"_s}, true}}});

    // Roof existed first and still comes second, so the list does not follow the order of
    // creation.
    EXPECT_EQ(schema.tables(), (QStringList{u"PieceLayout"_s, u"Roof"_s}));
    EXPECT_TRUE(schema.tableExists(u"ROOF"_s));
    EXPECT_FALSE(schema.tableExists(u"Person"_s));
    // A name with the layer's own prefix is not reported as a table, so the bookkeeping stays out
    // of sight of callers.
    EXPECT_FALSE(schema.tableExists(u"pendrel_dao_fields"_s));

    const QList<FieldDef> roof = schema.fields(u"roof"_s);
    // An assertion that ends the test is needed here, because the loop below indexes expected[] up
    // to roof.size(); an eighth field would read past its end.
    ASSERT_EQ(roof.size(), 7);
    // Size is 0 for each type that has no declared length. Required and allowZeroLength are
    // independent: DayOfMonthski has both, so it refuses Null but takes ''. That is why the
    // inserts in the tests below pass '' for it.
    const struct
    {
        QString name;
        FieldType type;
        int size;
        bool required, allowZeroLength;
    } expected[] = {
        {u"RoofNumber"_s, FieldType::Long, 0, false, false},
        {u"RoofName"_s, FieldType::Text, 50, false, false},
        {u"Cell"_s, FieldType::Text, 25, false, true},
        {u"DayOfMonthski"_s, FieldType::Text, 5, true, true},
        {u"Notes"_s, FieldType::Memo, 0, false, true},
        {u"RoofListed"_s, FieldType::YesNo, 0, false, false},
        {u"Anniversary"_s, FieldType::DateTime, 0, false, false},
    };
    for (int i = 0; i < roof.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(roof[i].name, expected[i].name);
        EXPECT_EQ(roof[i].type, expected[i].type);
        EXPECT_EQ(roof[i].size, expected[i].size);
        EXPECT_EQ(roof[i].required, expected[i].required);
        EXPECT_EQ(roof[i].allowZeroLength, expected[i].allowZeroLength);
    }
    const QList<FieldDef> layout = schema.fields(u"PieceLayout"_s);
    // Height was defined as Text without a size, so the definition's default must come back, not
    // 0.
    EXPECT_EQ(layout[2].size, kDefaultTextSize);
    EXPECT_EQ(layout[3].type, FieldType::Single);
    EXPECT_EQ(layout[4].type, FieldType::Integer);
    EXPECT_EQ(layout[5].type, FieldType::Byte);
    EXPECT_EQ(layout[6].type, FieldType::Currency);
    EXPECT_EQ(layout[7].type, FieldType::Double);

    const QList<IndexDef> indexes = schema.indexes(u"PieceLayout"_s);
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes[0].name, u"PieceNameIndex"_s);
    EXPECT_EQ(indexes[0].fields, (QStringList{u"PieceName"_s, u"ItemNumber"_s}));
    // The definition set only the first flag, primary; unique and required must follow from it.
    EXPECT_TRUE(indexes[0].primary && indexes[0].unique && indexes[0].required);
}

// Each definition breaks one rule and must fail with that rule's error number, leaving nothing
// behind in the database.
TEST_F(DaoSchema, CreatingATableRefusesBadDefinitions)
{
    Database db = openWithRoof();
    SchemaEditor schema(db);
    // Roof is taken in whatever case it is written (3010). A table without fields gives 3264, two
    // field names that differ only in case 3191, an undefined type 3259, and an index on a field
    // the table does not have 3265.
    const struct
    {
        TableDef table;
        int error;
    } cases[] = {
        {{u"Roof"_s, {{u"X"_s}}}, 3010},
        {{u"rOOF"_s, {{u"X"_s}}}, 3010},
        {{u"Empty"_s, {}}, 3264},
        {{u"Twice"_s, {{u"Name"_s}, {u"NAME"_s}}}, 3191},
        {{u"BadType"_s, {{u"X"_s, FieldType::Undefined}}}, 3259},
        {{u"BadIndex"_s, {{u"X"_s}}, {{u"Ix"_s, {u"Y"_s}}}}, 3265},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.name.toStdString());
        // createTable must throw for each case; errorOf turns the error into its number, so the
        // loop goes on to the next definition.
        EXPECT_EQ(errorOf([&] { schema.createTable(c.table); }), c.error);
    }
    EXPECT_EQ(schema.tables(), QStringList{u"Roof"_s});   // nothing half made
}

// SQLite keeps tables and indexes in one namespace, while here an index may be called like a
// table. The two tables each get an index named after the other, which covers both orders of
// creation.
TEST_F(DaoSchema, AnIndexMayShareItsNameWithATable)
{
    Database db = open();
    SchemaEditor schema(db);
    // The index is made before the table of that name, and after it.
    schema.createTable({u"Roof"_s,
                        {{u"RoofNumber"_s, FieldType::Long}, {u"RoofType"_s, FieldType::Long}},
                        {{u"RoofType"_s, {u"RoofType"_s}}}});
    // The index RoofType already exists on Roof at this point. If it were stored in SQLite under
    // its plain name, this table could not be created.
    schema.createTable({u"RoofType"_s,
                        {{u"RoofTypeNumber"_s, FieldType::Long},
                         {u"Description"_s, FieldType::Text, 40}}});
    // The reverse order: the table Roof is there when an index of that name is made. The flags
    // after the field list are primary and then unique, so this index is unique but not the key.
    schema.createIndex(u"RoofType"_s, {u"Roof"_s, {u"Description"_s}, false, true});

    EXPECT_EQ(schema.tables(), (QStringList{u"Roof"_s, u"RoofType"_s}));
    // Listed names are the ones given in the definitions, whatever the indexes are called inside
    // SQLite.
    EXPECT_EQ(schema.indexes(u"Roof"_s).value(0).name, u"RoofType"_s);
    EXPECT_EQ(schema.indexes(u"RoofType"_s).value(0).name, u"Roof"_s);
    EXPECT_TRUE(schema.indexes(u"RoofType"_s).value(0).unique);

    db.execute(u"insert into RoofType values (1, 'Family')"_s);
    // Unique text is compared without regard to case, so 'FAMILY' collides with 'Family'.
    EXPECT_EQ(errorOf([&] { db.execute(u"insert into RoofType values (2, 'FAMILY')"_s); }),
              3022);

    // The upgrade to address-type assignments removes the index, then the field.
    EXPECT_EQ(errorOf([&] { schema.deleteField(u"Roof"_s, u"ROOFTYPE"_s); }), 3280);
    // The index has to go first: while it uses the field, deleteField refuses with 3280. Field
    // names are matched in any case here too.
    schema.deleteIndex(u"Roof"_s, u"RoofType"_s);
    schema.deleteField(u"Roof"_s, u"ROOFTYPE"_s);
    EXPECT_TRUE(schema.indexes(u"Roof"_s).isEmpty());
    EXPECT_EQ(schema.fields(u"Roof"_s).size(), 1);
    // Deleting the index RoofType must touch neither the table of that name nor the index on it.
    EXPECT_TRUE(schema.tableExists(u"RoofType"_s));
    EXPECT_EQ(schema.indexes(u"RoofType"_s).size(), 1);
}

// Three fields are added to a table with three rows: one optional, one YesNo and one Required. The
// old rows must survive, and the new rules must apply to later writes both through a recordset and
// through SQL.
TEST_F(DaoSchema, AddingFieldsKeepsTheRows)
{
    Database db = openWithRoof();
    // DayOfMonthski is Required but allows a zero-length string, so '' is enough to get the row
    // in.
    for (int i = 1; i <= 3; ++i)
        db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (?, ?, '')"_s,
                   {i, u"Name"_s});
    SchemaEditor schema(db);
    schema.addField(u"Roof"_s, {u"Company"_s, FieldType::Text, 40, false, true});
    schema.addField(u"Roof"_s, {u"RoofSelected"_s, FieldType::YesNo});
    schema.addField(u"Roof"_s, {u"Code"_s, FieldType::Text, 5, true, false});
    // An existing field name is refused in any case, and a missing table gives 3265, the same
    // number as a missing field.
    EXPECT_EQ(errorOf([&] { schema.addField(u"Roof"_s, {u"company"_s}); }), 3191);
    EXPECT_EQ(errorOf([&] { schema.addField(u"Nowhere"_s, {u"X"_s}); }), 3265);

    Recordset rs(db, u"Roof"_s);
    rs.moveLast();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Name"_s);
    EXPECT_TRUE(rs.field(u"Company"_s).isNull());
    // A YesNo field has no Null state for the older rows: they read as false, unlike the Text
    // fields around it.
    EXPECT_EQ(rs.field(u"RoofSelected"_s), Value(false));
    EXPECT_TRUE(rs.field(u"Code"_s).isNull());   // older rows keep Null in a new Required field

    // The new field's rules hold for every write from now on.
    rs.edit();
    rs.setField(u"Company"_s, u"Acme"_s);
    // Code is still Null in this row, so the update fails although only Company was set. The edit
    // stays open after the failure: the next lines fill Code and call update() again without a new
    // edit().
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3314);
    rs.setField(u"Code"_s, u"ABC"_s);
    rs.update();
    // The successful update ended the edit, so setField fails with 3020 for that reason. The 41
    // characters, one over the limit of 40, are not what is reported.
    EXPECT_EQ(errorOf([&] { rs.setField(u"Company"_s, QString(41, u'x')); }), 3020);
    // The same 41 characters sent as SQL meet the length rule itself, so the limit holds for
    // writes that bypass recordsets.
    EXPECT_EQ(errorOf([&] {
                  db.execute(u"update Roof set Company = ?"_s, {QString(41, u'x')});
              }),
              3163);
}

// createIndex is tried against rows and definitions that rule it out, and each refusal must leave
// the list of indexes unchanged, both in the layer and in SQLite.
TEST_F(DaoSchema, IndexChangesRefuseWhatTheRowsOrFlagsForbid)
{
    Database db = openWithRoof();
    SchemaEditor schema(db);
    // The two names differ only in case, which makes them duplicates for a unique index. Neither
    // row sets Cell, so it is Null in both. The cases for ByName and ByCell depend on this.
    db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (1, 'Smith', '')"_s);
    db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (2, 'SMITH', '')"_s);
    // The three flags of an IndexDef are primary, unique and required, in that order. A name
    // already in use gives 3284 in any case, a second primary key 3283, duplicate values under a
    // unique index 3022, Null under a required one 3058. An empty field list gives 3264, an
    // unknown field or table 3265.
    const struct
    {
        QString table;
        IndexDef index;
        int error;
    } cases[] = {
        {u"Roof"_s, {u"primarykey"_s, {u"RoofName"_s}}, 3284},
        {u"Roof"_s, {u"Second"_s, {u"RoofName"_s}, true}, 3283},
        {u"Roof"_s, {u"ByName"_s, {u"RoofName"_s}, false, true}, 3022},
        {u"Roof"_s, {u"ByCell"_s, {u"Cell"_s}, false, false, true}, 3058},
        {u"Roof"_s, {u"ByNothing"_s, {u"Nothing"_s}}, 3265},
        {u"Roof"_s, {u"NoFields"_s, {}}, 3264},
        {u"Nowhere"_s, {u"X"_s, {u"X"_s}}, 3265},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index.name.toStdString());
        EXPECT_EQ(errorOf([&] { schema.createIndex(c.table, c.index); }), c.error);
    }
    EXPECT_EQ(schema.indexes(u"Roof"_s).size(), 1);
    // The SQLite count shows that a refused index, such as ByName failing on its duplicates,
    // leaves no half-made index behind.
    EXPECT_EQ(sqliteIndexes(db, u"Roof"_s).size(), 1);
    EXPECT_EQ(errorOf([&] { schema.deleteIndex(u"Roof"_s, u"Nothing"_s); }), 3265);
    EXPECT_EQ(errorOf([&] { schema.deleteField(u"Roof"_s, u"Nothing"_s); }), 3265);
    EXPECT_EQ(errorOf([&] { schema.deleteTable(u"Nowhere"_s); }), 3265);

    // A Required index refuses Null from then on.
    schema.createIndex(u"Roof"_s, {u"ByName"_s, {u"RoofName"_s}, false, false, true});
    // RoofName is left out and thus Null. The field itself is not Required, so only the new index
    // can refuse the row; 3058 tells this apart from the 3314 of a Required field.
    EXPECT_EQ(errorOf([&] {
                  db.execute(u"insert into Roof (RoofNumber, DayOfMonthski) values (3, '')"_s);
              }),
              3058);
}

// Helper indexes exist only in SQLite: they are missing from indexes(), put no rule on the rows
// and do not stand in the way of deleting their fields.
TEST_F(DaoSchema, HelperIndexesAreNotEngineIndexes)
{
    Database db = openWithRoof();
    SchemaEditor schema(db);
    // Table and field are written in another case than in the next call, which must still
    // recognise the index as the same one.
    schema.createHelperIndex(u"roof"_s, {u"roofname"_s});
    schema.createHelperIndex(u"Roof"_s, {u"RoofName"_s});   // made once
    schema.createHelperIndex(u"Roof"_s, {u"Cell"_s, u"RoofNumber"_s});
    EXPECT_EQ(schema.indexes(u"Roof"_s).size(), 1);
    // The key's index, one helper on RoofName and one on Cell with RoofNumber make three; a second
    // helper on RoofName would make four.
    EXPECT_EQ(sqliteIndexes(db, u"Roof"_s).size(), 3);
    db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (1, 'A', '')"_s);
    // The same RoofName twice is accepted, so a helper index is not unique.
    db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (2, 'A', '')"_s);
    EXPECT_EQ(errorOf([&] { schema.createHelperIndex(u"Roof"_s, {u"Nothing"_s}); }), 3265);

    // Deleting a field takes its helper indexes along.
    schema.deleteField(u"Roof"_s, u"Cell"_s);
    // Only the helper that included Cell is gone, even though it also covered RoofNumber. An
    // engine index on the field would have blocked the deletion with 3280.
    EXPECT_EQ(sqliteIndexes(db, u"Roof"_s).size(), 2);
}

// A new table under the name of a deleted one must start afresh, with no index, flag or check
// inherited from the old table.
TEST_F(DaoSchema, DeletingATableForgetsItsFlags)
{
    Database db = openWithRoof();
    SchemaEditor schema(db);
    schema.deleteTable(u"ROOF"_s);
    EXPECT_TRUE(schema.tables().isEmpty());
    // RoofName now allows zero length, the opposite of the fixture's definition, so a flag left
    // over from the old table would show.
    schema.createTable({u"Roof"_s, {{u"RoofName"_s, FieldType::Text, 50, false, true}}});
    EXPECT_TRUE(schema.indexes(u"Roof"_s).isEmpty());
    EXPECT_TRUE(schema.fields(u"Roof"_s).value(0).allowZeroLength);
    // The row count of 1 shows that no check of the old table is still refusing ''.
    EXPECT_EQ(db.execute(u"insert into Roof values ('')"_s), 1);
}

// The check triggers of the household table as earlier versions of the layer
// wrote them: one statement per rule, on every update.
const char* const kOldFormChecks[] = {
    R"(DROP TRIGGER "pendrel_dao_ins_Roof")",
    R"(DROP TRIGGER "pendrel_dao_upd_Roof")",
    R"(CREATE TRIGGER "pendrel_dao_ins_Roof" BEFORE INSERT ON "Roof" BEGIN
       SELECT RAISE(ABORT, 'dao:3315:Roof.RoofName') WHERE NEW."RoofName" = '';
       SELECT RAISE(ABORT, 'dao:3163:') WHERE length(NEW."RoofName") > 50;
       SELECT RAISE(ABORT, 'dao:3163:') WHERE length(NEW."Cell") > 25;
       SELECT RAISE(ABORT, 'dao:3314:Roof.DayOfMonthski') WHERE NEW."DayOfMonthski" IS NULL;
       SELECT RAISE(ABORT, 'dao:3163:') WHERE length(NEW."DayOfMonthski") > 5;
       SELECT RAISE(ABORT, 'dao:3058:') WHERE NEW."RoofNumber" IS NULL; END)",
    R"(CREATE TRIGGER "pendrel_dao_upd_Roof" BEFORE UPDATE ON "Roof" BEGIN
       SELECT RAISE(ABORT, 'dao:3315:Roof.RoofName') WHERE NEW."RoofName" = '';
       SELECT RAISE(ABORT, 'dao:3163:') WHERE length(NEW."RoofName") > 50;
       SELECT RAISE(ABORT, 'dao:3163:') WHERE length(NEW."Cell") > 25;
       SELECT RAISE(ABORT, 'dao:3314:Roof.DayOfMonthski') WHERE NEW."DayOfMonthski" IS NULL;
       SELECT RAISE(ABORT, 'dao:3163:') WHERE length(NEW."DayOfMonthski") > 5;
       SELECT RAISE(ABORT, 'dao:3058:') WHERE NEW."RoofNumber" IS NULL; END)",
};

// Hand-written writes to the household table, each breaking one rule or
// several at once (the first rule in field order decides), or none.
QList<std::pair<int, QString>> errorsOfWrites(Database& db)
{
    // The thirteen writes run in order on one table and build on each other: the first insert
    // supplies row 1 for the updates, so the table must be empty at the start. The sixth breaks
    // three rules at once: RoofName is empty, Cell has 26 characters for 25, and DayOfMonthski is
    // Null. The last one stores 25 'ø', which are 50 bytes in UTF-8, so the limit must count
    // characters and not bytes.
    const struct
    {
        QString sql;
        QList<Value> params;
    } writes[] = {
        {u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (1, 'A', '')"_s, {}},
        {u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (2, '', '')"_s, {}},
        {u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (2, ?, '')"_s,
         {QString(51, u'é')}},
        {u"insert into Roof (RoofNumber, RoofName) values (2, 'B')"_s, {}},
        {u"insert into Roof (RoofName, DayOfMonthski) values ('B', '')"_s, {}},
        {u"insert into Roof (RoofNumber, RoofName, Cell, DayOfMonthski) values (2, '', ?, null)"_s,
         {QString(26, u'x')}},
        {u"insert into Roof (RoofNumber, RoofName, Cell, DayOfMonthski) values (2, 'B', ?, '')"_s,
         {QString(26, u'x')}},
        {u"update Roof set RoofName = '' where RoofNumber = 1"_s, {}},
        {u"update Roof set DayOfMonthski = null where RoofNumber = 1"_s, {}},
        {u"update Roof set DayOfMonthski = '123456' where RoofNumber = 1"_s, {}},
        {u"update Roof set RoofNumber = null"_s, {}},
        {u"update Roof set Notes = 'fine', RoofListed = -1"_s, {}},
        {u"update Roof set Cell = ?"_s, {QString(25, u'ø')}},
    };
    QList<std::pair<int, QString>> errors;
    // Each write adds one entry, 0 with an empty text when it succeeds, so two result lists can be
    // compared position by position. The description is kept as well, which makes a difference in
    // the wording or the named field fail the comparison.
    for (const auto& write : writes) {
        try {
            db.execute(write.sql, write.params);
            errors.append({0, QString()});
        } catch (const AppError& error) {
            errors.append({error.number(), error.description()});
        }
    }
    return errors;
}

// The same writes are run three times: under the current checks, under the old form and after the
// rebuild. All three must give identical numbers and texts.
TEST_F(DaoSchema, ChecksOfAnEarlierFormKeepWorkingAndAreRebuiltOnce)
{
    // The lambda limits the life of this Database, so the connection is gone before the file is
    // removed and made anew below.
    const QList<std::pair<int, QString>> expected = [&] {
        Database db = openWithRoof();
        return errorsOfWrites(db);
    }();
    // If the first insert fails there is no row 1, the updates match nothing, and the rest of the
    // list would say little.
    ASSERT_EQ(expected[0].first, 0);
    EXPECT_EQ(expected[1].first, 3315);
    EXPECT_EQ(expected[2].first, 3163);
    EXPECT_EQ(expected[3].first, 3314);
    EXPECT_EQ(expected[4].first, 3058);
    EXPECT_EQ(expected[5].first, 3315);   // the first failing rule in field order
    EXPECT_EQ(expected[5].second,
              u"Field 'Roof.RoofName' cannot be a zero-length string."_s);

    QFile::remove(path());
    makeEmptyDatabase(path());
    Database db = openWithRoof();
    // openWithRoof has just made the current triggers, so the list drops these two before it
    // creates the old ones under the same names. The statements go straight to SQLite through the
    // raw handle, past Database::execute.
    for (const char* sql : kOldFormChecks)
        ASSERT_EQ(sqlite3_exec(db.connection()->handle(), sql, nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sql;
    EXPECT_EQ(errorsOfWrites(db), expected);

    // The run above left row 1 in the table; without this the first insert of the next run would
    // hit the key.
    db.execute(u"delete from Roof"_s);
    // The result is 1 although two triggers are replaced, so it counts tables and not triggers.
    // The second call returns 0 because the checks are already in the current form.
    EXPECT_EQ(SchemaEditor(db).updateCheckTriggers(), 1);
    EXPECT_EQ(SchemaEditor(db).updateCheckTriggers(), 0);
    Recordset triggers(db, u"select sql from sqlite_schema where type = 'trigger'"_s,
                       RecordsetType::Snapshot);
    int count = 0;
    // None of the old statements contains CASE, so finding it in each trigger shows that both were
    // really replaced.
    for (; !triggers.eof(); triggers.moveNext(), ++count)
        EXPECT_TRUE(triggers.field(u"sql"_s).toString().contains(u"CASE"_s));
    // One trigger for inserts and one for updates: the rebuild neither leaves an old one beside
    // the new nor loses one.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(errorsOfWrites(db), expected);
}

// removeChecks lifts the field rules from a table without changing its definition. A later change
// of the fields puts the checks back, for the old fields as well as the new one.
TEST_F(DaoSchema, ChecksTakenOffATableStayOffUntilItsFieldsChange)
{
    Database db = openWithRoof();
    SchemaEditor schema(db);
    EXPECT_TRUE(schema.hasChecks(u"roof"_s));
    schema.removeChecks(u"roof"_s);
    EXPECT_FALSE(schema.hasChecks(u"Roof"_s));
    // This row breaks two rules at once, 51 characters in a field of 50 and Null in the Required
    // DayOfMonthski, and is still stored.
    EXPECT_EQ(db.execute(u"insert into Roof (RoofNumber, RoofName) values (1, ?)"_s,
                         {QString(51, u'x')}),
              1);
    EXPECT_EQ(db.execute(u"update Roof set RoofName = ''"_s), 1);
    schema.removeChecks(u"Roof"_s);   // none left: nothing to do
    // A table without checks is accepted silently, but a table that does not exist is an error in
    // both calls.
    EXPECT_EQ(errorOf([&] { schema.removeChecks(u"Nowhere"_s); }), 3265);
    EXPECT_EQ(errorOf([&] { schema.hasChecks(u"Nowhere"_s); }), 3265);

    // The stored row has an empty RoofName and a Null DayOfMonthski, yet adding the field
    // succeeds: the checks apply to writes and are not run over existing rows.
    schema.addField(u"Roof"_s, {u"Code"_s, FieldType::Text, 5});
    EXPECT_TRUE(schema.hasChecks(u"Roof"_s));
    // The refused field is RoofName, not the new Code, which shows that the checks of the whole
    // table are back.
    EXPECT_EQ(errorOf([&] {
                  db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) "
                             u"values (2, '', '')"_s);
              }),
              3315);
}

TEST_F(DaoSchema, ARequiredFieldAddedLaterHoldsForEveryUpdate)
{
    // Rows from before the field came hold Null in it; changing any of their
    // fields, checked or not, fails until it is filled.
    Database db = openWithRoof();
    db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (1, 'A', '')"_s);
    SchemaEditor(db).addField(u"Roof"_s, {u"Code"_s, FieldType::Text, 5, true, false});
    // RoofListed has no rule of its own. The update must still run the check on Code, so checks
    // cannot be limited to the fields a statement names.
    EXPECT_EQ(errorOf([&] { db.execute(u"update Roof set RoofListed = -1"_s); }), 3314);
    EXPECT_EQ(errorOf([&] { db.execute(u"update Roof set Anniversary = '2020-01-01'"_s); }),
              3314);
    // The check looks at the values after the update, so the statement that fills Code passes
    // although the stored value is still Null.
    db.execute(u"update Roof set Code = 'X'"_s);
    db.execute(u"update Roof set RoofListed = -1"_s);
}

} // namespace

namespace {

TEST_F(DaoSchema, KeptStatementsFollowFieldsAddedByThisOrAnotherConnection)
{
    // Statements are kept for reuse; a "select *" kept from before a change
    // of the table must still show the table as it is now.
    Database db = openWithRoof();
    db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (1, 'A', '')"_s);
    // The SQL text is the same on each call, which is what lets a kept statement be used again.
    // The recordset closes when the lambda returns, so none is open while the table is changed.
    const auto fieldCount = [&] {
        Recordset rs(db, u"select * from Roof where RoofNumber = ?"_s, RecordsetType::Dynaset,
                     {1});
        EXPECT_FALSE(rs.eof());
        return rs.fields().size();
    };
    const qsizetype before = fieldCount();
    // The second call runs before any change and makes sure reuse itself gives the same fields.
    EXPECT_EQ(fieldCount(), before);

    SchemaEditor(db).addField(u"Roof"_s, {u"Company"_s, FieldType::Text, 40, false, true});
    EXPECT_EQ(fieldCount(), before + 1);

    {
        Database other = open();
        SchemaEditor(other).addField(u"Roof"_s, {u"Title"_s, FieldType::Text, 20, false, true});
    }
    // The change came from another connection, so nothing on this one was told of it; it has to
    // notice from the database itself.
    EXPECT_EQ(fieldCount(), before + 2);
    Recordset rs(db, u"select * from Roof where RoofNumber = ?"_s, RecordsetType::Dynaset, {1});
    // Writing through the field the other connection added shows that updates, and not just the
    // field list, follow the new schema.
    rs.edit();
    rs.setField(u"Title"_s, u"Dr."_s);
    rs.update();
    EXPECT_EQ(rs.field(u"Title"_s).toString(), u"Dr."_s);
}

// A table by name and a select on it: both learn the table's fields when they
// open, and the connection keeps what they learnt while the schema stays.
const QString kFieldSources[] = {u"Roof"_s, u"select * from Roof where RoofNumber > ?"_s};

// The names of the fields a recordset on the source shows.
QStringList fieldNames(Database& db, const QString& source)
{
    // The select has one placeholder and needs a value, while a table opened by name takes none.
    // RoofNumber > 0 lets through the rows the tests insert.
    Recordset rs(db, source, RecordsetType::Dynaset,
                 source.startsWith(u"select"_s) ? QList<Value>{0} : QList<Value>{});
    QStringList names;
    for (const FieldDef& field : rs.fields())
        names.append(field.name);
    return names;
}

// Each change is checked through both sources, since they learn their fields by different routes.
// Changes come from this connection, from another one, and as additions and deletions; expected is
// kept in step by hand.
TEST_F(DaoSchema, RecordsetsOpenedAfterAChangeShowTheFieldsAsTheyAreNow)
{
    Database db = openWithRoof();
    db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (1, 'A', '')"_s);
    // The first reading is the baseline, and the loop after it makes the connection keep the
    // fields of both sources before anything changes.
    QStringList expected = fieldNames(db, u"Roof"_s);
    for (const QString& source : kFieldSources)
        EXPECT_EQ(fieldNames(db, source), expected);

    SchemaEditor(db).addField(u"Roof"_s, {u"Company"_s, FieldType::Text, 40, true, true});
    expected.append(u"Company"_s);
    for (const QString& source : kFieldSources) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(fieldNames(db, source), expected);
        Recordset rs(db, u"Roof"_s);
        // An added field comes last. Its flag is checked too, because a kept description with the
        // right names could still carry old rules.
        EXPECT_TRUE(rs.fields().constLast().required);
    }

    {
        Database other = open();
        SchemaEditor(other).addField(u"Roof"_s, {u"Title"_s, FieldType::Text, 20, false, true});
        SchemaEditor(other).deleteField(u"Roof"_s, u"Cell"_s);
    }
    expected.append(u"Title"_s);
    expected.removeOne(u"Cell"_s);
    for (const QString& source : kFieldSources) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(fieldNames(db, source), expected);
        Recordset rs(db, source, RecordsetType::Dynaset,
                     source.startsWith(u"select"_s) ? QList<Value>{0} : QList<Value>{});
        // Each pass writes a different title, so the second cannot succeed by reading what the
        // first stored.
        const QString title = source == u"Roof"_s ? u"Dr."_s : u"Ms."_s;
        rs.edit();
        rs.setField(u"Title"_s, title);
        // Company was added as Required and is Null in the existing row, so leaving it out would
        // make update() fail with 3314.
        rs.setField(u"Company"_s, u"Acme"_s);
        rs.update();
        EXPECT_EQ(rs.field(u"Title"_s).toString(), title);
        EXPECT_EQ(errorOf([&] { rs.field(u"Cell"_s); }), 3265);
    }

    SchemaEditor(db).deleteField(u"Roof"_s, u"Company"_s);
    expected.removeOne(u"Company"_s);
    for (const QString& source : kFieldSources)
        EXPECT_EQ(fieldNames(db, source), expected);
}

// The test makes two different schemas share one version number and checks that fields kept for
// the first are not shown for the second. It covers both ways of changing a table, both depths of
// transaction and both kinds of source.
TEST_F(DaoSchema, AChangeRolledBackLeavesRecordsetsWithTheFieldsBeforeIt)
{
    // A change rolled back brings the schema's version number back, and the
    // next change reaches the same number again with other fields.
    Database db = openWithRoof();
    const QStringList before = fieldNames(db, u"Roof"_s);
    const struct
    {
        const char* way;
        std::function<void(const QString&)> addField;
    } ways[] = {
        {"SchemaEditor",
         [&](const QString& name) {
             SchemaEditor(db).addField(u"Roof"_s, {name, FieldType::Text, 10, false, true});
         }},
        {"execute",
         [&](const QString& name) {
             // Plain SQL changes the table without SchemaEditor, so dropping kept fields cannot be
             // left to SchemaEditor alone.
             db.execute(u"alter table Roof add column %1 TEXT(10)"_s.arg(name));
         }},
    };
    for (const auto& way : ways) {
        for (const int depth : {1, 2}) {   // a transaction, a nested one
            for (const QString& source : kFieldSources) {
                SCOPED_TRACE(testing::Message()
                             << way.way << " depth " << depth << " " << source.toStdString());
                // Opens the outer transactions: none at depth 1, one at depth 2. The transaction
                // below is then the innermost, and its rollback leaves the outer one open.
                for (int i = 1; i < depth; ++i)
                    db.beginTrans();
                db.beginTrans();
                way.addField(u"Company"_s);
                const int changed = db.connection()->currentSchemaVersion();
                // Opening the recordset here is essential: it makes the connection keep the fields
                // with Company under the number in changed.
                EXPECT_EQ(fieldNames(db, source), before + QStringList{u"Company"_s});
                db.rollback();

                db.beginTrans();
                way.addField(u"Title"_s);
                // This is the premise of the test. Were the number different, a comparison of
                // version numbers alone would notice the change and the next check would prove
                // nothing.
                ASSERT_EQ(db.connection()->currentSchemaVersion(), changed);
                // Fields looked up by number alone would still show Company here instead of Title.
                EXPECT_EQ(fieldNames(db, source), before + QStringList{u"Title"_s});
                db.rollback();
                // At depth 2 the outer transaction is still open, so the fields must be right
                // after the inner rollback as well as after the outer one below.
                EXPECT_EQ(fieldNames(db, source), before);
                for (int i = 1; i < depth; ++i)
                    db.rollback();
                EXPECT_EQ(fieldNames(db, source), before);
            }
        }
    }
}

// A counter key numbers new rows itself and never hands out a number again,
// not even the highest after its row was deleted; the number of the row just
// added is read back on the connection that added it, whichever way it was
// added. Bytes go in and come back whole.
TEST_F(DaoSchema, CounterKeysAreNeverHandedOutTwiceAndBytesComeBackWhole)
{
    Database db = open();
    // The counter field is the key by its type alone; the list of indexes is empty.
    SchemaEditor(db).createTable({u"Picture"_s,
                                  {{u"PictureNumber"_s, FieldType::Counter},
                                   {u"Name"_s, FieldType::Text, 20},
                                   {u"Bytes"_s, FieldType::LongBinary}},
                                  {}});
    const QList<FieldDef> fields = SchemaEditor(db).fields(u"Picture"_s);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].type, FieldType::Counter);
    EXPECT_EQ(fields[1].type, FieldType::Text);
    EXPECT_EQ(fields[2].type, FieldType::LongBinary);

    // The length is given because the third byte is zero and would end a plain C string. The 13
    // bytes are 4 escapes, the 8 of " picture" and the literal's closing zero, so a zero stands in
    // the middle and at the end.
    QByteArray bytes("\xff\xd8\0\x01 picture", 13);
    Recordset rs(db, u"Picture"_s);
    rs.addNew();
    rs.setField(u"Name"_s, QString(u"first"_s));
    rs.setField(u"Bytes"_s, bytes);
    rs.update();
    EXPECT_EQ(db.lastInsertedKey(), 1);
    db.execute(u"insert into Picture (Name) values (?)"_s, {QString(u"second"_s)});
    EXPECT_EQ(db.lastInsertedKey(), 2);
    // Row 2 holds the highest number when it is deleted. A plain SQLite integer key would give 2
    // to the next row; the counter must go on to 3.
    db.execute(u"delete from Picture where PictureNumber = 2"_s);
    db.execute(u"insert into Picture (Name) values (?)"_s, {QString(u"third"_s)});
    EXPECT_EQ(db.lastInsertedKey(), 3);

    Recordset first(db, u"select * from Picture where PictureNumber = 1"_s);
    EXPECT_EQ(first.field(u"Bytes"_s).toBinary(), bytes);
    first.edit();
    // The edit is open, so the refusal with 3421 is about the type: text is not converted to
    // bytes.
    EXPECT_EQ(errorOf([&] { first.setField(u"Bytes"_s, QString(u"text"_s)); }), 3421);
}

} // namespace

namespace {

TEST(DaoFieldTypes, DeclaredTypesReadBackAsTheirFieldTypes)
{
    // Case, surrounding blanks, blanks around the parentheses and leading zeros are ignored, so
    // "Text(0255)" gives 255. TEXT needs a closed, non-empty length with nothing after it. An
    // INTEGER column reads back as Long, not as the narrower Integer.
    const struct
    {
        QString declared;
        FieldType type;
        int size;   // -1: left as it was
    } cases[] = {
        {u"TEXT(50)"_s, FieldType::Text, 50},
        {u"  text ( 7 )\n"_s, FieldType::Text, 7},
        {u"Text(0255)"_s, FieldType::Text, 255},
        {u"TEXT()"_s, FieldType::Undefined, -1},
        {u"TEXT(5"_s, FieldType::Undefined, -1},
        {u"TEXT(5) x"_s, FieldType::Undefined, -1},
        {u"TEXTS(5)"_s, FieldType::Undefined, -1},
        {u"TEXT"_s, FieldType::Undefined, -1},
        {u"LONGTEXT"_s, FieldType::Memo, -1},
        {u" integer "_s, FieldType::Long, -1},
        {u"BOOLEAN"_s, FieldType::YesNo, -1},
        {u"DATETIME"_s, FieldType::DateTime, -1},
        {u"LONGBINARY"_s, FieldType::LongBinary, -1},
    };
    for (const auto& c : cases) {
        // Reset for each case, so -1 afterwards proves that the call did not write to size.
        // "TEXT(5" must leave it alone even though a number was there to read.
        int size = -1;
        EXPECT_EQ(typeFromDeclared(c.declared, &size), c.type) << c.declared.toStdString();
        EXPECT_EQ(size, c.size) << c.declared.toStdString();
    }
}

} // namespace
