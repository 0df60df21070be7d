// The comma-delimited import without its windows: staging the file and
// reading its rows, the chooser's offer and the column assignments, and
// turning rows into listings for the record importer.

#include "data/compaction/compaction.h"
#include "exchange/import/csvrecords.h"
#include "exchange/import/recordimporter.h"
#include "foundation/options/databases.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/outcomes.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Reads each row through CsvRows::row(), so the comparisons in this file see the rows filled up to
// the widest one, as a caller gets them, and not the bare cells of the file.
QList<QStringList> listed(const CsvRows& rows)
{
    QList<QStringList> result;
    for (qsizetype r = 0; r < rows.size(); ++r)
        result.append(rows.row(r));
    return result;
}

// The source and the staging folder are two separate temporary folders. Whatever lies in the
// staging folder was therefore put there by a load or by the test itself, which is what makes an
// empty stagingFiles() a proof that a load took its files away.
class CsvStaging : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with a folder that
    // could not be created.
    void SetUp() override
    {
        ASSERT_TRUE(mSource.isValid());
        ASSERT_TRUE(mStaging.isValid());
    }

    // Writes the bytes without text translation, so line ends and bad bytes reach the load exactly
    // as given. A second call with the same name replaces the file, which lets the case loops
    // reuse names.csv. The file is closed on return and so fully written before a load reads it.
    QString source(const QByteArray& bytes, const QString& name = u"names.csv"_s)
    {
        const QString path = mSource.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Hidden files are listed too, so a leftover cannot escape by a leading dot. QDir sorts by
    // name unless told otherwise, and the tests that compare several names rely on that order.
    QStringList stagingFiles() const
    {
        return QDir(mStaging.path()).entryList(QDir::Files | QDir::Hidden);
    }

    // The paths of the loads' staged copies in the staging folder.
    QStringList stagedCopies() const
    {
        QStringList paths;
        // The pattern has to match the whole name, so a copy's mark, which ends in .txt.staging,
        // is not counted as a copy.
        for (const QString& name :
             QDir(mStaging.path()).entryList({u"PNDImport-*.txt"_s}, QDir::Files | QDir::Hidden))
            paths.append(mStaging.filePath(name));
        return paths;
    }

    // Without a callback the load has nobody to ask about a Schema.ini, so tests that place one in
    // the staging folder pass their own.
    CsvRows stage(const QString& path, const UseExistingSchema& useExisting = {})
    {
        return stageCsvFile(path, mStaging.path(), useExisting);
    }

    QTemporaryDir mSource;
    QTemporaryDir mStaging;
};

