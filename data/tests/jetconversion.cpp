// The legacy Jet converter on the two sample files read in place: layout,
// indexes and rows come over whole; failures leave no target behind.

#include "data/legacy/jetconversion.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;
using dao::FieldType;

namespace {

const QString kJet4File = QStringLiteral(PENDREL_TESTDATA "/jet/node-adodb.mdb");
const QString kJet3File = QStringLiteral(PENDREL_TESTDATA "/jet/jackcess-testV1997.mdb");

// Runs the call and gives the number of the AppError it throws, or 0 when it returns normally. An
// exception of another type is not caught here and fails the test.
template <class F>
int errorOf(F&& call)
{
    try {
        call();
    } catch (const AppError& error) {
        return error.number();
    }
    return 0;
}

struct FieldCase
{
    const char* name;
    FieldType type;
    int size;   // text fields only
};

// Checks names, types and order: the expected list has to follow the order of the table's fields.
void expectFields(dao::Database& db, const QString& table, std::initializer_list<FieldCase> expected)
{
    const QList<dao::FieldDef> fields = dao::SchemaEditor(db).fields(table);
    // The count is checked first, because the loop below indexes fields by the expected entries.
    // On a mismatch only this helper returns, and the calling test goes on.
    ASSERT_EQ(fields.size(), qsizetype(expected.size())) << qPrintable(table);
    int i = 0;
    for (const FieldCase& c : expected) {
        EXPECT_EQ(fields[i].name, QString::fromLatin1(c.name));
        EXPECT_EQ(fields[i].type, c.type) << c.name;
        if (c.type == FieldType::Text) {
            EXPECT_EQ(fields[i].size, c.size) << c.name;
        }
        // Holds for key fields too: none of the sample tables' fields checked here may come over
        // as required.
        EXPECT_FALSE(fields[i].required) << c.name;
        ++i;
    }
}

// Every row of a table, field by field, in table order.
QList<QList<dao::Value>> rowsOf(dao::Database& db, const QString& table)
{
    QList<QList<dao::Value>> rows;
    // The table's name alone is opened, with no sort order, so the expected rows must be listed in
    // the order the table gives them.
    dao::Recordset rs = db.openRecordset(table, dao::RecordsetType::Snapshot);
    const QList<dao::FieldDef> fields = rs.fields();
    while (!rs.eof()) {
        QList<dao::Value> row;
        // Values are fetched by name in the order of the field definitions, so a row lines up with
        // the list given to expectFields.
        for (const dao::FieldDef& field : fields)
            row.append(rs.field(field.name));
        rows.append(row);
        rs.moveNext();
    }
    return rows;
}

// Compares two rows value by value, kind included (numbers by value alone).
void expectRow(const QList<dao::Value>& row, const QList<dao::Value>& expected)
{
    // Guards expected[f] in the loop below. The kinds are printed on failure because two values of
    // different kind can read the same as text.
    ASSERT_EQ(row.size(), expected.size());
    for (qsizetype f = 0; f < row.size(); ++f)
        EXPECT_TRUE(row[f].isNumber() && expected[f].isNumber()
                        ? row[f].toDouble() == expected[f].toDouble()
                        : row[f] == expected[f])
            << "field " << f << ": " << qPrintable(row[f].toStringOrEmpty()) << " (kind "
            << int(row[f].kind()) << ") for " << qPrintable(expected[f].toStringOrEmpty())
            << " (kind " << int(expected[f].kind()) << ")";
}

// The samples' dates carry no time of day, and they are expected as midnight in local time.
QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

class JetConversion : public ::testing::Test
{
protected:
    // Gives a path in the temporary folder without creating the file. That matters to the
    // converter, which refuses a target that already exists.
    QString target(const char* name = "converted.mdb") const
    {
        return mDir.filePath(QString::fromLatin1(name));
    }
    QTemporaryDir mDir;
};

TEST_F(JetConversion, Jet4FileKeepsLayoutIndexesAndRows)
{
    convertJetDatabase(kJet4File, target());
    dao::Database db(target());
    dao::SchemaEditor editor(db);
    EXPECT_EQ(editor.tables(), QStringList{u"Users"_s});
    expectFields(db, u"Users"_s, {
        {"UserId", FieldType::Long, 0},
        {"UserName", FieldType::Text, 255},
        {"UserSex", FieldType::Text, 255},
        {"UserBirthday", FieldType::DateTime, 0},
        {"UserMarried", FieldType::YesNo, 0},
    });
    const QList<dao::IndexDef> indexes = editor.indexes(u"Users"_s);
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes[0].name, u"PrimaryKey"_s);
    EXPECT_EQ(indexes[0].fields, QStringList{u"UserId"_s});
    EXPECT_TRUE(indexes[0].primary);

