// The support upload: the report texts, and the window against a local FTP
// server and a stub of the notification page.

#include "exchange/upload/frmuploaddatabase.h"
#include "exchange/upload/uploadreport.h"
#include "tests/support/childprocess.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/outcomes.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/killedwriter.h"
#include "tests/support/uploadservers.h"

#include "platform/dao/database.h"
#include "platform/forms/forms.h"
#include "platform/net/ftpclient.h"
#include "platform/runtime/clock.h"
#include "platform/shellfolders/shellfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace pendrel;
using namespace pendrel::test;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. An equality check
// therefore needs one side that is known to have content.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a test its own temporary folder with a database file, a local FTP server and a
// notification page. The usual order is open(), fillIn(), queue the answers to the expected
// prompts, then click. The click handler runs the whole upload before it returns, so an answer
// queued later would come too late.
class Upload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The version and the clock are pinned because both end up in what is sent: the version as
        // the report's Build line, the time as the stamp 2026-12-31-235959 in the remote names.
        QCoreApplication::setApplicationVersion(u"5.2.35"_s);
        database = data.path() + u"/qlnpnd.mdb"_s;
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray content(3 * 1024 * 1024, Qt::Uninitialized);
        // Fills the file with a pattern instead of a real database: bytes 0, 1 and 2 become 0, 221
        // and 187. Many values are not text, so a transfer that altered line ends or dropped a
        // block would show in the comparison. The product passes 32 bits within 3 MiB, hence the
        // 64-bit type.
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char((quint64(i) * 7919u) >> 3);
        file.write(content);
        file.close();
        setFixedNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    }
    // The fixed time reaches beyond this fixture and has to be lifted for later tests. The window
    // is unloaded here while the servers, which are members, still exist.
    void TearDown() override
    {
        setFixedNow(std::nullopt);
        if (window)
            Forms::unload(window);
    }

    // A second call in the same test finds the same window again and resets its endpoints, which
    // undoes whatever an earlier case changed in them. The pointer is a plain one, so a test must
    // leave the unloading to TearDown.
    frmUploadDatabase* open()
    {
        window = Forms::findOrCreate<frmUploadDatabase>(u"frmUploadDatabase"_s);
        window->UploadDataPath = database;
        window->UploadProgramType = u"Full"_s;
        window->endpoints = {u"127.0.0.1"_s, ftp.port, u"support"_s, u"secret"_s,
                             u"incoming"_s, page.host()};
        window->show();
        return window;
    }
    // The phone and help desk boxes are left alone so that their initial blank can be seen in the
    // report. The description has two lines to show what becomes of a line break.
    void fillIn(const QString& name = u"Ann Lee"_s)
    {
        window->TextName->setText(name);
        window->TextEmail->setText(u"ann@example.org"_s);
        window->TextDescription->setPlainText(u"Labels print blank.\nSince Monday."_s);
    }
    // The state that a finished, failed or cancelled upload must leave behind, so that the window
    // can be used again. UploadCancelled has to be back to false, or the last cancel would still
    // be on record at the next upload.
    void expectIdleAndClosed() const
    {
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(window->cmdUpload->isEnabled());
        EXPECT_TRUE(window->TextName->isEnabled());
        // The window is hidden by now, so isVisible() would be false for any child.
        // isVisibleTo(window) tells whether the label would show if the window did.
        EXPECT_FALSE(window->LabelStatus->isVisibleTo(window));
        EXPECT_TRUE(window->LabelInstructions->isVisibleTo(window));
        EXPECT_FALSE(window->UploadCancelled);
    }
    // Lists the prompts in the order they came up, since the start of the test or since the test
    // last cleared them.
    QStringList titlesAsked() const
    {
        QStringList titles;
        for (const auto& asked : scriptedPrompts().asked)
            titles.append(asked.title);
        return titles;
    }

    QTemporaryDir data;
    QString database;
    FtpServer ftp;
    NotifyPage page;
    frmUploadDatabase* window = nullptr;
};

} // namespace

