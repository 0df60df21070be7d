/*
 * Exercises reading a delimited text file as a table, together with the Schema.ini that describes
 * its format. The tests put a data file and, where wanted, a description into a temporary folder,
 * open a TextTable on them and compare its column names and then its rows. Descriptions come
 * either from writeSchemaIni(), whose output is also checked as bytes, or from hand-written text
 * that tries the parser's tolerance. The description is in place before open(), since it settles
 * the delimiter, the header row and the column names. The last test covers files that permissions
 * put out of reach.
 */
#include "platform/textdriver/schemaini.h"
#include "platform/textdriver/texttable.h"
#include "tests/support/childprocess.h"
#include "tests/support/outcomes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// Every test gets a fresh folder, so no Schema.ini from one can govern the data of another.
class TextTableTest : public ::testing::Test
{
protected:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        // Qt truncates a file opened with WriteOnly alone, so a second write of the same name
        // replaces the first. A failed assertion leaves only this helper; the calling test runs
        // on, already marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name)
    {
        QFile file(dir.filePath(name));
        // A file that cannot be opened reads as empty, the same as a file without content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Drains an opened table from its current row, so a second call on the same table would find
    // nothing left.
    QList<QStringList> rows(TextTable& table)
    {
        QList<QStringList> all;
        QStringList row;
        while (table.next(row)) {
            // QString compares null and "" as equal, so without this marker a missing value would
            // pass for an empty one.
            for (QString& value : row)
                if (value.isNull())
                    value = u"<null>"_s;
            all.append(row);
        }
        return all;
    }

    QTemporaryDir dir;
};

TEST_F(TextTableTest, WritesTheStagingDescriptionByteForByte)
{
    // The mark comes first: it tells the file from a user's own.
    const QByteArray mark = QByteArray(kStagingMark) + "\r\n";
    writeSchemaIni(dir.filePath(u"Schema.ini"_s), u"PNDImport.txt"_s, 2);
    EXPECT_EQ(read(u"Schema.ini"_s), mark + "[PNDImport.txt]\r\nColNameHeader=False\r\n"
                                            "Format=CSVDelimited\r\nMaxScanRows=1\r\n"
                                            "Col1=\"Col1\" Memo\r\nCol2=\"Col2\" Memo\r\n");
    EXPECT_TRUE(isStagingSchema(dir.filePath(u"Schema.ini"_s)));
    // The second call must replace the file, not add to it. With a count of 0 no Col lines are
    // written, which leaves the naming of columns to the reader.
    writeSchemaIni(dir.filePath(u"Schema.ini"_s), u"PNDImport.txt"_s, 0);
    EXPECT_EQ(read(u"Schema.ini"_s), mark + "[PNDImport.txt]\r\nColNameHeader=False\r\n"
                                            "Format=CSVDelimited\r\nMaxScanRows=1\r\n");
    // and the reader takes the description past its mark: no header row
    write(u"PNDImport.txt"_s, "a,b\r\n");
    TextTable table;
    table.open(dir.path(), u"PNDImport.txt"_s);
    // The names F1 and F2 are made up from the position of the two values; had the header setting
    // been missed, they would be "a" and "b".
    EXPECT_EQ(table.columnNames(), (QStringList{u"F1"_s, u"F2"_s}));
}

TEST_F(TextTableTest, TheDescriptionNamesNoMoreColumnsThanAreRead)
{
    const QString schema = dir.filePath(u"Schema.ini"_s);
    // The count asked for is far above the limit, so the Col lines must stop at Col4096. Each of
    // them ends in " Memo", which makes counting that ending a count of the columns.
    writeSchemaIni(schema, u"PNDImport.txt"_s, 400000);
    const QByteArray text = read(u"Schema.ini"_s);
    EXPECT_TRUE(text.endsWith("\r\nCol4096=\"Col4096\" Memo\r\n"));
    EXPECT_EQ(text.count(" Memo\r\n"), kMaxTextColumns);
    EXPECT_EQ(readTextFormat(schema, u"PNDImport.txt"_s).columnNames.size(), kMaxTextColumns);
}

TEST_F(TextTableTest, ReadsTheColumnLinesOfASection)
{
    // Four lines count: Col1, col3, COL02 and Col4096. Case, leading blanks, blanks around the
    // equals sign and a leading zero do not matter, and an unquoted name ends at its first blank,
    // so "First Text" gives "First". Numbers outside 1 to 4096, a key without a proper number and
    // a line without an equals sign are passed over.
    write(u"Schema.ini"_s, "[data.txt]\r\n"
                           "Col1=First Text\r\n"
                           "  col3 = \"Third one\" Memo\r\n"
                           "COL02=Second\r\n"
                           "Col4096=Last\r\n"
                           "Col4097=Past\r\n"
                           "Col99999999999999999999=Huge\r\n"
                           "Col0=None\r\n"
                           "Colx=None\r\n"
                           "Col 5=None\r\n"
                           "Col6 Text\r\n"
                           "ColNameHeader=False\r\n"
                           "[other.txt]\r\nCol7=Elsewhere\r\n");
    const TextFormat format = readTextFormat(dir.filePath(u"Schema.ini"_s), u"DATA.txt"_s);
    // The highest column named sets the length of the list, and the unnamed ones between are
    // empty. The assertion stops the test here on a wrong size, because last() below must not be
    // called on an empty list.
    ASSERT_EQ(format.columnNames.size(), kMaxTextColumns);
    EXPECT_EQ(format.columnNames.mid(0, 4),
              (QStringList{u"First"_s, u"Second"_s, u"Third one"_s, QString()}));
    EXPECT_EQ(format.columnNames.last(), u"Last"_s);
    EXPECT_EQ(format.columnNames.count(QString()), kMaxTextColumns - 4);
    EXPECT_FALSE(format.colNameHeader);
}

TEST_F(TextTableTest, StagedFileReadsEveryRowPaddedToTheWidestRecord)
{
    write(u"PNDImport.txt"_s, "Name,City\r\nAnn,Oslo,extra,more\r\nBo\r\n");
    // CountCols() runs as an argument, so it is done before the description exists. The records
    // hold 2, 4 and 1 values; the widest gives 4, and so Col1 to Col4 are written.
    writeSchemaIni(dir.filePath(u"Schema.ini"_s), u"PNDImport.txt"_s,
                   CountCols(dir.filePath(u"PNDImport.txt"_s)));
    TextTable table;
    // The name differs in case from both the file and its section, and must find the two of them.
    table.open(dir.path(), u"pndimport.txt"_s);
    EXPECT_EQ(table.columnNames(), (QStringList{u"Col1"_s, u"Col2"_s, u"Col3"_s, u"Col4"_s}));
    EXPECT_EQ(rows(table), (QList<QStringList>{
                               {u"Name"_s, u"City"_s, u"<null>"_s, u"<null>"_s},
                               {u"Ann"_s, u"Oslo"_s, u"extra"_s, u"more"_s},
                               {u"Bo"_s, u"<null>"_s, u"<null>"_s, u"<null>"_s}}));
}

TEST_F(TextTableTest, HonoursAUsersSchemaSection)
{
    // The tab format belongs to another file's section and must not carry over. With the
    // semicolon, "a;b;c" has three values for two named columns and loses "c", while "d" is filled
    // up with a null.
    write(u"Schema.ini"_s, "[other.txt]\r\nFormat=TabDelimited\r\n"
                           "[Data.TXT]\r\ncolnameheader = false\r\nFormat=Delimited(;)\r\n"
                           "MaxScanRows=0\r\nCol1=First Text Width 20\r\nCol2=\"Last name\" Memo\r\n");
    write(u"data.txt"_s, "a;b;c\r\nd\r\n");
    TextTable table;
    table.open(dir.path(), u"data.txt"_s);
    // more values than named columns are dropped
    EXPECT_EQ(table.columnNames(), (QStringList{u"First"_s, u"Last name"_s}));
    EXPECT_EQ(rows(table), (QList<QStringList>{{u"a"_s, u"b"_s}, {u"d"_s, u"<null>"_s}}));

    write(u"Schema.ini"_s, "[data.txt]\nFormat=TabDelimited\nColNameHeader=False\n");
    write(u"data.txt"_s, "a\tb,c\n");
    EXPECT_EQ(CountCols(dir.filePath(u"data.txt"_s)), 2);
}

TEST_F(TextTableTest, WithoutASectionTheFirstRowNamesTheColumns)
{
    write(u"Schema.ini"_s, "[something else.txt]\r\nColNameHeader=False\r\n");
    write(u"data.txt"_s, "Name,,City\r\nAnn,x,Oslo,dropped\r\n");
    TextTable table;
    table.open(dir.path(), u"data.txt"_s);
    // The header row alone fixes the width at three: its empty second name becomes F2, after its
    // position, and the fourth value of the next record has no column to go to.
    EXPECT_EQ(table.columnNames(), (QStringList{u"Name"_s, u"F2"_s, u"City"_s}));
    EXPECT_EQ(rows(table), (QList<QStringList>{{u"Ann"_s, u"x"_s, u"Oslo"_s}}));
}

TEST_F(TextTableTest, AnEmptyFileHasNoColumnsAndNoRows)
{
    write(u"empty.txt"_s, "");
    EXPECT_EQ(CountCols(dir.filePath(u"empty.txt"_s)), 0);
    // The description turns the header row off and names no column, so neither it nor the empty
    // file gives the table anything to make a column from.
    writeSchemaIni(dir.filePath(u"Schema.ini"_s), u"empty.txt"_s, 0);
    TextTable table;
    table.open(dir.path(), u"empty.txt"_s);
    EXPECT_TRUE(table.columnNames().isEmpty());
    EXPECT_TRUE(rows(table).isEmpty());
}

TEST_F(TextTableTest, AFileThatMayNotBeReadIsPermissionDenied)
{
    write(u"locked.txt"_s, "a,b\n");
    QFile::setPermissions(dir.filePath(u"locked.txt"_s), QFileDevice::WriteOwner);
    // Permission bits do not hold back root, so the attempt has to run as an ordinary user for the
    // refusal to happen at all.
    const int outcome = test::runAsOrdinaryUser(dir.path(), [&] {
        return test::raisedBy([&] { CountCols(dir.filePath(u"locked.txt"_s)); });
    });
    // Here -1 means that no such user could be had, which says nothing about the reader, so the
    // test is skipped instead of failed.
    if (outcome == -1)
        GTEST_SKIP() << "no ordinary user here";
    EXPECT_EQ(outcome, 70);
    // and a description that cannot be written
    const int written = test::runAsOrdinaryUser(dir.path(), [&] {
        // Schema.ini does not exist yet, so taking the write permission from the folder is what
        // keeps it from being created.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return test::raisedBy([&] { writeSchemaIni(dir.filePath(u"Schema.ini"_s), u"x.txt"_s, 1); });
    });
    EXPECT_EQ(written, 70);
}

} // namespace
} // namespace pendrel