// One file mixes the three line ends (CR LF, LF and CR) with a quoted line break, doubled quotes
// and a blank line. The blank line gives no row, and the Øyvind line with its five cells sets the
// width for the others.
TEST_F(CsvStaging, ListsEveryRowPaddedToTheWidestAndLeavesNoStagingFile)
{
    const QString path = source("Name,City,Zip\r\n"
                                "\"Smith, John\",\"Spring\r\nfield\",12345\r\n"
                                "\r\n"
                                "\"Said \"\"Hi\"\"\"\n"
                                "Øyvind Ærø,Łódź,00-001,\"Ж\",extra\r"
                                "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E\n");
    const CsvRows rows = stage(path);
    EXPECT_EQ(rows.columns, 5);
    const QList<QStringList> expected{
        {u"Name"_s, u"City"_s, u"Zip"_s, u""_s, u""_s},
        {u"Smith, John"_s, u"Spring\r\nfield"_s, u"12345"_s, u""_s, u""_s},
        {u"Said \"Hi\""_s, u""_s, u""_s, u""_s, u""_s},
        {u"Øyvind Ærø"_s, u"Łódź"_s, u"00-001"_s, u"Ж"_s, u"extra"_s},
        {u"王小明"_s, u""_s, u""_s, u""_s, u""_s},
    };
    EXPECT_EQ(listed(rows), expected);
    // QString compares a null string equal to an empty one, so the comparison above would pass
    // with null padding. This loop is what requires the padding to be empty strings.
    for (const QStringList& row : listed(rows))
        for (const QString& value : row)
            EXPECT_FALSE(value.isNull());
    EXPECT_TRUE(stagingFiles().isEmpty());
    // The source is only read.
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(CsvStaging, BadInputIsListedAsItStands)
{
    // The literal with the control byte is split because a hex escape would swallow the b after it
    // as another digit. In the Windows-1252 case the byte E9 is followed by a comma and so is not
    // valid UTF-8; it is read as é and 80 as €. The empty file is no error: it gives 0 columns and
    // no rows.
    const struct
    {
        const char* name;
        QByteArray bytes;
        int columns;
        QList<QStringList> rows;
    } cases[] = {
        {"another delimiter: one column per line", "a;b;c\nd;e\n", 1,
         {{u"a;b;c"_s}, {u"d;e"_s}}},
        {"control bytes stay", "a\x02" "b,\x01\n", 2, {{u"a\x02" "b"_s, u"\x01"_s}}},
        {"8-bit text reads as Windows-1252", "Caf\xE9,\x80\n", 2, {{u"Café"_s, u"€"_s}}},
        {"an empty file", "", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvRows rows = stage(source(c.bytes));
        EXPECT_EQ(rows.columns, c.columns);
        EXPECT_EQ(listed(rows), c.rows);
        EXPECT_TRUE(stagingFiles().isEmpty());
    }
}

// Files of which no row can be listed soundly: nothing of them is listed,
// the user is told why, and no staging file stays.
TEST_F(CsvStaging, FilesThatCannotBeListedAreRefused)
{
    // One mebibyte of noise from a generator with a fixed seed, so each run tests the same bytes.
    QByteArray random(1 << 20, '\0');
    quint32 seed = 2024;
    for (char& byte : random) {
        // The unsigned product wraps at 2^32, which is intended. The byte is taken from the top
        // because the low bits of such a generator repeat after short periods. First round: 2024 *
        // 1664525 + 1013904223 wraps to 87935527, whose top byte is 5.
        seed = seed * 1664525 + 1013904223;
        byte = char(seed >> 24);
    }
    const QString notText = u"The file you are trying to import is not a text file.  Please "
                            u"choose a comma delimited text file."_s;
    const auto openQuote = [](int line) {
        return u"A quote on line %1 of the file you are trying to import is never closed, so "
               u"the rows after it cannot be told apart.  Please correct the file and try "
               u"again."_s.arg(line);
    };
    const struct
    {
        const char* name;
        // The two binary headers are given with their length of 20, since a QByteArray made from a
        // bare literal ends at its first zero byte. What follows them is plain letters or commas,
        // so only the header shows that the file is not text.
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"a quote that never closes", "Smith,John\r\nJones,\"Mary\r\nBrown,Bob\r\n", openQuote(2)},
        {"after a quoted line break", "\"Smith\r\nJr\",John\r\n\"Jones,Mary\r\n", openQuote(3)},
        {"random bytes", random, notText},
        {"a program", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0>\0", 20)
                          + QByteArray(4000, 'A'),
         notText},
        {"an image", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0", 20) + QByteArray(500, ','),
         notText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString refused;
        // Only a refusal is caught; another exception fails the test. When nothing is thrown,
        // refused stays empty and the comparison below fails under the name of the case.
        try {
            stage(source(c.bytes));
        } catch (const CsvFileRefused& refusal) {
            refused = refusal.message();
        }
        EXPECT_EQ(refused, c.message);
        EXPECT_TRUE(stagingFiles().isEmpty());
    }
}

// Files that are listed, with what the user is told about them.
TEST_F(CsvStaging, TellsOfUnreadableBytesAndOfColumnsLeftOut)
{
    // UTF-8 but for two bad bytes, on two lines.
    const QByteArray mostlyUtf8 = "Zo\xC3\xAB,\xC3\x98ster\r\n"
                                  "Ren\xC3\xA9\xFF,M\xC3\xBCller\r\n"
                                  "Ana,Mu\xF1oz\r\n"
                                  "Bj\xC3\xB6rk,\xC3\x85se\r\n";
    // FF never occurs in UTF-8, and F1 opens a longer sequence that the o after it does not
    // continue. Each bad byte becomes one U+FFFD and its neighbours stay, whereas the file with no
    // valid multi-byte character in the test above was read as Windows-1252 throughout.
    CsvStagingNotes notes;
    CsvRows rows = stageCsvFile(source(mostlyUtf8), mStaging.path(), {}, &notes);
    EXPECT_EQ(listed(rows), (QList<QStringList>{{u"Zoë"_s, u"Øster"_s},
                                                {u"René\uFFFD"_s, u"Müller"_s},
                                                {u"Ana"_s, u"Mu\uFFFDoz"_s},
                                                {u"Björk"_s, u"Åse"_s}}));
    EXPECT_EQ(notes.messages(),
              QStringList{u"2 lines of the file you are trying to import hold characters that "
                          u"could not be read.  Each of them is shown as \uFFFD."_s});
    EXPECT_TRUE(stagingFiles().isEmpty());

    // A file wider than the most columns a load lists.
    QByteArray wide;
    // Each cell holds the number of its column, counted from 1. Index 4095 must therefore read
    // 4096, the last column kept, and 5000 - 4096 gives the 904 that the message names.
    for (int row = 0; row < 2; ++row) {
        for (int column = 1; column <= 5000; ++column)
            wide += (column > 1 ? "," : "") + QByteArray::number(column);
        wide += "\r\n";
    }
    // The notes are emptied before they are passed again, so the messages compared below cannot
    // come from the load before.
    notes = {};
    rows = stageCsvFile(source(wide), mStaging.path(), {}, &notes);
    EXPECT_EQ(rows.columns, 4096);
    EXPECT_EQ(rows.value(1, 4095), u"4096"_s);
    EXPECT_EQ(notes.messages(),
              QStringList{u"The file you are trying to import has 5000 columns, but no more "
                          u"than 4096 can be imported.  The last 904 columns are left out."_s});

    // A sound file, and one in UTF-16 without a byte-order mark, give no
    // message.
    QByteArray utf16;
    // Writes the low byte first: Z becomes 5A 00 and 王 (U+738B) becomes 8B 73. The zero bytes this
    // gives must not get the file refused as something other than text.
    for (const QChar c : u"Zoë,王\r\n"_s)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    for (const QByteArray& bytes : {QByteArray("Zo\xC3\xAB,x\r\n"), utf16}) {
        notes = {};
        rows = stageCsvFile(source(bytes), mStaging.path(), {}, &notes);
        EXPECT_EQ(rows.value(0, 0), u"Zoë"_s);
        EXPECT_TRUE(notes.messages().isEmpty());
    }
    // One line and one column are told in the singular.
    notes = {};
    // The counts are set by hand, which tests the wording without a load. The message on
    // unreadable lines comes before the one on columns.
    notes.unreadableLines = 1;
    notes.fileColumns = 4097;
    notes.droppedColumns = 1;
    EXPECT_EQ(notes.messages(),
              (QStringList{u"1 line of the file you are trying to import holds characters that "
                           u"could not be read.  Each of them is shown as \uFFFD."_s,
                           u"The file you are trying to import has 4097 columns, but no more "
                           u"than 4096 can be imported.  The last column is left out."_s}));
}

// A load killed half way (nothing of it runs on) leaves its copy and its
// mark; the next start, or else the next load, takes them away, and never a
// Schema.ini of the user's.
TEST_F(CsvStaging, AKilledLoadLeavesNothingAtTheNextStart)
{
    // The test creates no file at this path. It only points removeInterruptedLeftovers() at the
    // staging folder.
    const QString database = mStaging.filePath(u"qlnpnd.mdb"_s);
    const QString schema = mStaging.filePath(u"Schema.ini"_s);
    // As much as one read of the copy takes.
    const QByteArray firstPart = QByteArray((1 << 20) - 4, 'x') + ",y\r\n";
    // The part is 1048572 times x and the four bytes of ",y\r\n", 1048576 bytes in all. It is one
    // complete row, which is why loading plain.csv gives a single row further down.
    const QString plain = source(firstPart, u"plain.csv"_s);

    // Kills a load while it copies: the process may write files no longer
    // than the first part, and the system ends it (SIGXFSZ) at its first
    // write beyond.
    const QString longer = source(firstPart + firstPart, u"longer.csv"_s);
    // The lambda returns nothing, so a failed ASSERT inside it ends only the lambda; the test
    // itself goes on with the line after the call.
    const auto killWhileCopying = [&] {
        // The child is a copy of the test process and must never get back into the test: its
        // fixture would remove the temporary folders that the parent still uses. It therefore ends
        // by the signal or by _exit(), which runs no destructors.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The limit lets a file grow to 1048576 bytes, while longer.csv has twice as many. A
            // write across the limit is cut off at it, so the copy ends up at exactly that size
            // however the load divides its writes. The default action is set for the signal
            // because an ignored SIGXFSZ would turn the kill into an ordinary write error.
            const struct rlimit limit = {rlim_t(firstPart.size()), rlim_t(firstPart.size())};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_DFL);
            // An exception must not leave this block in the child. The child then exits normally
            // with 0, and the parent sees that as a missing signal.
            try {
                stageCsvFile(longer, mStaging.path(), {});
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        // The killed load must leave its unfinished copy and, beside it, a mark with the copy's
        // name and .staging added. The mark sorts after the copy because its name only continues
        // the copy's.
        const QStringList copies = stagedCopies();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(QFileInfo(copies.first()).size(), firstPart.size());
        const QString copy = QFileInfo(copies.first()).fileName();
        EXPECT_EQ(stagingFiles(), (QStringList{copy, copy + u".staging"_s}));
    };

    // First way of recovery: the cleaning that runs at a start takes away both files.
    killWhileCopying();
    removeInterruptedLeftovers(database);
    EXPECT_TRUE(stagingFiles().isEmpty());

    // Without a start in between, the next load meets no question.
    killWhileCopying();
    // A leftover copy is no Schema.ini, so it must not lead to the question. The load has to take
    // away the dead load's two files as well as its own.
    bool asked = false;
    const auto noteQuestion = [&](const QString&) {
        asked = true;
        return true;
    };
    EXPECT_EQ(stage(plain, noteQuestion).size(), 1);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(stagingFiles().isEmpty());

    // A user's Schema.ini: the load asks and is killed while it asks. The
    // next start takes the copy away; the Schema.ini stays as the user made
    // it, and the next load asks again.
    const QByteArray users = "[PNDImport.txt]\r\nColNameHeader=False\r\nFormat=CSVDelimited\r\n";
    {
        QFile file(schema);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(users);
    }
    // SIGKILL is raised from inside the question, when the copy is already made and the load waits
    // for the answer. It cannot be caught, so none of the load's own cleaning runs.
    const pid_t asking = ::fork();
    ASSERT_GE(asking, 0);
    if (asking == 0) {
        stageCsvFile(plain, mStaging.path(), [](const QString&) {
            ::raise(SIGKILL);
            return false;
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(asking, &status, 0), asking);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(stagedCopies().size(), 1);
    removeInterruptedLeftovers(database);
    EXPECT_EQ(stagingFiles(), QStringList{u"Schema.ini"_s});
    QFile kept(schema);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), users);
    kept.close();
    // asked is still false from the load before, so only a question from this load can set it.
    stage(plain, noteQuestion);
    EXPECT_TRUE(asked);
}

// The one line splits differently under each reading: by tabs it gives a and "b,c", by commas
// "a\tb" and c. The rows therefore show whether the Schema.ini was followed.
TEST_F(CsvStaging, AnExistingSchemaIniIsUsedOnYesPassedOverOnNoAndKept)
{
    const QByteArray bytes = "a\tb,c\r\n";
    const QString path = source(bytes);
    const QString schema = mStaging.filePath(u"Schema.ini"_s);
    // The section is written in small letters and without the extra part that a copy's name
    // carries, and it must still apply to the copy when the answer is Yes.
    const QByteArray users = "[pndimport.txt]\r\nColNameHeader=False\r\nFormat=TabDelimited\r\n";
    {
        QFile file(schema);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(users);
    }
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        QString asked;
        QByteArray stagedWhenAsked;
        // The callback runs in the middle of the load and looks at the folder at that moment: the
        // copy must already be complete when the user is asked. ASSERT cannot be used in a lambda
        // that returns a value. value(0) gives an empty path when there is no copy, so the open
        // fails and nothing is read past the end of the list.
        const CsvRows rows = stage(path, [&](const QString& existing) {
            asked = existing;
            EXPECT_EQ(stagedCopies().size(), 1);
            QFile staged(stagedCopies().value(0));
            EXPECT_TRUE(staged.open(QIODevice::ReadOnly));
            stagedWhenAsked = staged.readAll();
            return yes;
        });
        EXPECT_EQ(asked, schema);
        EXPECT_EQ(stagedWhenAsked, bytes);
        if (yes)
            EXPECT_EQ(listed(rows), (QList<QStringList>{{u"a"_s, u"b,c"_s}}));
        else
            EXPECT_EQ(listed(rows), (QList<QStringList>{{u"a\tb"_s, u"c"_s}}));
        // The user's file stays as it was; nothing of the load is left.
        EXPECT_EQ(stagingFiles(), QStringList{u"Schema.ini"_s});
        QFile kept(schema);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), users);
    }
}