TEST(UploadReport, WindowsVersionNames)
{
    struct Case
    {
        WindowsVersion version;
        QString expected;
    };
    // The first number picks the family: 4.0 is Windows 95 under 1 but Windows NT 4.0 under 2. The
    // name and the service pack are joined by a blank even when the pack is empty, which leaves
    // two blanks before the bracket. Padding around the pack is cut, so " SP6 " with trailing null
    // characters becomes "SP6". An unlisted version may give "Unknown" or, as for 1-4-3, an empty
    // name.
    const Case cases[] = {
        {{2, 5, 1, 2600, u"Service Pack 3"_s},
         u"Windows XP Service Pack 3 (2-5-1-2600-Service Pack 3)"_s},
        {{2, 5, 2, 3790, u""_s}, u"Windows XP  (2-5-2-3790-)"_s},
        {{2, 5, 0, 2195, u""_s}, u"Windows 2000  (2-5-0-2195-)"_s},
        {{2, 6, 0, 6002, u"Service Pack 2"_s},
         u"Windows Vista Service Pack 2 (2-6-0-6002-Service Pack 2)"_s},
        {{2, 6, 1, 7601, u""_s}, u"Windows 7  (2-6-1-7601-)"_s},
        {{2, 6, 3, 9600, u""_s}, u"Windows 7  (2-6-3-9600-)"_s},
        {{2, 7, 0, 1, u""_s}, u"Unknown  (2-7-0-1-)"_s},
        {{2, 3, 51, 1057, u""_s}, u"Windows NT 3.51  (2-3-51-1057-)"_s},
        {{2, 4, 0, 1381, u" SP6 \0\0"_s}, u"Windows NT 4.0 SP6 (2-4-0-1381-SP6)"_s},
        {{1, 4, 10, 2222, u"A"_s}, u"Windows 98 A (1-4-10-2222-A)"_s},
        {{1, 4, 90, 3000, u""_s}, u"Windows Millennium  (1-4-90-3000-)"_s},
        {{1, 4, 0, 950, u""_s}, u"Windows 95  (1-4-0-950-)"_s},
        {{1, 4, 3, 950, u""_s}, u"  (1-4-3-950-)"_s},
        {{3, 0, 0, 0, u""_s}, u"Unknown  (3-0-0-0-)"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getVersion(c.version), c.expected) << c.expected.toStdString();
}

TEST(UploadReport, StampAndRemoteNames)
{
    // The time is run together with leading zeros, so seven seconds past midnight is 000007. With
    // its fixed width the stamp sorts by time.
    EXPECT_EQ(uploadStamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
              u"2026-12-31-235959"_s);
    EXPECT_EQ(uploadStamp(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 7))), u"2027-01-01-000007"_s);
    EXPECT_EQ(remoteReportName(u"2027-01-01-000007"_s), u"2027-01-01-000007-upload.txt"_s);
    // What follows the last slash, backslash or drive colon is kept of the path, so Windows paths
    // work on Linux too: "D:club.mdb" with stamp S gives "S-club.mdb".
    EXPECT_EQ(remoteDatabaseName(u"S"_s, u"/home/ann/.local/share/pendrel/qlnpnd.mdb"_s),
              u"S-qlnpnd.mdb"_s);
    EXPECT_EQ(remoteDatabaseName(u"S"_s, u"C:\\Data\\club.mdb"_s), u"S-club.mdb"_s);
    EXPECT_EQ(remoteDatabaseName(u"S"_s, u"D:club.mdb"_s), u"S-club.mdb"_s);
}

TEST(UploadReport, SystemDescription)
{
    // Takes the text of an os-release file and the kernel release. PRETTY_NAME counts, not NAME,
    // with or without quotes, and "Linux" stands in when the entry is missing.
    EXPECT_EQ(systemDescription(u"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"_s,
                                u"6.1.0-18-amd64"_s),
              u"Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"_s);
    EXPECT_EQ(systemDescription(u"PRETTY_NAME=Alpine\n"_s, u"6.6"_s), u"Alpine (6.6)"_s);
    EXPECT_EQ(systemDescription(u""_s, u"6.6"_s), u"Linux (6.6)"_s);
}

