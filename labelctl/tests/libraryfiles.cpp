// Reading the stock catalogues' profile files, the control's temporary file,
// the catalogue folder and the file helpers.

#include "labelctl/support/inilib.h"
#include "labelctl/support/qmrdir.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/childprocess.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pendrel;
using namespace vulbl;

namespace {

// These tests run the profile readers, temporary-file maker, folder helpers and file checks on
// real files. GoogleTest builds a new fixture for every test, so each one starts with an empty
// folder of its own, which goes when the fixture is destroyed. Most tests write a small file
// there, call a helper on its path and compare what comes back. Some change state outside the
// fixture, the TMPDIR variable or a shell folder path, and set it again afterwards. Cases about
// permissions run as an ordinary user, because root passes over the mode bits, and report 0 for
// the expected outcome.
class LibraryFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }

    QString at(const QString& name) const { return mDir.path() + u'/' + name; }

    // Writes a profile file; gives its path.
    QString writeIni(const QByteArray& text, const QString& name = QStringLiteral("envix.cfg"))
    {
        // The file is closed, and its buffered text written out, when this local object is
        // destroyed on return, so a reader called afterwards sees the whole text.
        QFile file(at(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    QTemporaryDir mDir{test::sandboxRoot() + QStringLiteral("/files-XXXXXX")};
};

TEST_F(LibraryFiles, ProfileValuesAndTheirDefaults)
{
    const QString ini = writeIni("[Details]\n"
                                 "Empty=\n"
                                 "Blank=   \"   \"\n"
                                 "Avery 5160=Address, 1 x 2.625, CUT\n"
                                 "Long=" + QByteArray(300, 'x') + "\n");
    // The second row differs from the first only in letter case, so section and key names must
    // match without regard to it. The file none.cfg is never written: a missing file gives the
    // default just as a missing key does.
    const struct
    {
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"envix.cfg", "Details", "Avery 5160", "Address, 1 x 2.625, CUT"},
        {"envix.cfg", "details", "AVERY 5160", "Address, 1 x 2.625, CUT"},
        {"envix.cfg", "Details", "Empty", "default"},   // empty gives the default
        {"envix.cfg", "Details", "Blank", "default"},   // so do spaces
        {"envix.cfg", "Details", "Missing", "default"},
        {"envix.cfg", "Other", "Avery 5160", "default"},
        {"none.cfg", "Details", "Avery 5160", "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniGetString(at(QString::fromUtf8(c.file)), QString::fromUtf8(c.section),
                               QString::fromUtf8(c.key), QStringLiteral("default")),
                  QString::fromUtf8(c.expected))
            << c.file << " " << c.key;

    // For a missing key the raw reader gives an empty string, while IniReadKey gives the default
    // passed to it.
    EXPECT_EQ(IniGetRaw(ini, u"Details"_qs, u"Missing"_qs), u"");
    EXPECT_EQ(IniReadKey(ini, u"Details"_qs, u"Missing"_qs, u"dflt"_qs), u"dflt");
    // The 300 characters written come back cut to 254.
    EXPECT_EQ(IniGetRaw(ini, u"Details"_qs, u"Long"_qs), QString(254, u'x'));
    // One grave accent alone stands for an empty value; two are ordinary text and stay.
    EXPECT_EQ(IniStripBlank(u"`"_qs), u"");
    EXPECT_EQ(IniStripBlank(u"``"_qs), u"``");
}

TEST_F(LibraryFiles, IndexedListsReadEveryIndexGapsIncluded)
{
    const QString ini = writeIni("[Lists]\n"
                                 "Piece(1)=Letter\nPiece(2)= Legal \nPiece(5)=A4\n"
                                 "Grave(1)=one\nGrave(3)=`\n"
                                 "Plain=  only one  \n"
                                 "Both=plain\nBoth(2)=second\n");
    // The stale filling and the -1 show that the call overwrites both. Index n lands in slot n -
    // 1, so Piece(5) is pieces[4]; the gaps at 3 and 4 and the slot after the last index must come
    // back empty, and the list keeps its 200 entries.
    QStringList pieces(200, u"stale"_qs);
    int16_t last = -1;
    IniGetList(ini, u"Lists"_qs, u"Piece"_qs, last, pieces);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(pieces.mid(0, 6),
              (QStringList{u"Letter"_qs, u"Legal"_qs, QString(), QString(), u"A4"_qs, QString()}));
    EXPECT_EQ(pieces.size(), 200);

    QStringList graves(10);
    IniGetList(ini, u"Lists"_qs, u"Grave"_qs, last, graves);
    EXPECT_EQ(last, 3);  // a grave accent is present but empty
    EXPECT_EQ(graves[2], u"");

    QStringList plain(10);
    IniGetList(ini, u"Lists"_qs, u"Plain"_qs, last, plain);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(plain[0], u"only one");

    QStringList both(10);
    IniGetList(ini, u"Lists"_qs, u"Both"_qs, last, both);  // indexed keys win over the plain one
    EXPECT_EQ(last, 2);
    // Slot 0 belongs to Both(1), which is not in the file; it stays empty and does not take
    // "plain".
    EXPECT_EQ(both[0], u"");

    // A missing file still clears the caller's list and sets the last index to 0.
    QStringList none(5, u"stale"_qs);
    IniGetList(at(u"missing.cfg"_qs), u"Lists"_qs, u"Piece"_qs, last, none);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(none, QStringList(5));
}

TEST_F(LibraryFiles, TemporaryFilesAreNewEmptyAndNamedByTheirPrefix)
{
    const QString tmp = QDir::tempPath();
    const QString first = GetTempFile(u"qmrPieces"_qs);
    const QString second = GetTempFile(u"qmr"_qs);
    const QString plain = GetTempFile();
    // The call creates the file and does not merely choose a name, so each must exist with size 0
    // and is removed at the end.
    for (const QString& path : {first, second, plain}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile()) << path.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), QFileInfo(tmp).absoluteFilePath());
        EXPECT_TRUE(info.fileName().endsWith(u".tmp"));
    }
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(u"qmr"));
    // Only three letters of the prefix are used: "qmrPieces" gives a name starting with "qmr".
    EXPECT_FALSE(QFileInfo(first).fileName().startsWith(u"qmrP"));
    EXPECT_TRUE(QFileInfo(plain).fileName().startsWith(u"tmp"));
    for (const QString& path : {first, second, plain})
        QFile::remove(path);
}