// Each failure is provoked for real, and each must raise its own number and leave the staging
// folder without a file of the load.
TEST_F(CsvStaging, FailuresLeaveNoStagingFile)
{
    // A missing source.
    EXPECT_EQ(test::raisedBy([&] { stage(mSource.filePath(u"gone.csv"_s)); }), 53);
    EXPECT_TRUE(stagingFiles().isEmpty());

    // A source that may not be read is a file in use.
    const QString locked = source("a,b\n", u"locked.csv"_s);
    // Only writing is allowed, so reading fails for an ordinary user. An administrator account
    // reads the file regardless, which is why the load runs under another user.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    const QString staging = mStaging.path();
    const int unreadable = test::runAsOrdinaryUser(mSource.path(), [&] {
        QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                           | QFileDevice::WriteOther | QFileDevice::ExeOther);
        return test::raisedBy([&] { stageCsvFile(locked, staging, {}); });
    });
    // -1 means that the lambda could not be run as another user. The skip ends the test at this
    // point, so the second run under that user further down needs no such check.
    if (unreadable == -1)
        GTEST_SKIP() << "no ordinary user here";
    EXPECT_EQ(unreadable, 70);
    EXPECT_TRUE(stagingFiles().isEmpty());

    // A staging folder that may not be written goes to the error report.
    const QString readable = source("a,b\n", u"readable.csv"_s);
    QFile::setPermissions(mStaging.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const int readOnly = test::runAsOrdinaryUser(mSource.path(), [&] {
        return test::raisedBy([&] { stageCsvFile(readable, staging, {}); });
    });
    // Writing is allowed again before the checks, because the next step stages into this folder
    // and the fixture has to remove it at the end.
    QFile::setPermissions(mStaging.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner);
    EXPECT_EQ(readOnly, 75);
    EXPECT_TRUE(stagingFiles().isEmpty());

    // A full disk.
    const QString big = source(QByteArray(256 * 1024, 'x') + ",y\n", u"big.csv"_s);
    // The folder is checked inside the lambda, while the small file system is in place. The single
    // result carries both answers: 200 reports a leftover file and can never pass for the expected
    // 61.
    const int full = test::runOnSmallFileSystem(mStaging.path(), 64, [&] {
        const int number = test::raisedBy([&] { stageCsvFile(big, staging, {}); });
        return QDir(staging).isEmpty(QDir::Files | QDir::Hidden) ? number : 200;
    });
    // -1 means that no small file system could be set up; the check is then passed over and the
    // test still counts.
    if (full != -1) {
        EXPECT_EQ(full, 61);
    }
}