// In a folder that several accounts share, the report is the group's
// whatever the umask of the account that wrote it, and the next account's
// upload writes its own over it, also over one that an earlier version left
// to its maker alone.
TEST(UploadReport, EveryAccountOfASharedFolderWritesItsOwnReport)
{
    QTemporaryDir root;
    const QString shared = root.filePath(u"shared"_s);
    ASSERT_TRUE(QDir().mkpath(shared));
    const QByteArray folder = QFile::encodeName(shared);
    // Giving the folder to user 0 needs privileges; without them the test stops here.
    ASSERT_EQ(::chown(folder.constData(), 0, kStaffGroup), 0);
    // The leading 2 is the set-group-ID bit: new files take the folder's group instead of their
    // maker's. Group write on the folder is what lets one account replace another's file.
    ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
    const QString report = shared + u"/upload.txt"_s;
    const QByteArray reportName = QFile::encodeName(report);
    // Writes the report as the given account under the given umask; 0 means that the write raised
    // nothing. The parameter hides the system call of the same name, so the call inside needs its
    // leading colons.
    const auto writeAs = [&](const Account& account, const QString& text, mode_t umask) {
        return runAsAccount(shared, account, [&] {
            ::umask(umask);
            return raisedBy([&] { writeUploadFile(report, text); });
        });
    };

    // A umask of 077 would cut a new file from 0666 to 0600. The group bits checked below can
    // therefore be there only if the writer sets them itself.
    ASSERT_EQ(writeAs(kAlice, u"Name: Alice"_s, 077), 0);
    struct stat info = {};
    ASSERT_EQ(::stat(reportName.constData(), &info), 0);
    EXPECT_EQ(info.st_gid, kStaffGroup);
    // Compares just the read and write bits of owner and group; what others may do is left open.
    // On failure the whole mode is printed in octal.
    EXPECT_EQ(info.st_mode & 0660, 0660u) << std::oct << (info.st_mode & 07777);

    EXPECT_EQ(writeAs(kBob, u"Name: Bob"_s, 022), 0);
    EXPECT_EQ(bytesOf(report), "Name: Bob\r\n");

    // Rebuilds a report that belongs to Alice with mode 0600. Bob cannot open that file for
    // writing, so his upload can succeed only by replacing it through the folder's group
    // permission.
    ASSERT_EQ(::chown(reportName.constData(), kAlice.user, kAlice.group), 0);
    ASSERT_EQ(::chmod(reportName.constData(), 0600), 0);
    EXPECT_EQ(writeAs(kBob, u"Name: Bob again"_s, 022), 0);
    EXPECT_EQ(bytesOf(report), "Name: Bob again\r\n");
    // Hidden files are listed too, so a temporary file left behind by the replacing would be
    // noticed.
    EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList{u"upload.txt"_s});
}

TEST_F(Upload, MissingEntriesAreRefused)
{
    open();
    struct Case
    {
        QString name, email, description;
    };
    // Blanks and line breaks alone count as missing, in the description as well as in the two
    // single-line boxes.
    const Case cases[] = {
        {u""_s, u"a@b"_s, u"x"_s},
        {u"   "_s, u"a@b"_s, u"x"_s},
        {u"Ann"_s, u" "_s, u"x"_s},
        {u"Ann"_s, u"a@b"_s, u" \n "_s},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count below is this case's own; otherwise the second
        // case would find two prompts.
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        window->TextName->setText(c.name);
        window->TextEmail->setText(c.email);
        window->TextDescription->setPlainText(c.description);
        window->cmdUpload_Click();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].text,
                  u"You must enter Name, Email and Description before uploading your data"_s);
        // Masked because the style may carry other flags, such as the buttons, besides the icon.
        EXPECT_EQ(scriptedPrompts().asked[0].style & vbCritical, vbCritical);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->cmdUpload->isEnabled());
    }
    // The refusal comes before any work: no report in the data folder and nothing on the server.
    EXPECT_FALSE(QFile::exists(data.path() + u"/upload.txt"_s));
    EXPECT_TRUE(ftp.storedNames().isEmpty());
}