    const QList<QList<dao::Value>> rows = rowsOf(db, u"Users"_s);
    // The third row holds Chinese text, so it shows that characters outside Latin-1 survive the
    // conversion. The numbers are given as qint64, which is enough because expectRow compares
    // numbers by value.
    const QList<QList<dao::Value>> expected = {
        {qint64(1), u"Nuintun"_s, u"Male"_s, midnight(1989, 1, 25), true},
        {qint64(2), u"Angela"_s, u"Female"_s, midnight(1988, 12, 18), false},
        {qint64(3), QString::fromUtf8("张三"), QString::fromUtf8("男"), midnight(1986, 12, 18), true},
    };
    // Fatal, so that the loop never reads past the shorter list.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        expectRow(rows[r], expected[r]);

    // The unique primary index holds in the new file.
    EXPECT_EQ(errorOf([&] {
                  // Key 1 is taken by the first converted row, so this must fail with 3022. If the
                  // index were lost the insert would succeed and errorOf would give 0.
                  db.execute(u"INSERT INTO Users (UserId, UserName) VALUES (1, 'Twin')"_s);
              }),
              3022);
}

TEST_F(JetConversion, Jet3FileWithEveryCommonType)
{
    convertJetDatabase(kJet3File, target());
    dao::Database db(target());
    dao::SchemaEditor editor(db);
    EXPECT_EQ(editor.tables(),
              (QStringList{u"Table1"_s, u"Table2"_s, u"Table3"_s, u"Table4"_s}));
    expectFields(db, u"Table1"_s, {
        {"A", FieldType::Text, 50},
        {"B", FieldType::Text, 100},
        {"C", FieldType::Byte, 0},
        {"D", FieldType::Integer, 0},
        {"E", FieldType::Long, 0},
        {"F", FieldType::Double, 0},
        {"G", FieldType::DateTime, 0},
        {"H", FieldType::Currency, 0},
        {"I", FieldType::YesNo, 0},
    });
    expectFields(db, u"Table3"_s, {{"a", FieldType::Long, 0}, {"b", FieldType::Text, 50}});
    expectFields(db, u"Table4"_s, {{"name", FieldType::Text, 50}, {"data", FieldType::Text, 38}});
    // With 89 fields this table is only counted, not compared field by field.
    EXPECT_EQ(editor.fields(u"Table2"_s).size(), 89);

    const QList<QList<dao::Value>> rows = rowsOf(db, u"Table1"_s);
    ASSERT_EQ(rows.size(), 2);
    // This row holds zeros and False, which have to arrive as values and not as nulls.
    const QList<dao::Value> first = {u"a"_s, u"b"_s, qint64(0), qint64(0), qint64(0), 0.0,
                                     midnight(1981, 12, 12), 0.0, false};
    // The values differ per type: 333333333 is too large for the 16 bits of an Integer and needs
    // Long, while 444.555 and 3.5 test the fractions of Double and Currency.
    const QList<dao::Value> second = {u"abcdefg"_s, u"hijklmnop"_s, qint64(2), qint64(222),
                                      qint64(333333333), 444.555, midnight(1974, 9, 21), 3.5,
                                      true};
    expectRow(rows[0], first);
    expectRow(rows[1], second);
    // Tables without rows must still be created, with their fields and indexes.
    for (const char* table : {"Table2", "Table3", "Table4"})
        EXPECT_TRUE(rowsOf(db, QString::fromLatin1(table)).isEmpty()) << table;

    // Index names and flags, the non-unique ones included.
    struct IndexCase
    {
        const char* table;
        const char* name;
        QStringList fields;
        bool primary;
        bool unique;
    };
    // Primary and unique are checked separately, as "B" is neither. The key of Table4 lies on a
    // text field.
    const IndexCase cases[] = {
        {"Table1", "B", {u"B"_s}, false, false},
        {"Table1", "PrimaryKey", {u"A"_s}, true, true},
        {"Table2", "id", {u"column1"_s}, false, false},
        {"Table2", "column75", {u"column75"_s}, false, false},
        {"Table3", "id", {u"a"_s}, false, false},
        {"Table4", "PrimaryKey", {u"data"_s}, true, true},
    };
    for (const IndexCase& c : cases) {
        const QList<dao::IndexDef> indexes = editor.indexes(QString::fromLatin1(c.table));
        // Looked up by name, so the order in which the indexes are listed does not matter.
        auto found = std::find_if(indexes.begin(), indexes.end(), [&](const dao::IndexDef& i) {
            return i.name == QString::fromLatin1(c.name);
        });
        // Fatal, because found is dereferenced right after it.
        ASSERT_NE(found, indexes.end()) << c.table << "." << c.name;
        EXPECT_EQ(found->fields, c.fields) << c.name;
        EXPECT_EQ(found->primary, c.primary) << c.name;
        EXPECT_EQ(found->unique, c.unique) << c.name;
    }
    // Only two of the five are named in the cases above. The count makes sure that the other three
    // came over as well.
    EXPECT_EQ(editor.indexes(u"Table2"_s).size(), 5);
}

