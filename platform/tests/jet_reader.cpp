// The legacy Jet reader on two sample files read in place (a Jet 4 file with
// non-Latin text, a Jet 3 file with every common column type), and its
// refusal of files it cannot read.

#include "platform/errors/apperror.h"
#include "platform/jet/reader/jetreader.h"
#include "tests/support/damagedjet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <limits>

using namespace pendrel;

namespace {

// Checks JetReader against literal expectations for two sample files, then its value conversions
// and its error numbers. The sample tests open a reader, pin the table and column layout first and
// only then read rows, since rows are plain lists addressed by column position. expectColumns and
// expectRow do most of these comparisons, while errorOf turns a raised AppError into a number that
// a test can compare. The date and currency tests call the conversions directly, without a file.
// The refusal and damage tests write their bad files into temporary folders, and the tests share
// nothing but the two sample paths.
const QString kJet4File = QStringLiteral(PENDREL_TESTDATA "/jet/node-adodb.mdb");
const QString kJet3File = QStringLiteral(PENDREL_TESTDATA "/jet/jackcess-testV1997.mdb");

// The error number a call raises, or 0 when it returns.
template <class F>
int errorOf(F&& call)
{
    // Only AppError becomes a number. Any other exception passes through and fails the test, so a
    // wrong kind of error can't be taken for an expected one.
    try {
        call();
    } catch (const AppError& error) {
        return error.number();
    }
    return 0;
}

// Without a time zone the result is local time. A reader that gave UTC values would fail these
// comparisons wherever local time differs from UTC.
QDateTime midnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// One expected column. The size is in bytes for fixed types, such as 8 for a Double, and the
// declared maximum length for text.
struct ColumnCase
{
    const char* name;
    JetType type;
    int size;
};

// Compares in order, so the expected list must follow the table's own column order. The size
// assertion keeps the indexing below in range, but it leaves only this helper: the calling test
// goes on.
void expectColumns(const QList<JetColumn>& columns, std::initializer_list<ColumnCase> expected)
{
    ASSERT_EQ(columns.size(), qsizetype(expected.size()));
    int i = 0;
    for (const ColumnCase& c : expected) {
        EXPECT_EQ(columns[i].name, QString::fromLatin1(c.name));
        EXPECT_EQ(columns[i].type, c.type) << c.name << " is " << qPrintable(jetTypeName(columns[i].type));
        EXPECT_EQ(columns[i].size, c.size) << c.name;
        ++i;
    }
}

// Compares a row value by value, type included.
void expectRow(const QVariantList& row, const QVariantList& expected)
{
    ASSERT_EQ(row.size(), expected.size());
    for (qsizetype i = 0; i < row.size(); ++i) {
        // QVariant equality converts between numeric types, so an int 0 would equal a double 0.0.
        // Comparing the types apart from the values catches a column handed back as the wrong
        // type.
        EXPECT_EQ(row[i].metaType(), expected[i].metaType())
            << "column " << i << ": " << row[i].typeName() << " for " << expected[i].typeName();
        EXPECT_EQ(row[i], expected[i]) << "column " << i << ": " << qPrintable(row[i].toString());
    }
}

TEST(JetReader, Jet4UsersTableWithNonLatinText)
{
    JetReader reader(kJet4File);
    EXPECT_EQ(reader.version(), JetReader::Version::Jet4);
    EXPECT_EQ(reader.tables(), QStringList{QStringLiteral("Users")});

    expectColumns(reader.columns(QStringLiteral("Users")), {
        {"UserId", JetType::Counter, 4},
        {"UserName", JetType::Text, 255},
        {"UserSex", JetType::Text, 255},
        {"UserBirthday", JetType::DateTime, 8},
        {"UserMarried", JetType::YesNo, 1},
    });

    const QList<JetIndex> indexes = reader.indexes(QStringLiteral("Users"));
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes[0].name, QStringLiteral("PrimaryKey"));
    EXPECT_EQ(indexes[0].columns, QStringList{QStringLiteral("UserId")});
    EXPECT_TRUE(indexes[0].primary);
    EXPECT_TRUE(indexes[0].unique);

    // The table is named "Users" but asked for as "users": looking up a table by name must ignore
    // case.
    const QList<QVariantList> rows = reader.rows(QStringLiteral("users"));
    ASSERT_EQ(rows.size(), 3);
    expectRow(rows[0], {1, u8("Nuintun"), u8("Male"), midnight(1989, 1, 25), true});
    expectRow(rows[1], {2, u8("Angela"), u8("Female"), midnight(1988, 12, 18), false});
    expectRow(rows[2], {3, u8("张三"), u8("男"), midnight(1986, 12, 18), true});
}