TEST_F(Upload, SendsBothFilesAndPostsTheForm)
{
    open();
    fillIn();
    scriptedPrompts().answer(vbOK);
    window->cmdUpload_Click();

    EXPECT_EQ(titlesAsked(), QStringList{u"Upload Complete"_s});
    expectIdleAndClosed();
    const QString stamp = u"2026-12-31-235959"_s;
    // Both names start with the same stamp, which is what ties a report to its database on the
    // server.
    EXPECT_EQ(ftp.storedNames(),
              (QStringList{stamp + u"-qlnpnd.mdb"_s, stamp + u"-upload.txt"_s}));
    EXPECT_EQ(bytesOf(ftp.stored(stamp + u"-qlnpnd.mdb"_s)), bytesOf(database));
    const QByteArray report = bytesOf(data.path() + u"/upload.txt"_s);
    // The report that was sent is the same, byte for byte, as the one kept beside the database.
    EXPECT_EQ(bytesOf(ftp.stored(stamp + u"-upload.txt"_s)), report);

    // The report, line by line; the description keeps its line break.
    const QStringList lines = QString::fromUtf8(report).split(u"\r\n"_s);
    // Twelve lines, two of them from the description, plus the empty piece that split() yields
    // after the last line end. The assertion also keeps the indexes below in range.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], u"Name: Ann Lee"_s);
    EXPECT_EQ(lines[1], u"Email: ann@example.org"_s);
    EXPECT_EQ(lines[2], u"Phone:  "_s);  // the box's initial blank is kept
    EXPECT_EQ(lines[3], u"HelpDesk:  "_s);
    EXPECT_EQ(lines[4], u"Desc: Labels print blank."_s);
    EXPECT_EQ(lines[5], u"Since Monday."_s);
    EXPECT_TRUE(lines[6].startsWith(u"ProgPath: /"_s));
    EXPECT_TRUE(lines[7].startsWith(u"Exe: "_s));
    EXPECT_EQ(lines[8], u"Build: 5.2.35"_s);
    EXPECT_EQ(lines[9], u"DataPath: "_s + database);
    EXPECT_EQ(lines[10], u"ProgType: Full"_s);
    EXPECT_EQ(lines[11], u"WinVer: "_s + systemDescription());
    EXPECT_EQ(lines[12], u""_s);
    EXPECT_FALSE(report.contains("\n\n")) << "no bare line feeds";

    // The form may reach the page after the click handler has returned, so the test waits before
    // it reads what was posted.
    ASSERT_TRUE(waitFor([this] { return page.wasPosted; }));
    const QUrlQuery form(QString::fromLatin1(page.posted));
    // Decodes percent escapes. QUrlQuery leaves a plus sign as it is, so the blanks expected below
    // would not match if they had been sent as plus signs.
    auto field = [&](const QString& name) {
        return form.queryItemValue(name, QUrl::FullyDecoded);
    };
    // Seven fields, and the checks below name them one by one; an additional field would fail
    // here.
    EXPECT_EQ(form.queryItems().size(), 7);
    EXPECT_EQ(field(u"CustomerName"_s), u"Ann Lee"_s);
    EXPECT_EQ(field(u"Email"_s), u"ann@example.org"_s);
    EXPECT_EQ(field(u"Phone"_s), u" "_s);
    EXPECT_EQ(field(u"helpdesk"_s), u" "_s);
    EXPECT_EQ(field(u"Desc"_s), u"Labels print blank.\r\nSince Monday."_s);
    EXPECT_EQ(field(u"uploadfile"_s), stamp + u"-qlnpnd.mdb"_s);
    // The report's system lines again, from ProgPath on, but joined with a comma and a blank into
    // a single line.
    const QString sysData = field(u"sysdata"_s);
    EXPECT_FALSE(sysData.contains(u'\n'));
    EXPECT_TRUE(sysData.startsWith(u"ProgPath: "_s));
    EXPECT_TRUE(sysData.contains(u", Build: 5.2.35, DataPath: "_s + database
                                 + u", ProgType: Full, WinVer: "_s));
}

// A database that another program has open goes with what that program
// saved and still keeps in the log beside it; the copy that was sent leaves
// nothing beside the database.
TEST_F(Upload, SendsTheSavesStillInTheLog)
{
    // The patterned file from SetUp is no database, so a real one takes its place.
    QFile::remove(database);
    // Stays open through the upload on purpose. Closing the last connection would normally move
    // the log into the main file and delete it, and nothing would be left to test.
    dao::Database other = dao::Database::create(database);
    other.execute(u"create table Roof (RoofNumber integer primary key, RoofName text)"_s);
    for (int n = 1; n <= 20; ++n)
        other.execute(u"insert into Roof values (?, ?)"_s, {n, u"Saved %1"_s.arg(n)});
    // Makes sure that there are saves in the log. Without this the test could pass on a main file
    // that already held them.
    ASSERT_GT(QFileInfo(database + u"-wal"_s).size(), 0);
    const QStringList beside = QDir(data.path()).entryList(QDir::Files | QDir::Hidden);
    open();
    fillIn();
    scriptedPrompts().answer(vbOK);

    window->cmdUpload_Click();

    EXPECT_EQ(titlesAsked(), QStringList{u"Upload Complete"_s});
    const QString sent = ftp.stored(u"2026-12-31-235959-qlnpnd.mdb"_s);
    ASSERT_TRUE(QFileInfo::exists(sent));
    dao::Database received(sent, {.untouched = true});
    // A copy of the main file alone would lack what is still in the log; a count of 20 shows that
    // the log was taken into account.
    EXPECT_EQ(received.openRecordset(u"select count(*) as n from Roof"_s, dao::RecordsetType::Snapshot)
                  .field(u"n"_s)
                  .toLongLong(),
              20);
    // The folder may gain the report and nothing else. The list is sorted by name, and upload.txt
    // comes after the names that start with qlnpnd.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), beside + QStringList{u"upload.txt"_s});
}

