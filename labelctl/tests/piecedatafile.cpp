// The control's piece data file: its format, forward reading, emptying, and
// what a damaged file or a full disk leaves.

#include "labelctl/control/piecedatafile.h"
#include "platform/errors/apperror.h"
#include "tests/support/childprocess.h"
#include "tests/support/outcomes.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace pendrel;
using namespace vulbl;

namespace {

// Puts PieceDataFile through its life against real files: pieces are added, read back by number
// and wiped, and damage or a full disk is brought about from outside. The helpers look past the
// class itself, at the raw bytes on disk and at the process's open descriptors. Adding and reading
// take turns on one file, so several tests pin which side holds it. Tests that change the file by
// hand close it first, so that no pending write can land on the damage.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// How many handles of this process are open on a file.
int handlesOn(const QString& path)
{
    // The links in /proc hold resolved paths, so the target is resolved too. A missing file
    // resolves to an empty path, which the size > 0 test below keeps from matching.
    const QByteArray target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char link[4096];
        const QByteArray name = QFile::encodeName(fds.filePath(fd));
        // readlink adds no terminating null, so the returned size bounds the text. A descriptor
        // gone since the listing gives -1 and is passed over.
        const ssize_t size = ::readlink(name.constData(), link, sizeof link);
        if (size > 0 && QByteArray(link, size) == target)
            ++count;
    }
    return count;
}

struct Piece
{
    bool found;
    QString substitution, barCode, route;
};

Piece read(PieceDataFile& file, int32_t n)
{
    Piece piece;
    piece.found = file.ReadPieceData(n, piece.substitution, piece.barCode, piece.route);
    return piece;
}

TEST(PieceDataFile, StartsAsAnEmptyNamedFile)
{
    PieceDataFile file;
    const QFileInfo info(file.DataFileName());
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
    EXPECT_TRUE(info.fileName().startsWith(u"qmr"));
    EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(file.PieceCount(), 0);
    EXPECT_FALSE(read(file, 1).found);
    EXPECT_FALSE(read(file, 0).found);
}

TEST(PieceDataFile, WritesTheHeaderAndOneRecordPerPiece)
{
    PieceDataFile file;
    file.AddPiece(u"thedata^Ann Lee\r\n12 Oak St"_qs, u"45402"_qs);
    file.AddPiece(u"thedata^Say \"hi\", Bob"_qs, u"1\"2"_qs);
    file.AddPiece(u"thedata^Say \"hi\", Bob"_qs, QString());
    EXPECT_EQ(file.PieceCount(), 3);
    file.ClosePieceDataFile();
    // Fields are quoted, so a comma or a line break stays inside its field and one record can span
    // several lines. A double quote within a field becomes an apostrophe, 1"2 giving 1'2, and does
    // not come back on reading.
    EXPECT_EQ(contents(file.DataFileName()),
              "\"Substitute\",\"BarCode\",\"CarrierRoute\"\r\n"
              "\"thedata^Ann Lee\r\n12 Oak St\",\"45402\",\"\"\r\n"
              "\"thedata^Say 'hi', Bob\",\"1'2\",\"\"\r\n"
              "\"thedata^Say 'hi', Bob\",\"\",\"\"\r\n");

    const Piece first = read(file, 1);
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.substitution, u"thedata^Ann Lee\r\n12 Oak St");
    EXPECT_EQ(first.barCode, u"45402");
    EXPECT_EQ(first.route, u"");
    EXPECT_EQ(read(file, 2).substitution, u"thedata^Say 'hi', Bob");
    EXPECT_EQ(read(file, 2).barCode, u"1'2");
    const Piece past = read(file, 4);
    EXPECT_FALSE(past.found);
    EXPECT_TRUE(past.substitution.isEmpty() && past.barCode.isEmpty());
}

TEST(PieceDataFile, ReadsForwardAndStartsAgainOnlyToGoBack)
{
    PieceDataFile file;
    for (int i = 1; i <= 8; ++i)
        file.AddPiece(QStringLiteral("thedata^%1").arg(i), QString::number(i * 11));
    // The two OpenFor answers tell which side holds the file: writing is true after adding and
    // false once a read has taken over, and reading is false after the next add.
    EXPECT_TRUE(file.OpenForWrite());

    EXPECT_EQ(read(file, 5).substitution, u"thedata^5");
    EXPECT_FALSE(file.OpenForWrite());  // the writer is closed for reading
    // Reaching piece 5 passes over the four before it, and the count includes them. Pieces 6 and 7
    // then cost one record each.
    EXPECT_EQ(file.RecordsRead(), 5);
    EXPECT_EQ(read(file, 6).substitution, u"thedata^6");
    EXPECT_EQ(read(file, 7).barCode, u"77");
    EXPECT_EQ(file.RecordsRead(), 7);    // on from where it was
    EXPECT_EQ(read(file, 3).substitution, u"thedata^3");
    EXPECT_EQ(file.RecordsRead(), 3);    // from the start again
    EXPECT_EQ(read(file, 3).substitution, u"thedata^3");
    EXPECT_EQ(file.RecordsRead(), 3);
    EXPECT_EQ(handlesOn(file.DataFileName()), 1);

    // Adding goes on after the last piece, whatever was read.
    file.AddPiece(u"thedata^9"_qs, QString());
    EXPECT_FALSE(file.OpenForRead());
    EXPECT_EQ(read(file, 9).substitution, u"thedata^9");
    EXPECT_EQ(read(file, 8).substitution, u"thedata^8");
}