TEST(JetReader, Jet3TableWithEveryCommonType)
{
    JetReader reader(kJet3File);
    EXPECT_EQ(reader.version(), JetReader::Version::Jet3);
    EXPECT_EQ(reader.tables(), (QStringList{QStringLiteral("Table1"), QStringLiteral("Table2"),
                                            QStringLiteral("Table3"), QStringLiteral("Table4")}));

    expectColumns(reader.columns(QStringLiteral("Table1")), {
        {"A", JetType::Text, 50},
        {"B", JetType::Text, 100},
        {"C", JetType::Byte, 1},
        {"D", JetType::Integer, 2},
        {"E", JetType::Long, 4},
        {"F", JetType::Double, 8},
        {"G", JetType::DateTime, 8},
        {"H", JetType::Currency, 8},
        {"I", JetType::YesNo, 1},
    });

    const QList<QVariantList> rows = reader.rows(QStringLiteral("Table1"));
    ASSERT_EQ(rows.size(), 2);
    // Byte, Integer and Long columns are all expected as a plain int, so the three zeros here
    // share one type, while the Double needs 0.0 to match.
    expectRow(rows[0], {u8("a"), u8("b"), 0, 0, 0, 0.0, midnight(1981, 12, 12),
                        QVariant::fromValue(JetCurrency{0}), false});
    expectRow(rows[1], {u8("abcdefg"), u8("hijklmnop"), 2, 222, 333333333, 444.555,
                        midnight(1974, 9, 21), QVariant::fromValue(JetCurrency{35000}), true});
    // Currency counts ten-thousandths: 35000 / 10000 = 3.5. QVariant converts a custom type like
    // this one only through a registered conversion; without it these calls would give 0 and an
    // empty string.
    EXPECT_EQ(rows[1][7].toDouble(), 3.5);
    EXPECT_EQ(rows[1][7].toString(), QStringLiteral("3.5"));
}

TEST(JetReader, Jet3EmptyTablesAndTheirIndexes)
{
    JetReader reader(kJet3File);

    const QList<JetColumn> wide = reader.columns(QStringLiteral("Table2"));
    ASSERT_EQ(wide.size(), 89);
    for (int i = 0; i < wide.size(); ++i) {
        // Names count from 1, so index 0 is column1 and index 88 is column89.
        EXPECT_EQ(wide[i].name, QStringLiteral("column%1").arg(i + 1));
        EXPECT_EQ(wide[i].type, JetType::Text);
        EXPECT_EQ(wide[i].size, 50);
    }
    expectColumns(reader.columns(QStringLiteral("Table3")),
                  {{"a", JetType::Counter, 4}, {"b", JetType::Text, 50}});
    expectColumns(reader.columns(QStringLiteral("Table4")),
                  {{"name", JetType::Text, 50}, {"data", JetType::ReplicationId, 16}});
    for (const char* table : {"Table2", "Table3", "Table4"})
        EXPECT_TRUE(reader.rows(QString::fromLatin1(table)).isEmpty()) << table;

    struct IndexCase
    {
        const char* table;
        const char* name;
        QStringList columns;
        bool primary;
        bool unique;
    };
    // Two indexes may cover the same column: in Table2 both id and PrimaryKey stand on column1,
    // and only the second is primary and unique. Each must come back under its own name.
    const IndexCase cases[] = {
        {"Table1", "B", {QStringLiteral("B")}, false, false},
        {"Table1", "PrimaryKey", {QStringLiteral("A")}, true, true},
        {"Table2", "column10", {QStringLiteral("column10")}, false, false},
        {"Table2", "column14", {QStringLiteral("column14")}, false, false},
        {"Table2", "column75", {QStringLiteral("column75")}, false, false},
        {"Table2", "id", {QStringLiteral("column1")}, false, false},
        {"Table2", "PrimaryKey", {QStringLiteral("column1")}, true, true},
        {"Table3", "id", {QStringLiteral("a")}, false, false},
        {"Table3", "PrimaryKey", {QStringLiteral("a")}, true, true},
        {"Table4", "PrimaryKey", {QStringLiteral("data")}, true, true},
    };
    // Keeps each table's index list after the first request, so several cases on one table ask the
    // reader once.
    QHash<QString, QList<JetIndex>> byTable;
    for (const IndexCase& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        if (!byTable.contains(table))
            byTable.insert(table, reader.indexes(table));
        const QList<JetIndex>& indexes = byTable[table];
        auto found = std::find_if(indexes.begin(), indexes.end(), [&](const JetIndex& index) {
            return index.name == QString::fromLatin1(c.name);
        });
        // Stops the test before found is dereferenced, which would be undefined at the end of the
        // list.
        ASSERT_NE(found, indexes.end()) << c.table << "." << c.name;
        EXPECT_EQ(found->columns, c.columns) << c.name;
        EXPECT_EQ(found->primary, c.primary) << c.name;
        EXPECT_EQ(found->unique, c.unique) << c.name;
    }
    // The cases above prove only that the expected indexes exist. The count also rules out a sixth
    // one in Table2.
    EXPECT_EQ(byTable[QStringLiteral("Table2")].size(), 5);
}