TEST_F(LibraryFiles, NoTemporaryFileWhereTheFolderCannotTakeOne)
{
    const QByteArray saved = qgetenv("TMPDIR");
    // QDir::tempPath reads TMPDIR on Unix, so this points GetTempFile at a folder that was never
    // created.
    qputenv("TMPDIR", QFile::encodeName(at(u"no such folder"_qs)));
    EXPECT_EQ(GetTempFile(u"qmr"_qs), u"");
    qputenv("TMPDIR", saved);

    // A folder the user may not write to, as an ordinary user.
    QDir(mDir.path()).mkdir(u"locked"_qs);
    // Read and execute without write let a user list and enter the folder but create nothing in
    // it.
    QFile::setPermissions(at(u"locked"_qs), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther);
    const int result = test::runAsOrdinaryUser(mDir.path(), [&] {
        qputenv("TMPDIR", QFile::encodeName(at(u"locked"_qs)));
        return GetTempFile(u"qmr"_qs).isEmpty() ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(QDir(at(u"locked"_qs)).isEmpty());
}

TEST_F(LibraryFiles, FoldersEndInASeparator)
{
    EXPECT_EQ(AddBackslash(u"/usr/share/stock"_qs), u"/usr/share/stock/");
    EXPECT_EQ(AddBackslash(u"/usr/share/stock/"_qs), u"/usr/share/stock/");
    EXPECT_EQ(AddBackslash(QString()), u"/");

    setShellFolderPath(CSIDL_SYSTEMX86, mDir.path());
    EXPECT_EQ(GetSystemDir(), mDir.path() + u'/');
    // Clears the path again, since the folder it names is removed with this test.
    setShellFolderPath(CSIDL_SYSTEMX86, QString());
}

TEST_F(LibraryFiles, FileExistsMeansReadable)
{
    writeIni("x", u"plain.txt"_qs);
    EXPECT_TRUE(FileExists(at(u"plain.txt"_qs)));
    EXPECT_FALSE(FileExists(mDir.path()));
    EXPECT_FALSE(FileExists(at(u"missing.txt"_qs)));
    EXPECT_FALSE(FileExists(QString()));

    // The file still exists but others may not read it, so only the lack of read permission can
    // make the answer false.
    QFile::setPermissions(at(u"plain.txt"_qs), QFile::WriteOwner);
    const int result = test::runAsOrdinaryUser(mDir.path(), [&] {
        return FileExists(at(u"plain.txt"_qs)) ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(LibraryFiles, DeleteFileWaitRemovesOrGivesUpSoon)
{
    writeIni("x", u"pieces.tmp"_qs);
    DeleteFileWait(at(u"pieces.tmp"_qs));
    EXPECT_FALSE(QFileInfo::exists(at(u"pieces.tmp"_qs)));
    DeleteFileWait(at(u"missing.tmp"_qs));  // returns at once

    // A readable file in a folder the user may not change cannot be deleted:
    // it is left after a short wait, never waited on for good.
    QDir(mDir.path()).mkdir(u"kept"_qs);
    QFile held(at(u"kept/pieces.tmp"_qs));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    held.close();
    held.setPermissions(QFile::ReadOwner | QFile::ReadOther);
    // On Unix, deleting a file needs write permission on its folder, not on the file, so it is the
    // folder that is locked here.
    QFile::setPermissions(at(u"kept"_qs), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::ExeOther);
    const int result = test::runAsOrdinaryUser(mDir.path(), [&] {
        QElapsedTimer timer;
        timer.start();
        DeleteFileWait(at(u"kept/pieces.tmp"_qs));
        return timer.elapsed() < 5000 ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(QFileInfo::exists(at(u"kept/pieces.tmp"_qs)));
    // Gives back write permission so that the temporary folder can be removed with its contents
    // when the fixture ends.
    QFile::setPermissions(at(u"kept"_qs), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