// Another program was killed in the middle of a save and left its journal
// beside the database: what is sent is the committed state, and no raw box
// comes up.
TEST_F(Upload, SendsTheCommittedStatePastAKilledSave)
{
    QFile::remove(database);
    {
        // The inner block closes this connection before the other writer starts, so the journal
        // found later is the killed writer's.
        dao::Database made = dao::Database::create(database);
        made.execute(u"create table Roof (RoofNumber integer primary key, RoofName text)"_s);
    }
    // The first statement saves rows 1 to 20. The second would add rows 21 to 3000 with names of
    // 300 characters, and the writer is killed before that is committed.
    ASSERT_TRUE(killWriterMidSave(
        database,
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20) "
        "insert into Roof select i, 'Saved ' || i from n",
        "with recursive n(i) as (select 21 union all select i + 1 from n where i < 3000) "
        "insert into Roof select i, printf('%.300c', 'u') from n"));
    open();
    fillIn();
    scriptedPrompts().answer(vbOK);

    window->cmdUpload_Click();

    EXPECT_EQ(titlesAsked(), QStringList{u"Upload Complete"_s});
    const QString sent = ftp.stored(u"2026-12-31-235959-qlnpnd.mdb"_s);
    ASSERT_TRUE(QFileInfo::exists(sent));
    dao::Database received(sent, {.untouched = true});
    // More than 20 rows would mean that part of the unfinished save was sent.
    EXPECT_EQ(received.openRecordset(u"select count(*) as n from Roof"_s, dao::RecordsetType::Snapshot)
                  .field(u"n"_s)
                  .toLongLong(),
              20);
    // A count can be right in a damaged file, so the structure is checked as well.
    EXPECT_TRUE(received.integrityCheck());
}

TEST_F(Upload, ConnectionFailuresEndWithTheConnectionMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(frmUploadDatabase&)> breakIt;
    };
    const Case cases[] = {
        {"wrong password", [](frmUploadDatabase& w) { w.endpoints.ftpPassword = u"wrong"_s; }},
        {"refused", [](frmUploadDatabase& w) { w.endpoints.ftpPort = freePort(); }},
    };
    for (const Case& c : cases) {
        scriptedPrompts().asked.clear();
        open();
        fillIn();
        // Has to come after open(), which sets working endpoints. That is also why the second case
        // has the right password again.
        c.breakIt(*window);
        scriptedPrompts().answer(vbOK);
        window->cmdUpload_Click();
        EXPECT_EQ(titlesAsked(), QStringList{u"Connection Error"_s}) << c.what;
        // value(0) gives an empty entry if nothing was asked, so a missing prompt fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(scriptedPrompts().asked.value(0).text,
                  u"Unable to Connect to Quillon Software.  You may have a firewall which is "
                  "preventing access to the Internet from the software."_s);
        expectIdleAndClosed();
        // The report was written all the same; nothing reached the server.
        EXPECT_TRUE(QFile::exists(data.path() + u"/upload.txt"_s));
        EXPECT_TRUE(ftp.storedNames().isEmpty()) << c.what;
    }
}