TEST_F(JetConversion, FailuresLeaveNoTargetAndNeverTouchAnExistingOne)
{
    // An existing target stays as it is.
    QFile existing(target("existing.mdb"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    // Closed so that the text is on disk before the converter meets the file.
    existing.close();

    // An SQLite file of our own is no Jet file.
    const QString ours = target("ours.mdb");
    // Created and closed at once: the file exists, so its case can only fail for what it contains.
    dao::Database::create(ours).close();

    // Each case has one thing wrong. With a good source and an existing target the number is 3204,
    // with a source that doesn't exist 3024, and with a source that is no Jet file 3343.
    const struct
    {
        QString source;
        QString target;
        int number;
    } cases[] = {
        {kJet4File, target("existing.mdb"), 3204},
        {target("missing.mdb"), target("a.mdb"), 3024},
        {ours, target("b.mdb"), 3343},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { convertJetDatabase(c.source, c.target); }), c.number)
            << qPrintable(c.source);
    }
    EXPECT_FALSE(QFile::exists(target("a.mdb")));
    EXPECT_FALSE(QFile::exists(target("b.mdb")));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
    // Nothing half-written is left beside the targets.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"existing.mdb"_s, u"ours.mdb"_s}));
}

TEST_F(JetConversion, RecognisesJetFilesByTheirHeader)
{
    const QString ours = target("ours.mdb");
    dao::Database::create(ours).close();
    QFile ace(target("ace.accdb"));
    ASSERT_TRUE(ace.open(QIODevice::WriteOnly));
    // The length is given because the text contains zero bytes, and without it the array would end
    // at the first one. It is 4 bytes, the 15 letters and blanks of the name, a zero byte and one
    // more: 21.
    ace.write(QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21));
    ace.close();

    // The header alone decides: ace.accdb counts as a Jet file although nothing follows its first
    // 21 bytes. A missing file and a folder give false and raise no error.
    const struct
    {
        QString path;
        bool jet;
    } cases[] = {
        {kJet4File, true}, {kJet3File, true}, {target("ace.accdb"), true},
        {ours, false}, {target("missing.mdb"), false}, {mDir.path(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isJetDatabaseFile(c.path), c.jet) << qPrintable(c.path);
}

} // namespace