TEST(PieceDataFile, DeleteAllDataLeavesANewEmptyFile)
{
    PieceDataFile file;
    file.AddPiece(u"thedata^x"_qs, QString());
    const QString old = file.DataFileName();
    file.DeleteAllData();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_NE(file.DataFileName(), old);
    EXPECT_TRUE(QFileInfo(file.DataFileName()).isFile());
    EXPECT_EQ(QFileInfo(file.DataFileName()).size(), 0);
    EXPECT_EQ(file.PieceCount(), 0);
    EXPECT_FALSE(read(file, 1).found);

    file.AddPiece(u"thedata^y"_qs, QString());
    EXPECT_EQ(read(file, 1).substitution, u"thedata^y");

    // The file ends with its owner.
    QString gone;
    {
        PieceDataFile other;
        other.AddPiece(u"a^b"_qs, QString());
        gone = other.DataFileName();
        // Without this the check after the block would pass even if the file had never existed.
        ASSERT_TRUE(QFileInfo::exists(gone));
    }
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(file.DataFileName()));
}

TEST(PieceDataFile, ADamagedHeaderHoldsNoPiecesAndNoHandle)
{
    PieceDataFile file;
    file.AddPiece(u"thedata^x"_qs, QString());
    file.ClosePieceDataFile();
    QFile damaged(file.DataFileName());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Only the header is wrong, Barcode for BarCode: its case counts, and the sound record below
    // is not offered.
    damaged.write("\"Substitute\",\"Barcode\",\"CarrierRoute\"\r\n\"thedata^x\",\"\",\"\"\r\n");
    damaged.close();

    EXPECT_FALSE(read(file, 1).found);
    EXPECT_FALSE(file.OpenForRead());
    EXPECT_EQ(handlesOn(file.DataFileName()), 0);
}

TEST(PieceDataFile, ARecordCutShortRaisesAnError)
{
    PieceDataFile file;
    file.AddPiece(u"thedata^x"_qs, QString());
    file.AddPiece(u"thedata^y"_qs, QString());
    file.ClosePieceDataFile();
    QFile cut(file.DataFileName());
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The second record stops after its first field. The first piece still reads, but asking for
    // the cut one raises an error, where a plain end of file answers not found.
    cut.write("\"Substitute\",\"BarCode\",\"CarrierRoute\"\r\n\"thedata^x\",\"\",\"\"\r\n\"thedata^y\"");
    cut.close();
    EXPECT_EQ(read(file, 1).substitution, u"thedata^x");
    EXPECT_EQ(test::raisedBy([&] { read(file, 2); }), 62);  // a cut record
}

TEST(PieceDataFile, AFullDiskKeepsTheEarlierPiecesReadable)
{
    const QString small = test::sandboxRoot() + u"/smalltmp"_qs;
    const int result = test::runOnSmallFileSystem(small, 16, [&] {
        // QDir::tempPath follows TMPDIR, so it is set before the file is made; otherwise the file
        // would land outside the small file system.
        qputenv("TMPDIR", QFile::encodeName(small));
        PieceDataFile file;
        int added = 0;
        int raised = 0;
        const QString piece = u"thedata^"_qs + QString(1000, u'x');
        try {
            // added grows only after AddPiece returns, so the piece that failed is not counted.
            // Should 100 pieces of over a thousand characters all fit, raised stays 0 and the body
            // answers 1.
            for (; added < 100; ++added)
                file.AddPiece(piece, u"12345"_qs);
        } catch (const AppError& error) {
            raised = error.number();
        }
        if (raised != 61)
            return 1;
        if (added < 2 || file.PieceCount() != added)
            return 2;
        Piece last = read(file, added);
        if (!last.found || last.substitution != piece || last.barCode != u"12345")
            return 3;
        // The failed piece must be gone altogether: a leftover part would be found or raise the
        // cut-record error.
        if (read(file, added + 1).found)
            return 4;
        // Room again: the next piece follows the last whole one.
        file.DeleteAllData();
        file.AddPiece(u"a^b"_qs, QString());
        return read(file, 1).substitution == u"a^b" ? 0 : 5;
    });
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0);
}

} // namespace