TEST_F(Upload, ServerGoneInMidTransferEndsWithTheUploadError)
{
    open();
    fillIn();
    bool killed = false;
    // The signal arrives while cmdUpload_Click is still running. The label's text picks out the
    // database's transfer, and percent > 0 means that part of it has already gone; the flag makes
    // the server stop once.
    QObject::connect(window->FtpClient1, &FtpClient::progress, window,
                     [&](qint64, qint64, int, int percent) {
                         if (!killed && percent > 0
                             && window->LabelStatus->text() == u"Uploading Database"_s) {
                             killed = true;
                             ftp.stop();
                         }
                     });
    scriptedPrompts().answer(vbOK);
    window->cmdUpload_Click();
    // If the transfer had ended before any progress came in, the checks below would say nothing
    // about a broken one.
    ASSERT_TRUE(killed);
    ASSERT_EQ(titlesAsked(), QStringList{u"Upload Error"_s});
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(
        u"Error Uploading Database.  Error Code: "_s));
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u" Error Message: "_s));
    expectIdleAndClosed();
    // The page is not even requested once a transfer has failed, so no notice goes out for an
    // incomplete upload.
    EXPECT_EQ(page.pageRequests, 0);
}

TEST_F(Upload, CancelInsideATransferClosesQuietly)
{
    // A database large enough that its transfer reports progress before it
    // ends, however fast the loopback is.
    QFile big(database);
    // Grows the 3 MiB file to 64 MiB; its patterned beginning stays.
    ASSERT_TRUE(big.resize(64 * 1024 * 1024));
    open();
    fillIn();
    bool cancelled = false;
    // Cancel is clicked from within the transfer's own progress signal, so it runs nested inside
    // cmdUpload_Click, which must then wind up by itself.
    QObject::connect(window->FtpClient1, &FtpClient::progress, window,
                     [&](qint64, qint64, int, int percent) {
                         if (!cancelled && percent > 0
                             && window->LabelStatus->text() == u"Uploading Database"_s) {
                             cancelled = true;
                             window->cmdCancel_Click();
                         }
                     });
    window->cmdUpload_Click();
    ASSERT_TRUE(cancelled);
    // No answer was queued, because a cancelled upload is to end without a message of any kind.
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    expectIdleAndClosed();
    EXPECT_EQ(page.pageRequests, 0);
    // The server may hold part of the file or none of it. bytesOf() gives an empty array for a
    // missing file, so both outcomes differ from the whole database.
    EXPECT_NE(bytesOf(ftp.stored(u"2026-12-31-235959-qlnpnd.mdb"_s)), bytesOf(database));
}

TEST_F(Upload, CancelWhileThePageLoadsSubmitsNothing)
{
    // The page takes the request but sends no reply, which keeps the upload waiting until it is
    // cancelled.
    page.answerPage = false;
    open();
    fillIn();
    bool cancelled = false;
    // Cancel once the page has been asked for and hangs.
    auto* poll = new QTimer(window);
    // The timer can fire during cmdUpload_Click because the waiting upload keeps the event loop
    // running. Watching pageRequests puts the cancel after the request and before the form.
    QObject::connect(poll, &QTimer::timeout, window, [&] {
        if (!cancelled && page.pageRequests > 0) {
            cancelled = true;
            window->cmdCancel_Click();
        }
    });
    poll->start(10);
    window->cmdUpload_Click();
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    expectIdleAndClosed();
    // Both files were already stored when the page was asked for, and the cancel does not take
    // them back.
    EXPECT_EQ(ftp.storedNames().size(), 2);
    EXPECT_FALSE(page.wasPosted);
}

TEST_F(Upload, CancelWhenIdleClosesAndKeepsTheTexts)
{
    open();
    fillIn(u"Bo"_s);
    // With no upload running, the cancel must leave UploadCancelled false as well, which
    // expectIdleAndClosed() checks.
    window->cmdCancel_Click();
    expectIdleAndClosed();
    frmUploadDatabase* again = Forms::findOrCreate<frmUploadDatabase>(u"frmUploadDatabase"_s);
    // Closing hides the window and does not destroy it, which is how the typed texts survive.
    EXPECT_EQ(again, window);
    EXPECT_EQ(again->TextName->text(), u"Bo"_s);
}

TEST_F(Upload, ViewDataShowsTheReport)
{
    open();
    fillIn();
    scriptedPrompts().answer(vbOK);
    window->CommandViewData_Click();
    ASSERT_EQ(titlesAsked(), QStringList{u"View Data"_s});
    // An empty line parts the introduction from the report, whose first line is the same as in the
    // file that gets sent.
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(
        u"The following information will be sent to Quillon Software in addition to your "
        "database:\r\n\r\nName: Ann Lee\r\n"_s));
}