TEST(JetReader, NullStaysApartFromValuesAndLongValuesAreWhole)
{
    JetReader reader(kJet4File);
    EXPECT_FALSE(reader.tables().contains(QStringLiteral("MSysObjects")));

    // A system table is readable by name: the "Users" entry has Null memo
    // columns beside its text.
    const QList<JetColumn> columns = reader.columns(QStringLiteral("MSysObjects"));
    ASSERT_GE(columns.size(), 10);
    EXPECT_EQ(columns[8].name, QStringLiteral("Database"));
    EXPECT_EQ(columns[8].type, JetType::Memo);
    EXPECT_EQ(columns[9].type, JetType::Memo);
    // Without this flag the test would pass if no row matched, as none of the checks in the loop
    // would run.
    bool seen = false;
    for (const QVariantList& row : reader.rows(QStringLiteral("MSysObjects"))) {
        if (row[2] != QVariant(QStringLiteral("Users")))
            continue;
        seen = true;
        EXPECT_EQ(row[0], QVariant(25));
        // Null is an invalid QVariant. An empty string would be a valid one, so the two can't be
        // confused.
        EXPECT_FALSE(row[8].isValid()) << "Null memo";
        EXPECT_FALSE(row[9].isValid()) << "Null memo";
        // A time stamp of the engine keeps its milliseconds.
        EXPECT_EQ(row[4], QVariant(QDateTime(QDate(2017, 6, 9), QTime(14, 49, 42, 510))))
            << qPrintable(row[4].toDateTime().toString(Qt::ISODateWithMs));
    }
    EXPECT_TRUE(seen);

    // OLE objects kept in the row, on a page of their own and across pages.
    struct OleCase
    {
        int id;
        int size;
        const char* sha1;
    };
    const OleCase cases[] = {
        {1, -1, nullptr},
        {3, 22, "0f32056bab11bce157d8893e5524c42cbbff9a05"},
        {145, 12, "1b94adfd0e9b4f77d043a4c005aa1d0a0618e8b8"},
        {146, 2361, "baefbb53de77af3ee9caa2c5f70f7386daa3fc78"},
        {147, 488, "8ef2a4c9c823ea8e5bff90ae3bdcbcb57240be33"},
        {149, 308, "a06c683d74f44961f600eb1fe59507d12f6c3aba"},
    };
    const auto storage = reader.columns(QStringLiteral("MSysAccessStorage"));
    // Pins the column at position 3 before the rows are read by that position.
    ASSERT_EQ(storage[3].name, QStringLiteral("Lv"));
    ASSERT_EQ(storage[3].type, JetType::OleObject);
    QHash<int, QVariant> objects;
    for (const QVariantList& row : reader.rows(QStringLiteral("MSysAccessStorage")))
        objects.insert(row[2].toInt(), row[3]);
    for (const OleCase& c : cases) {
        // Must come before the lookup: operator[] on a missing key inserts an invalid QVariant,
        // and a missing row would then pass as the Null expected for id 1.
        ASSERT_TRUE(objects.contains(c.id)) << c.id;
        const QVariant& object = objects[c.id];
        if (c.size < 0) {
            EXPECT_FALSE(object.isValid()) << c.id;
            continue;
        }
        // toByteArray would also convert a string without complaint, so the stored type is checked
        // first.
        ASSERT_EQ(object.metaType(), QMetaType::fromType<QByteArray>()) << c.id;
        const QByteArray bytes = object.toByteArray();
        EXPECT_EQ(bytes.size(), c.size) << c.id;
        EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(),
                  QByteArray(c.sha1)) << c.id;
    }
}