// Two loads at once in one folder, as two users of a shared folder start
// them: each reads a copy of its own, and neither takes the other's away.
TEST_F(CsvStaging, TwoLoadsAtOnceEachReadTheirOwnCopy)
{
    const QString first = source("a,b\n", u"first.csv"_s);
    const QString second = source("x,y,z\n", u"second.csv"_s);
    // A Schema.ini of the user's: each load asks about it, half way.
    {
        QFile file(mStaging.filePath(u"Schema.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[PNDImport.txt]\r\nColNameHeader=False\r\n");
    }
    // Two columns against three tell the two results apart, so a load that read the other's copy
    // would be noticed.
    CsvRows inner;
    int copiesAtOnce = 0;
    // The second load runs from start to end inside the first one's question. Both copies exist
    // when the inner question is asked, which gives the 2. The inner load then cleans up while the
    // outer one waits, and the outer one must still find its own copy afterwards.
    const CsvRows outer = stage(first, [&](const QString&) {
        inner = stage(second, [&](const QString&) {
            copiesAtOnce = int(stagedCopies().size());
            return false;
        });
        return false;
    });
    EXPECT_EQ(copiesAtOnce, 2);
    EXPECT_EQ(listed(outer), (QList<QStringList>{{u"a"_s, u"b"_s}}));
    EXPECT_EQ(listed(inner), (QList<QStringList>{{u"x"_s, u"y"_s, u"z"_s}}));
    EXPECT_EQ(stagingFiles(), QStringList{u"Schema.ini"_s});
}

// The Roof table's fields as a fresh database of the edition has them.
template <class Base>
class AssignmentTest : public Base
{
protected:
    // The names come from the open database and not from a fixed list, so the offers tested below
    // follow the schema of the edition.
    QStringList roofFields()
    {
        QStringList names;
        for (const dao::FieldDef& field : dao::SchemaEditor(MainDatabase).fields(u"Roof"_s))
            names.append(field.name);
        return names;
    }
};
using AssignmentHome = AssignmentTest<test::HomeDatabase>;
using AssignmentOffice = AssignmentTest<test::OfficeDatabase>;

TEST_F(AssignmentHome, TheChooserOffersTheHomeWordsAndFollowsTheAssignments)
{
    // Columns are numbered from 1. A ListByColumn of 0 means that no column has the mark yet; an
    // Office assignment starts at -1 instead, since that edition offers no List By.
    ColumnAssignment assignment(4, false);
    EXPECT_EQ(assignment.ListByColumn, 0);
    const QStringList fresh{u"(Not Assigned)"_s, u"Address1"_s, u"Address2"_s, u"Cell"_s,
                            u"City"_s, u"Country"_s, u"Email"_s, u"Fax"_s, u"First Name"_s,
                            u"Important Date"_s, u"Last Name"_s, u"List By"_s,
                            u"Middle Name"_s, u"Notes"_s, u"Phone"_s, u"State"_s, u"Zip"_s};
    EXPECT_EQ(columnChoices(roofFields(), assignment, false), fresh);

    assignColumn(assignment, 1, u"City"_s);
    assignColumn(assignment, 2, u"Last Name"_s);
    assignColumn(assignment, 3, u"Phone"_s);
    assignColumn(assignment, 4, u"Cell"_s);
    // A field held by a column is no longer offered to the others, so the offer is the fresh list
    // without the four that are taken.
    QStringList left = fresh;
    for (const QString& taken : {u"City"_s, u"Last Name"_s, u"Phone"_s, u"Cell"_s})
        left.removeOne(taken);
    EXPECT_EQ(columnChoices(roofFields(), assignment, false), left);

    // Reassigning and clearing give the field back.
    assignColumn(assignment, 1, u"Notes"_s);
    assignColumn(assignment, 3, u"(Not Assigned)"_s);
    const QStringList offer = columnChoices(roofFields(), assignment, false);
    EXPECT_TRUE(offer.contains(u"City"_s));
    EXPECT_TRUE(offer.contains(u"Phone"_s));
    EXPECT_EQ(assignment.ColumnNames,
              (QStringList{QString(), u"Notes"_s, u"Last Name"_s, u"Click to Assign"_s, u"Cell"_s}));

    // Notes stays on offer however many columns hold it.
    assignColumn(assignment, 3, u"Notes"_s);
    EXPECT_TRUE(columnChoices(roofFields(), assignment, false).contains(u"Notes"_s));
}

TEST_F(AssignmentOffice, TheChooserOffersTheOfficeWords)
{
    ColumnAssignment assignment(2, true);
    EXPECT_EQ(assignment.ListByColumn, -1);
    const QStringList offer = columnChoices(roofFields(), assignment, true);
    EXPECT_EQ(offer.first(), u"(Not Assigned)"_s);
    for (const QString& word : {u"Home Phone"_s, u"Cell Phone"_s, u"Work Phone"_s,
                                u"Other Phone"_s, u"First Name"_s, u"Middle Name"_s,
                                u"Last Name"_s, u"Company"_s, u"Anniversary"_s, u"Custom5"_s,
                                u"Address3"_s, u"Email2"_s})
        EXPECT_TRUE(offer.contains(word)) << word.toStdString();
    // Neither the words of the Home edition nor the bare field names that have a worded form may
    // appear. The comparison ignores case so that another spelling of such a name is found too.
    for (const QString& word : {u"List By"_s, u"Important Date"_s, u"Phone"_s, u"Cell"_s,
                                u"Office"_s, u"OtherPhone"_s, u"RoofName"_s, u"sortName"_s,
                                u"RoofNumber"_s, u"FirstName"_s})
        EXPECT_FALSE(offer.contains(word, Qt::CaseInsensitive)) << word.toStdString();
    // "(Not Assigned)" stays in front of the list and is left out of the comparison; the rest must
    // be sorted without regard to case.
    QStringList sorted = offer.mid(1);
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(offer.mid(1), sorted);

    assignColumn(assignment, 1, u"Work Phone"_s);
    assignColumn(assignment, 2, u"Home Phone"_s);
    const QStringList after = columnChoices(roofFields(), assignment, true);
    EXPECT_FALSE(after.contains(u"Work Phone"_s));
    EXPECT_FALSE(after.contains(u"Home Phone"_s));
}

TEST(ColumnAssignment, TheListByMarkAndTheHeaders)
{
    // List By is a mark on a column and not a field. Column 2 keeps Last Name when it gets the
    // mark, and its header shows both.
    ColumnAssignment assignment(4, false);
    assignColumn(assignment, 2, u"Last Name"_s);
    assignColumn(assignment, 2, u"List By"_s);
    EXPECT_EQ(assignment.ListByColumn, 2);
    EXPECT_EQ(columnHeader(assignment, 2), u"Last Name (Listby)"_s);
    EXPECT_EQ(columnHeader(assignment, 1), u"Click to Assign"_s);
    // Choosing List By again on the marked column takes the mark away.
    assignColumn(assignment, 2, u"List By"_s);
    EXPECT_EQ(assignment.ListByColumn, 0);
    EXPECT_EQ(columnHeader(assignment, 2), u"Last Name"_s);
    // Only one column can have the mark. Giving it to column 4 takes it from column 2, and column
    // 4, which has no field, shows the mark alone.
    assignColumn(assignment, 2, u"List By"_s);
    assignColumn(assignment, 4, u"List By"_s);
    EXPECT_EQ(assignment.ListByColumn, 4);
    EXPECT_EQ(columnHeader(assignment, 2), u"Last Name"_s);
    EXPECT_EQ(columnHeader(assignment, 4), u"(Listby)"_s);
    // Clearing the List By column keeps the mark.
    assignColumn(assignment, 4, u"City"_s);
    assignColumn(assignment, 4, u"(Not Assigned)"_s);
    EXPECT_EQ(assignment.ListByColumn, 4);
    EXPECT_EQ(columnHeader(assignment, 4), u"(Listby)"_s);
}

TEST(CsvRecord, BuildFullName)
{
    // A middle name of one letter gets a full stop, a longer one does not. The parts are not
    // trimmed before they are joined: " John " and " Public " keep their inner blanks around the
    // joining one, which makes three, and only the ends of the result are trimmed.
    const struct
    {
        QString first, middle, last, full;
    } cases[] = {
        {u"John"_s, u"Q"_s, u"Public"_s, u"John Q. Public"_s},
        {u"John"_s, u"Quincy"_s, u"Public"_s, u"John Quincy Public"_s},
        {QString(), QString(), u"Public"_s, u"Public"_s},
        {QString(), u"Q"_s, QString(), u"Q."_s},
        {u" John "_s, QString(), u" Public "_s, u"John   Public"_s},
        {QString(), QString(), QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildFullName(c.first, c.middle, c.last), c.full)
            << c.first.toStdString() << "|" << c.middle.toStdString() << "|" << c.last.toStdString();
}

// Assigns the names to the columns from 1 on. With listBy 0 the constructor's value stays, which
// is 0 for Home and -1 for Office; another value is stored directly, without a call that would
// toggle the mark.
ColumnAssignment assigned(const QStringList& names, bool office, int listBy = 0)
{
    ColumnAssignment assignment(int(names.size()), office);
    for (int i = 0; i < names.size(); ++i)
        assignColumn(assignment, i + 1, names.at(i));
    if (listBy)
        assignment.ListByColumn = listBy;
    return assignment;
}

TEST(CsvRecord, NamesSortNamesNotesAndFields)
{
    // Home: the name columns fill RoofName and the name fields; List By.
    {
        // Column 3 has no field of its own but has the List By mark. Its cell becomes the sort
        // name, while the household's name is built from columns 1 and 2. Important Date goes into
        // the Anniversary field, and the phone keeps its blanks.
        const ColumnAssignment a = assigned(
            {u"First Name"_s, u"Last Name"_s, u"Click to Assign"_s, u"Important Date"_s, u"Phone"_s},
            false, 3);
        const QStringList row{u"John"_s, u"Public"_s, u"Public, John"_s, u"12/25"_s, u" 555 "_s};
        ImportRecord r = buildCsvRecord(row, a, findNameColumns(a), false, 7);
        EXPECT_EQ(r.RoofName, u"John Public"_s);
        EXPECT_EQ(r.sortName, u"Public, John"_s);
        EXPECT_EQ(r.FirstName, u"John"_s);
        EXPECT_EQ(r.LastName, u"Public"_s);
        EXPECT_EQ(r.Anniversary, u"12/25"_s);
        EXPECT_EQ(r.Phone, u" 555 "_s);
        EXPECT_EQ(r.RoofTypes, (QList<int32_t>{7}));
        // A blank List By cell gives the full name; so does no List By column.
        r = buildCsvRecord({u"John"_s, u"Public"_s, u"  "_s}, a, findNameColumns(a), false, 0);
        EXPECT_EQ(r.sortName, u"John Public"_s);
        EXPECT_EQ(r.RoofTypes, (QList<int32_t>{0}));
        const ColumnAssignment none = assigned({u"First Name"_s, u"Last Name"_s}, false);
        EXPECT_EQ(buildCsvRecord(row, none, findNameColumns(none), false, 0).sortName,
                  u"John Public"_s);
    }
    // Office: the sort name from the name fields, untrimmed at its end.
    {
        // The sort name is last name, comma, first and middle name, with no full stop after the Q.
        // When the last name is blank the comma goes too, and the blank after John remains because
        // the result is not trimmed at its end.
        const ColumnAssignment a =
            assigned({u"First Name"_s, u"Middle Name"_s, u"Last Name"_s}, true);
        EXPECT_EQ(buildCsvRecord({u"John"_s, u"Q"_s, u" Smith"_s}, a, findNameColumns(a), true, 0)
                      .sortName,
                  u"Smith, John Q"_s);
        EXPECT_EQ(buildCsvRecord({u" John "_s, QString(), u" "_s}, a, findNameColumns(a), true, 0)
                      .sortName,
                  u"John "_s);
    }
    // Office: the rightmost of Last Name and Company names the household.
    {
        const ColumnAssignment a = assigned({u"First Name"_s, u"Last Name"_s, u"Company"_s}, true);
        const ImportRecord r =
            buildCsvRecord({u"Ann"_s, u"Lee"_s, u"Acme"_s}, a, findNameColumns(a), true, 0);
        EXPECT_EQ(r.RoofName, u"Ann Acme"_s);
        EXPECT_EQ(r.Company, u"Acme"_s);
        // The same cells with the last two columns exchanged: now Last Name stands further right,
        // and the name changes from Ann Acme to Ann Lee.
        const ColumnAssignment b = assigned({u"First Name"_s, u"Company"_s, u"Last Name"_s}, true);
        EXPECT_EQ(buildCsvRecord({u"Ann"_s, u"Acme"_s, u"Lee"_s}, b, findNameColumns(b), true, 0)
                      .RoofName,
                  u"Ann Lee"_s);
    }
    // Notes join with a line break, an empty first one leaving none.
    {
        const ColumnAssignment a = assigned({u"Last Name"_s, u"Notes"_s, u"Notes"_s}, false);
        EXPECT_EQ(buildCsvRecord({u"X"_s, u"a"_s, u"b"_s}, a, findNameColumns(a), false, 0).Notes,
                  u"a\r\nb"_s);
        EXPECT_EQ(buildCsvRecord({u"X"_s, QString(), u"b"_s}, a, findNameColumns(a), false, 0).Notes,
                  u"b"_s);
    }
}

TEST(CsvRecord, TheChecksBeforeARun)
{
    test::ScriptedPrompts& prompts = scriptedPrompts();
    // Gives an empty record when nothing was asked, so a missing prompt shows as a failed
    // comparison and not as an access to an empty list.
    const auto lastAsked = [&] {
        return prompts.asked.isEmpty() ? test::ScriptedPrompts::Asked{} : prompts.asked.last();
    };
    prompts.asked.clear();
    // One OK for each of the three refusals that follow. The checks need an answer waiting for
    // each box they show.
    for (int i = 0; i < 3; ++i)
        prompts.answer(vbOK);
    EXPECT_FALSE(checkCsvAssignments(ColumnAssignment(0, false), false));
    EXPECT_EQ(lastAsked().text, u"You must have at least one column assigned for data to be imported."_s);
    EXPECT_EQ(lastAsked().title, u"Import Error"_s);

    const ColumnAssignment city = assigned({u"City"_s}, false);
    EXPECT_FALSE(checkCsvAssignments(city, false));
    EXPECT_EQ(lastAsked().text, u"You must include First, Middle or Last Name as a column for import."_s);
    EXPECT_FALSE(checkCsvAssignments(assigned({u"City"_s}, true), true));
    EXPECT_EQ(lastAsked().text,
              u"You must include First, Middle, Last Name or Company as a column for import."_s);

    // Company names an Office household; no List By question there.
    prompts.asked.clear();
    EXPECT_TRUE(checkCsvAssignments(assigned({u"Company"_s}, true), true));
    EXPECT_TRUE(prompts.asked.isEmpty());

    // Yes means that the user wants to choose a List By column first, so the check stops the run;
    // No lets it go on. With a List By column set, as in the last check, there is no question.
    const ColumnAssignment home = assigned({u"Last Name"_s}, false);
    prompts.answer(vbYes);
    EXPECT_FALSE(checkCsvAssignments(home, false));
    EXPECT_EQ(lastAsked().title, u"List By Warning"_s);
    EXPECT_TRUE(lastAsked().text.endsWith(
        u"for the List By column.\r\n\r\nDo you want to choose a List By column now (Yes) or "
        u"continue importing without a List By (No)?"_s));
    prompts.answer(vbNo);
    EXPECT_TRUE(checkCsvAssignments(home, false));
    prompts.asked.clear();
    EXPECT_TRUE(checkCsvAssignments(assigned({u"Last Name"_s}, false, 1), false));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// Returns the first value of each row as text, with Null as "null", so a result can be compared
// with a plain list.
QStringList column(const QString& sql)
{
    QStringList values;
    dao::Statement query(*MainDatabase.connection(), sql, dao::SqlContext::Read, {});
    while (query.step())
        values.append(query.value(0).isNull() ? u"null"_s : query.value(0).toString());
    return values;
}

class CsvRunHome : public test::HomeDatabase
{
protected:
    // Builds an importer without windows: duplicates are added, and each progress report is kept.
    // The caller's list is held by reference and has to outlive the run.
    ImportSeams seams(QList<std::pair<int, int>>& progress, int cancelAfter = 0)
    {
        ImportSeams s;
        s.askDuplicate = [](const QString&) { return u"add"_s; };
        s.progress = [&progress](int row, int count) { progress.append({row, count}); };
        // Counts the calls and asks for a cancel at the call with the number cancelAfter. The
        // count is 1 at the first call, so the default 0 never matches and the run goes through.
        s.yield = [this, cancelAfter] {
            if (++mWritten == cancelAfter)
                ImportCancelled = -1;
        };
        return s;
    }
    // Starts at 0 for each test, since each gets a new fixture, but it is not set back between two
    // runs within one test.
    int mWritten = 0;
};

TEST_F(CsvRunHome, EveryRowButASkippedFirstBecomesAHousehold)
{
    CsvRows rows;
    rows.columns = 2;
    rows.append({u"Last"_s, u"City"_s});
    // The numbering starts at 2 so that each name carries the number of its row in the file, the
    // header being row 1.
    for (int i = 2; i <= 10; ++i)
        rows.append({u"Name "_s + QString::number(i), u"Town"_s});
    const ColumnAssignment a = assigned({u"Last Name"_s, u"City"_s}, false);
    QList<std::pair<int, int>> progress;
    ImportRun run(seams(progress));
    importCsvRows(rows, a, true, 0, false, run);
    EXPECT_TRUE(run.finish());
    // The progress numbers the rows of the file: the nine records are rows
    // 2 to 10 of 10.
    ASSERT_EQ(progress.size(), 9);
    EXPECT_EQ(progress.first(), std::make_pair(2, 10));
    EXPECT_EQ(progress.last(), std::make_pair(10, 10));
    EXPECT_EQ(run.Counts.Imported, 9);
    EXPECT_EQ(column(u"select count(*) from Roof where City = 'Town'"_s), QStringList{u"9"_s});
    EXPECT_TRUE(column(u"select count(*) from Roof where RoofName = 'Last'"_s) == QStringList{u"0"_s});
}

TEST_F(CsvRunHome, ACancelKeepsTheRowsBeforeIt)
{
    CsvRows rows;
    rows.columns = 1;
    for (int i = 1; i <= 20; ++i)
        rows.append({u"Name "_s + QString::number(i)});
    const ColumnAssignment a = assigned({u"Last Name"_s}, false);
    QList<std::pair<int, int>> progress;
    // The cancel is requested at the fifth call of yield, when five households are written, so
    // rows 6 to 20 are never imported.
    ImportRun run(seams(progress, 5));
    importCsvRows(rows, a, false, 0, false, run);
    EXPECT_EQ(run.Status, importstatus::Cancel);
    // finish() reports success although the status is Cancel, and the five households stay in the
    // database: a cancel stops the run but does not undo it.
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(run.Counts.Imported, 5);
    EXPECT_EQ(column(u"select count(*) from Roof"_s), QStringList{u"5"_s});
}

} // namespace
} // namespace pendrel