// With the settings the program ships, which name no real server, the window
// says so as it opens, before anything is typed, and Send Your Data is not
// available; nothing is written and no connection is tried, while the
// report can still be viewed.
TEST_F(Upload, ShippedSettingsSendNothing)
{
    // The window reads its settings from the program folder when it is built.
    setProgramFolder(QStringLiteral(PENDREL_TESTDATA "/../../resources"));
    // Created here and not through open(), which would replace the shipped endpoints with those of
    // the local servers.
    window = Forms::findOrCreate<frmUploadDatabase>(u"frmUploadDatabase"_s);
    // Set back at once; the window has read its settings by now.
    setProgramFolder(QString());
    window->UploadDataPath = database;
    window->UploadProgramType = u"Full"_s;
    window->show();
    ASSERT_EQ(window->endpoints.ftpHost, u"ftp.support.invalid"_s);
    const QString notSetUp =
        u"Sending your data to Quillon Software is not set up in this installation, so Send "
        "Your Data is not available.  You can still view the data that would be sent."_s;
    EXPECT_EQ(window->LabelInstructions->text(), notSetUp);
    EXPECT_TRUE(window->LabelInstructions->isVisibleTo(window));
    EXPECT_FALSE(window->cmdUpload->isEnabled());
    EXPECT_TRUE(window->CommandViewData->isEnabled());
    EXPECT_TRUE(window->TextName->isEnabled());
    // The notice is longer than the usual instructions, so the layout is checked with it in place.
    EXPECT_EQ(layoutFaults(window).join(u'\n').toStdString(), "");
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    // Enter in a filled-in form sends nothing; Cancel still closes the
    // window, and it says so again when it opens next.
    fillIn();
    // Enter in a text box normally presses the default button; here that button is disabled.
    QTest::keyClick(window->TextName, Qt::Key_Return);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    window->cmdCancel_Click();
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_EQ(window->LabelInstructions->text(), notSetUp);
    EXPECT_FALSE(window->cmdUpload->isEnabled());

    // Called all the same, the command says that nothing was sent.
    scriptedPrompts().answer(vbOK);
    // Calling the handler directly gets past the disabled button, so the handler has to check the
    // settings for itself.
    window->cmdUpload_Click();

    ASSERT_EQ(titlesAsked(), QStringList{u"Send Us Your Data"_s});
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"Sending your data to Quillon Software is not set up in this installation.  "
              "Nothing was sent."_s);
    // The FTP client was never given a server, let alone connected.
    EXPECT_TRUE(window->FtpClient1->host.isEmpty());
    EXPECT_TRUE(window->FtpClient1->lastError().isEmpty());
    EXPECT_EQ(window->FtpClient1->state(), 0);
    EXPECT_FALSE(QFile::exists(data.path() + u"/upload.txt"_s));
    // The window stays open and idle.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->cmdUpload->isEnabled());
    EXPECT_TRUE(window->TextName->isEnabled());
    EXPECT_FALSE(window->LabelStatus->isVisibleTo(window));

    scriptedPrompts().answer(vbOK);
    window->CommandViewData_Click();
    // The list was not cleared in between, so the report's prompt is the second one, at index 1.
    ASSERT_EQ(titlesAsked(), (QStringList{u"Send Us Your Data"_s, u"View Data"_s}));
    EXPECT_TRUE(scriptedPrompts().asked[1].text.contains(u"\r\n\r\nName: Ann Lee\r\n"_s));
}

// Only real hosts for both the FTP server and the notification page turn
// sending on; empty names and names in the reserved domain "invalid" do not.
TEST(UploadEndpoints, PlaceholderHostsAreNotSetUp)
{
    struct Case
    {
        QString ftpHost, notifyHost;
        bool setUp;
    };
    const Case cases[] = {
        {u"ftp.support.invalid"_s, u"www.support.invalid"_s, false},
        {u"FTP.Support.INVALID."_s, u"www.example.org"_s, false},
        {u"invalid"_s, u"www.example.org"_s, false},
        {u""_s, u"www.example.org"_s, false},
        {u"  "_s, u"www.example.org"_s, false},
        {u"files.example.org"_s, u""_s, false},
        {u"files.example.org"_s, u"www.support.invalid:8080"_s, false},
        {u"files.example.org"_s, u"www.example.org:8080"_s, true},
        {u"127.0.0.1"_s, u"127.0.0.1:8080"_s, true},
        {u"invalid.example.org"_s, u"www.invalidated.org"_s, true},
    };
    for (const Case& c : cases) {
        UploadEndpoints endpoints;
        endpoints.ftpHost = c.ftpHost;
        endpoints.notifyHost = c.notifyHost;
        EXPECT_EQ(uploadIsSetUp(endpoints), c.setUp)
            << c.ftpHost.toStdString() << " / " << c.notifyHost.toStdString();
    }
}