// The whole part counts days from 30 December 1899, and the fraction is a time of day that runs
// forward even for negative values: -1.25 is 29 December plus a quarter day, 06:00, and -0.5 is
// the same moment as 0.5.
TEST(JetReader, DateValuesOnBothSidesOfDayZero)
{
    // Rounding comes before the split into day and time: -1.99999999999 counts as -2, 28 December,
    // whereas splitting first would land next to 30 December. Values outside the years 100 to 9999
    // give an invalid date-time, and so does NaN, which compares false against any bound.
    const struct { double value; QDateTime expected; } cases[] = {
        {0.0, midnight(1899, 12, 30)},
        {1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {-0.5, QDateTime(QDate(1899, 12, 30), QTime(12, 0))},
        {27293.75, QDateTime(QDate(1974, 9, 21), QTime(18, 0))},
        {-36522.0, midnight(1800, 1, 1)},
        {-657434.0, midnight(100, 1, 1)},
        {2958465.0 + 86399.0 / 86400.0, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59))},
        {1.99999999999, midnight(1900, 1, 1)},
        {-1.99999999999, midnight(1899, 12, 28)},
        {2958466.0, QDateTime()},
        {-657435.0, QDateTime()},
        {std::numeric_limits<double>::quiet_NaN(), QDateTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jetDateTime(c.value), c.expected) << c.value;
}

TEST(JetReader, CurrencyTextIsExact)
{
    // Trailing zeros go, so 100000 is "10", but a leading zero stays. For -1 the whole part is 0
    // and carries no sign, so the minus must come from elsewhere. The smallest qint64 has no
    // positive counterpart, and a double could not hold the digits of either limit.
    const struct { qint64 units; const char* text; } cases[] = {
        {0, "0"}, {35000, "3.5"}, {1, "0.0001"}, {-1, "-0.0001"}, {-123456789, "-12345.6789"},
        {100000, "10"}, {std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
        {std::numeric_limits<qint64>::max(), "922337203685477.5807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JetCurrency{c.units}.toString(), QString::fromLatin1(c.text)) << c.units;
}

TEST(JetReader, RefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    // The file closes when the lambda returns, so its bytes are on disk before a reader opens the
    // path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The explicit length is needed because the text holds zero bytes: 4 + 15 + 2 = 21. The last
    // byte, at 0x14, is the one changed for the newer file.
    QByteArray jetHead("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21);
    QByteArray newerHead = jetHead;
    newerHead[0x14] = 2;

    // A folder is answered like a missing file. The zeros after the newer head keep that file from
    // being refused merely for its shortness, as the truncated one may be.
    const struct { QString path; int number; } cases[] = {
        {dir.filePath(QStringLiteral("missing.mdb")), 3024},
        {dir.path(), 3024},
        {write("empty.mdb", QByteArray()), 3343},
        {write("text.mdb", QByteArray("Name,Address\r\nSmith,Main Street\r\n")), 3343},
        {write("truncated.mdb", jetHead), 3343},
        {write("newer.mdb", newerHead + QByteArray(8192, '\0')), 3343},
    };
    // The reader is only constructed here, so the refusal has to come from the constructor.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { JetReader reader(c.path); }), c.number) << qPrintable(c.path);

    // An unknown or empty table name raises an error but leaves the reader usable for the next
    // call.
    JetReader reader(kJet3File);
    EXPECT_EQ(errorOf([&] { reader.columns(QStringLiteral("Roof")); }), 3078);
    EXPECT_EQ(errorOf([&] { reader.rows(QStringLiteral("Roof")); }), 3078);
    EXPECT_EQ(errorOf([&] { reader.indexes(QString()); }), 3078);
}

// Damage that the library reports by what it hands back (a list missing or
// short, no map of pages, fewer rows than the table counts) is found by the
// reader: 3049, never a crash or rows lost unseen.
TEST(JetReader, DamageTheLibraryHandsBackIsADamagedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.mdb"));
    for (const test::DamagedJetCopy& copy : test::damagedJetCopies()) {
        // The other copies make the library crash, loop or depend on memory, which would take this
        // test's own process with it.
        if (copy.failure != test::LibraryFailure::None)
            continue;
        SCOPED_TRACE(copy.damage);
        test::writeDamagedJetCopy(copy, path);
        // The damage may show in the constructor or in any later call, so the whole walk sits in
        // one errorOf. The reader is gone before the next copy is written to the same path.
        EXPECT_EQ(errorOf([&] {
                      JetReader reader(path);
                      for (const QString& table : reader.tables()) {
                          reader.columns(table);
                          reader.indexes(table);
                          reader.rows(table);
                      }
                  }),
                  3049);
    }
}

} // namespace