TEST(UploadEndpoints, ReadFromTheSettingsFile)
{
    QTemporaryDir folder;
    const QString path = folder.path() + u"/upload.ini"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes the forms a file edited by hand may have: a key in lower case, blanks around the
    // equals sign and Windows line ends. The slash in the folder and the port in the host have to
    // come through unchanged.
    file.write("[upload]\r\nftphost = files.example.org\r\nFtpPort=2121\r\nFtpUser=u\r\n"
               "FtpPassword=p\r\nFtpFolder=in/box\r\nNotifyHost=www.example.org:8080\r\n");
    // Closing writes out what is still buffered, before the file is read by its path.
    file.close();
    const UploadEndpoints read = readUploadEndpoints(path);
    EXPECT_EQ(read.ftpHost, u"files.example.org"_s);
    EXPECT_EQ(read.ftpPort, 2121);
    EXPECT_EQ(read.ftpUser, u"u"_s);
    EXPECT_EQ(read.ftpPassword, u"p"_s);
    EXPECT_EQ(read.ftpFolder, u"in/box"_s);
    EXPECT_EQ(read.notifyHost, u"www.example.org:8080"_s);
    // A missing file or a port that is no port keeps the standard port.
    EXPECT_EQ(readUploadEndpoints(folder.path() + u"/none.ini"_s).ftpPort, 21);
    // The shipped file names every entry.
    const UploadEndpoints shipped = shippedUploadEndpoints();
    EXPECT_FALSE(shipped.ftpHost.isEmpty());
    EXPECT_FALSE(shipped.notifyHost.isEmpty());
}

// Each caption shows whole in the font it is drawn in, the entry boxes
// beside them; the buttons stand in one row below the frame and inside the
// window, their captions whole.
TEST_F(Upload, EveryCaptionShowsWholeAndTheButtonsStandBelowTheFrame)
{
    open();
    // Lets pending show and layout events run, so that the positions measured below are the final
    // ones.
    QCoreApplication::processEvents();
    // The faults are joined into one text and compared with an empty one, so a failure prints what
    // is wrong and not just a count.
    EXPECT_EQ(layoutFaults(window).join(u'\n').toStdString(), "");

    const struct
    {
        const char16_t* name;
        const char16_t* text;
    } captions[] = {
        {u"Label1", u"Name:"},
        {u"Label2", u"Email:"},
        {u"Label3", u"Phone (optional):"},
        {u"Label4", u"Helpdesk Problem ID (optional):"},
        {u"Label5", u"Description of the problem:"},
    };
    for (const auto& caption : captions) {
        // Looked up by object name; the assertion ends the test before a missing label could be
        // used.
        auto* label = window->findChild<QLabel*>(QString::fromUtf16(caption.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf16(caption.text));
        EXPECT_LT(label->geometry().right(), window->TextName->x()) << label->objectName().toStdString();
    }

    // QRect::bottom() is the last row of pixels inside the frame, so a button with a greater y
    // starts below it.
    const int frameBottom = window->Frame1->geometry().bottom();
    QPushButton* const row[] = {window->cmdUpload, window->CommandViewData, window->cmdCancel,
                                window->cmdHelp};
    for (QPushButton* button : row)
        EXPECT_GT(button->y(), frameBottom) << button->text().toStdString();
    // Starts at 1 to compare each button with its left neighbour, three pairs in all. The array's
    // order is therefore the order expected on screen, without overlap.
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(row[i]->x(), row[i - 1]->geometry().right()) << row[i]->text().toStdString();
    EXPECT_EQ(window->CommandViewData->text(), u"View Data to be Sent"_s);
}

TEST_F(Upload, WindowScreenshot)
{
    open();
    fillIn();
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The picture is left in the temporary folder for a person to look at. Whether it could be
    // saved does not decide the test.
    shot.save(QDir::temp().filePath(u"frmUploadDatabase.png"_s));
    EXPECT_EQ(window->windowTitle(), u"Send Us Your Data"_s);
}
