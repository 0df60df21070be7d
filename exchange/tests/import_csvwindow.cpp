// The comma-delimited import window: its load from the import window's
// file, the file-in-use answer, assigning columns through the chooser, the
// run into the address book and the answers it leaves behind.

#include "exchange/exchangewindows.h"
#include "exchange/import/csvrecords.h"
#include "exchange/import/frmcolumnselect.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "exchange/import/frmduplicatewarning.h"
#include "exchange/import/frmimport.h"
#include "exchange/import/frmimportprogress.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/forms/formcatalog.h"
#include "platform/help/helpviewer.h"
#include "platform/textdriver/schemaini.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/outcomes.h"
#include "tests/support/recordingmainwindow.h"
#include "tests/support/scriptedprompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Runs a read query on the main database and gives the first column of each row as text, in query
// order. A null becomes the word "null", so a test can tell it from an empty string; further
// columns of the select are ignored.
QStringList column(const QString& sql)
{
    QStringList values;
    dao::Statement query(*MainDatabase.connection(), sql, dao::SqlContext::Read, {});
    while (query.step())
        values.append(query.value(0).isNull() ? u"null"_s : query.value(0).toString());
    return values;
}

// Runs the same window tests over either database fixture. Base is a template parameter, so its
// members are only found when qualified, hence Base:: throughout. A test opens the window with
// open(), assigns columns with choose(), clicks Import and then reads the tables back with
// column().
template <class Base>
class CsvWindowTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        registerExchangeWindows();
        // The types must be in place before open() builds the import window, whose category box is
        // searched for their numbers.
        Base::addType(7, u"Friends"_s);
        Base::addType(3, u"Clients"_s);
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // folder for its source file.
        ASSERT_TRUE(mSource.isValid());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the form registrations go before the base fixture takes
        // down what it set up.
        FormCatalog::clear();
        Base::TearDown();
    }

    // Writes the bytes to names.csv and returns its path. The name is the same on each call and
    // opening for write truncates, so a second call replaces the first file. The QFile closes as
    // it leaves scope, which puts the bytes on disk before the window reads them.
    QString source(const QByteArray& bytes)
    {
        const QString path = mSource.filePath(u"names.csv"_s);
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The import window, its file and type chosen, then this window.
    frmCommaDelimitedImport* open(const QString& path, int type = 7)
    {
        // The import window has to exist first: the comma-delimited window takes its path and type
        // from it. The pointer is kept so that tests can read the answer from its Tag afterwards.
        mImport = static_cast<frmImport*>(FormCatalog::create(u"frmImport"_s, IsThisOfficeEdition()));
        mImport->ComboCategory->setCurrentIndex(mImport->ComboCategory->findData(type));
        // Tag carries the path in and the answer out: still the path after Cancel, "complete"
        // after an import, "error" when the file could not be listed.
        mImport->Tag = path;
        auto* window = static_cast<frmCommaDelimitedImport*>(
            FormCatalog::create(u"frmCommaDelimitedImport"_s, IsThisOfficeEdition()));
        // Creation gives null for a file that is refused while loading, so callers check the
        // result before using it.
        if (window)
            window->show();
        return window;
    }

    // Reads the heading texts from the model from left to right. The list counts from 0 while
    // choose() counts columns from 1, so the heading set by choose(window, 1, ...) is
    // headers(window).at(0).
    QStringList headers(frmCommaDelimitedImport* window) const
    {
        QStringList texts;
        const auto& model = window->rows();
        for (int c = 0; c < model.columnCount(); ++c)
            texts.append(model.headerData(c, Qt::Horizontal).toString());
        return texts;
    }

    // Clicks column `column`'s header and answers the chooser: the entry of
    // that text, OK; an empty text cancels. Returns what the chooser offered.
    // Chooses in the column chooser with its buttons, or with Enter and Esc
    // in its list when byKeys; an empty choice cancels.
    QStringList choose(frmCommaDelimitedImport* window, int column, const QString& choice,
                       bool byKeys = false)
    {
        QStringList offered;
        // Queued before the header is clicked, because the click does not return until the chooser
        // is answered. The zero timer then fires inside the chooser's own event loop, while the
        // captured locals are still alive.
        QTimer::singleShot(0, [&] {
            auto* chooser = static_cast<frmColumnSelect*>(Forms::find(u"frmColumnSelect"_s));
            // A failed ASSERT leaves only this lambda, not the test that called choose().
            ASSERT_NE(chooser, nullptr);
            // Collected before anything is answered, since the chooser and its list are gone after
            // use.
            for (int i = 0; i < chooser->ListItems->count(); ++i)
                offered.append(chooser->ListItems->item(i)->text());
            // Cancel is the answer unless a choice was given and found in the list below.
            QPushButton* answer = chooser->CommandCancel;
            if (!choice.isEmpty()) {
                // The whole text has to match, so "List By" cannot pick an entry that merely
                // contains those words.
                const auto found = chooser->ListItems->findItems(choice, Qt::MatchExactly);
                ASSERT_FALSE(found.isEmpty()) << choice.toStdString();
                chooser->ListItems->setCurrentItem(found.first());
                answer = chooser->CommandOk;
            }
            if (byKeys) {
                // The key goes to the list, where the focus of a user picking a field would be, so
                // this checks that the list passes Enter and Esc on to the chooser.
                QTest::keyClick(chooser->ListItems,
                                choice.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
                EXPECT_FALSE(chooser->isVisible()) << "the key answered the chooser";
            }
            // With byKeys the chooser should be closed by now. If the key did nothing, the button
            // still ends the modal loop, so the test fails at the check above and does not hang.
            if (chooser->isVisible())
                answer->click();
        });
        // Sends the header's signal directly, without a mouse event. Sections count from 0, so
        // column 3 is section 2.
        emit window->ListView1->header()->sectionClicked(column - 1);
        return offered;
    }

    // Imports a file with long values through the window: No stops, Yes
    // imports the values cut. `choices` assigns the columns (column, field);
    // the first row is a heading.
    void importLongValues(const QByteArray& file,
                          const QList<std::pair<int, QString>>& choices,
                          const QString& question, const QString& counts, const char* storedSql,
                          const QStringList& stored)
    {
        frmCommaDelimitedImport* window = open(source(file));
        ASSERT_NE(window, nullptr);
        // The pairs are applied in order, which matters where a column gets both a field and List
        // By. The name column hides the helper function of that name inside this loop only; the
        // calls further down reach the function again.
        for (const auto& [column, field] : choices)
            choose(window, column, field);
        window->CheckSkip1stRow->setChecked(true);

        // No: nothing is imported, and the window stays for another try.
        scriptedPrompts().asked.clear();
        // Answers are queued before the click, because the question is asked and answered while
        // click() is still running.
        scriptedPrompts().answer(vbNo);
        window->CommandImport->click();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked.first().title, u"Import Warning"_s);
        EXPECT_EQ(scriptedPrompts().asked.first().text, question);
        EXPECT_EQ(column(u"select count(*) from Roof"_s), QStringList{u"0"_s});
        // Compares the pointer too: it must be the same window, with its column assignments intact
        // for the second try.
        ASSERT_EQ(Forms::find(u"frmCommaDelimitedImport"_s), window);

        // Two answers in the order they are needed: Yes to the repeated warning, OK to the closing
        // message.
        scriptedPrompts().answer(vbYes);
        scriptedPrompts().answer(vbOK);
        window->CommandImport->click();
        // The list was not cleared after the first try, so it holds that question, the same
        // question again at index 1 and the closing message: 1 + 2 = 3.
        ASSERT_EQ(scriptedPrompts().asked.size(), 3);
        EXPECT_EQ(scriptedPrompts().asked.at(1).text, question);
        EXPECT_EQ(scriptedPrompts().asked.last().title, u"Import Successful"_s);
        EXPECT_EQ(scriptedPrompts().asked.last().text,
                  u"Import Finished Successfully.\r\n\r\n"_s + counts);
        EXPECT_EQ(column(QString::fromUtf8(storedSql)), stored);
    }

    // Whether a load left a file of its own (a Schema.ini of the user's is
    // no such file).
    bool stagingLeft() const
    {
        // Hidden files are listed too, so a staging file cannot escape the check through its
        // attributes.
        const QDir folder(Base::mFolder.path());
        if (!folder.entryList({u"PNDImport*"_s}, QDir::Files | QDir::Hidden).isEmpty())
            return true;
        // The name alone proves nothing, since the user may keep a Schema.ini here; it counts only
        // when isStagingSchema() recognises its content.
        const QString schema = folder.filePath(u"Schema.ini"_s);
        return QFileInfo::exists(schema) && isStagingSchema(schema);
    }

    // Source files live in a temporary folder of their own, apart from the folder stagingLeft()
    // searches. The folder and its content go with the fixture.
    QTemporaryDir mSource;
    // Set by open() and replaced by each further call; it stays null in a test that creates the
    // import window itself.
    frmImport* mImport = nullptr;
    // Stands in as the main window and records the calls made to it, so a test can check that the
    // menus were restored.
    test::RecordingMainWindow mMain;
};

using CsvWindow = CsvWindowTest<test::HomeDatabase>;
using CsvWindowOffice = CsvWindowTest<test::OfficeDatabase>;

// Checks the window as it stands after loading, before any column is assigned, and the answer that
// Cancel leaves.
TEST_F(CsvWindow, LoadsTheFileIntoTheListAndTheImportWindowsType)
{
    const QString path = source("Name,City,Zip,Phone,Email\n"
                                "Ann,Oslo,0150,555,a@b\n"
                                "Bob,Rome\n");
    frmCommaDelimitedImport* window = open(path, 7);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->LabelSourceFile->text(), u"Source File: "_s + path);
    // The row of column names counts as an ordinary row here, since nobody has asked to skip it: 1
    // + 2 = 3.
    EXPECT_EQ(window->rows().rowCount(), 3);
    EXPECT_EQ(headers(window), QStringList(5, u"Click to Assign"_s));
    EXPECT_EQ(window->rows().data(window->rows().index(2, 1)).toString(), u"Rome"_s);
    // Bob's row has two values in a list of five columns; the cells past its end read as empty
    // text.
    EXPECT_EQ(window->rows().data(window->rows().index(2, 4)).toString(), u""_s);
    EXPECT_EQ(window->ComboCategory->currentText(), u"Friends"_s);
    EXPECT_EQ(window->ComboCategory->itemText(0), u"No Types Assigned"_s);
    // In this edition 0 means that no column is List By yet. The office edition, whose chooser has
    // no such entry, reports -1.
    EXPECT_EQ(window->assignment().ListByColumn, 0);
    // The load cleans up after itself before the window is handed over, not when the window
    // closes.
    EXPECT_FALSE(stagingLeft());
    // The source path is as long as the user's folders make it; the rest
    // must fit.
    QStringList faults = test::layoutFaults(window);
    // Drops each fault that names the path label; what remains must be empty.
    faults.removeIf([](const QString& fault) { return fault.contains(u"LabelSourceFile"_s); });
    EXPECT_EQ(faults, QStringList());

    // Cancel leaves the path as the answer.
    window->CommandCancel->click();
    EXPECT_EQ(mImport->Tag, path);
}

// Follows a field through the chooser: given to a column, withheld from the others, combined with
// List By, released again, and answered by keys.
TEST_F(CsvWindow, AssignsColumnsThroughTheChooser)
{
    frmCommaDelimitedImport* window = open(source("Public,John,Oslo\n"));
    ASSERT_NE(window, nullptr);
    const QStringList fresh = choose(window, 1, u"Last Name"_s);
    EXPECT_EQ(fresh.first(), u"(Not Assigned)"_s);
    EXPECT_TRUE(fresh.contains(u"List By"_s));
    EXPECT_EQ(headers(window).at(0), u"Last Name"_s);

    const QStringList second = choose(window, 2, u"First Name"_s);
    // A field belongs to one column at a time, so one already taken is not offered to another.
    EXPECT_FALSE(second.contains(u"Last Name"_s));
    // List By is added to the field the column already has and does not replace it, which is why
    // the heading becomes "Last Name (Listby)".
    choose(window, 1, u"List By"_s);
    EXPECT_EQ(headers(window),
              (QStringList{u"Last Name (Listby)"_s, u"First Name"_s, u"Click to Assign"_s}));
    // Cancel changes nothing; the chooser is gone after each use.
    choose(window, 3, QString());
    EXPECT_EQ(headers(window).at(2), u"Click to Assign"_s);
    // Lets pending events run first, so that a chooser whose removal is still queued is gone
    // before the lookup.
    DoEvents();
    EXPECT_EQ(Forms::find(u"frmColumnSelect"_s), nullptr);
    choose(window, 2, u"(Not Assigned)"_s);
    EXPECT_EQ(headers(window).at(1), u"Click to Assign"_s);
    // Enter takes the chosen field, Esc cancels without opening help.
    choose(window, 2, u"City"_s, true);
    EXPECT_EQ(headers(window).at(1), u"City"_s);
    choose(window, 2, QString(), true);
    EXPECT_EQ(headers(window).at(1), u"City"_s);
    // Esc has to cancel the chooser and do nothing else; an open help window would mean that the
    // key was taken as a call for help.
    EXPECT_EQ(helpWindow(), nullptr);
    // Releases City, because the chooser would not offer it to column 3 while column 2 holds it.
    choose(window, 2, u"(Not Assigned)"_s);

    // The list with its assigned headers.
    choose(window, 3, u"City"_s);
    // The picture goes to the folder this variable names, or to the test's own folder when it is
    // unset, so the saving is exercised either way.
    const QString folder = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save((folder.isEmpty() ? mFolder.path() : folder)
                          + u"/frmcommadelimitedimport.png"_s));
}

// Takes quoted, multi-line and non-Latin values through to the tables. The doubled quotes in the
// first record stand for single ones, and the line break inside its Notes does not end the record.
TEST_F(CsvWindow, ImportsEveryRowIntoTheAddressBook)
{
    const QString path = source("Last,First,List,Notes\r\n"
                                "\"O'Brien \"\"Bud\"\"\",Pat,\"O'Brien, Pat\",\"line1\r\nline2\"\r\n"
                                "Ødegård,Åse,,\r\n"
                                "\xE7\x8E\x8B,\xE5\xB0\x8F\xE6\x98\x8E,,\r\n");
    frmCommaDelimitedImport* window = open(path, 3);
    ASSERT_NE(window, nullptr);
    choose(window, 1, u"Last Name"_s);
    choose(window, 2, u"First Name"_s);
    choose(window, 4, u"Notes"_s);

    // Without a List By column the question comes first; Yes stops.
    scriptedPrompts().answer(vbYes);
    window->CommandImport->click();
    EXPECT_EQ(column(u"select count(*) from Roof"_s), QStringList{u"0"_s});
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"List By Warning"_s);

    choose(window, 3, u"List By"_s);
    // Without this the heading row would be stored as a record of its own.
    window->CheckSkip1stRow->setChecked(true);
    scriptedPrompts().answer(vbOK);
    window->CommandImport->click();
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Import Successful"_s);
    EXPECT_EQ(mImport->Tag, u"complete"_s);

    // The name is put together as first name, then last name. The sort name comes from the List By
    // column, "O'Brien, Pat", and falls back to the full name where that cell is empty, as for
    // Åse. The coalesce is needed because joining text with a null gives null for the whole
    // expression.
    EXPECT_EQ(column(u"select RoofName || '|' || sortName || '|' || coalesce(Notes, '') from Roof "
                     u"order by RoofNumber"_s),
              (QStringList{u"Pat O'Brien \"Bud\"|O'Brien, Pat|line1\r\nline2"_s,
                           u"Åse Ødegård|Åse Ødegård|"_s, u"小明 王|小明 王|"_s}));
    // 3 is the type passed to open(), so the category chosen in the import window reached the
    // stored records.
    EXPECT_EQ(column(u"select distinct RoofType from RoofTypeAssignment"_s), QStringList{u"3"_s});
    // Finds the name by one of its characters, which shows that it was stored as readable text and
    // not as separate bytes.
    EXPECT_EQ(column(u"select count(*) from Roof where RoofName like '%王%'"_s), QStringList{u"1"_s});
}

// Runs the whole path from the import window's own button. That click does not return until the
// comma-delimited window has closed, so a timer has to work the second window meanwhile.
TEST_F(CsvWindow, FromTheImportWindowToTheAddressBook)
{
    SetNOption(524, 1);
    const QString path = source("Public,John\r\nDoe,Jane\r\n");
    auto* import = static_cast<frmImport*>(FormCatalog::create(u"frmImport"_s, false));
    import->show();
    import->TextFileLocation->setText(path);
    bool ran = false;
    // Once the window is up (its load lets events run before it shows).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window =
            static_cast<frmCommaDelimitedImport*>(Forms::find(u"frmCommaDelimitedImport"_s));
        // Waits for the window to be shown modally, not merely loaded. Until then a tick does
        // nothing and the next one looks again.
        if (!window || !window->isShownModally() || ran)
            return;
        // Stopped before the window is worked, because the choosers and the import run event loops
        // in which another tick could start the same steps again.
        poll.stop();
        ran = true;
        choose(window, 1, u"Last Name"_s);
        choose(window, 1, u"List By"_s);
        choose(window, 2, u"First Name"_s);
        scriptedPrompts().answer(vbOK);
        window->CommandImport->click();
    });
    poll.start(10);
    import->CommandImport->click();
    // Ends the polling also when the window never came up; ran then stays false and the next check
    // reports it.
    poll.stop();
    EXPECT_TRUE(ran);
    // Column 1 is both Last Name and List By, so the sort names are the last names alone. No first
    // row was skipped, so both rows are records.
    EXPECT_EQ(column(u"select sortName from Roof order by sortName"_s),
              (QStringList{u"Doe"_s, u"Public"_s}));
    // The run is over: the import window has gone, the menus are back.
    EXPECT_EQ(Forms::find(u"frmImport"_s), nullptr);
    EXPECT_TRUE(mMain.calls.contains(u"SetMenuOptions Select"_s));
}

// An empty file is not refused: the window opens without columns, and it is Import that stops with
// a message and leaves the window loaded.
TEST_F(CsvWindow, AnEmptyFileStopsAtNoColumnAssigned)
{
    frmCommaDelimitedImport* window = open(source(""));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->rows().columnCount(), 0);
    scriptedPrompts().answer(vbOK);
    window->CommandImport->click();
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"You must have at least one column assigned for data to be imported."_s);
    EXPECT_TRUE(window->isFormLoaded());
}

// Bad files: each gets its message before any list; a file that cannot be
// listed gives the answer "error" and no window; nothing reaches the
// address book.
TEST_F(CsvWindow, BadFilesAreToldBeforeTheList)
{
    // One record is stored beforehand, so the comparison of the database bytes also covers
    // existing data.
    addRoof(1, {{u"RoofName"_s, text("Kept")}}, {7});
    // Joins the database file with its write-ahead log. In that mode a commit goes to the log
    // first, so a stray write could leave the main file unchanged. A log that does not exist adds
    // nothing.
    const auto databaseBytes = [] {
        QByteArray bytes;
        for (const QString& suffix : {u""_s, u"-wal"_s}) {
            QFile file(MainDatabase.path() + suffix);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    };
    QByteArray random(1 << 20, '\0');
    // A fixed seed gives the same bytes on each run. The 32-bit product wraps around, and the top
    // byte is used because the low bits of such a generator repeat quickly. The first step gives
    // 77 * 1664525 + 1013904223 = 1142072648, whose top byte is 68.
    quint32 seed = 77;
    for (char& byte : random) {
        seed = seed * 1664525 + 1013904223;
        byte = char(seed >> 24);
    }
    // One row holding the numbers 1 to 5000. With 4096 columns allowed, 5000 - 4096 = 904 are left
    // out, the count its message gives.
    QByteArray wide;
    for (int column = 1; column <= 5000; ++column)
        wide += (column > 1 ? "," : "") + QByteArray::number(column);
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString title;
        QString message;
        bool listed;
    } cases[] = {
        {"a quote that never closes",
         "Public,John\r\nDoe,\"Jane\r\nRoe,Richard\r\nPoe,Edgar\r\n", u"File Error"_s,
         u"A quote on line 2 of the file you are trying to import is never closed, so the rows "
         u"after it cannot be told apart.  Please correct the file and try again."_s,
         false},
        {"UTF-8 but for a few bytes", "Zo\xC3\xAB,M\xC3\xBCller\r\nRen\xC3\xA9\xFF,Ana\r\n",
         u"Import Warning"_s,
         u"1 line of the file you are trying to import holds characters that could not be "
         u"read.  Each of them is shown as \uFFFD."_s,
         true},
        {"5,000 columns", wide, u"Import Warning"_s,
         u"The file you are trying to import has 5000 columns, but no more than 4096 can be "
         u"imported.  The last 904 columns are left out."_s,
         true},
        {"random bytes", random, u"File Error"_s,
         u"The file you are trying to import is not a text file.  Please choose a comma "
         u"delimited text file."_s,
         false},
    };
    const QByteArray before = databaseBytes();
    // If the files could not be read, two empty results would compare equal and the check at the
    // end of each round would prove nothing.
    ASSERT_FALSE(before.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, so that exactly one message can be demanded of each file.
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        const QString path = source(c.bytes);
        frmCommaDelimitedImport* window = open(path);
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, c.title);
        EXPECT_EQ(scriptedPrompts().asked[0].text, c.message);
        // Holds for refused files too: a load that fails must also remove what it staged.
        EXPECT_FALSE(stagingLeft());
        if (c.listed) {
            ASSERT_NE(window, nullptr);
            // Tells the two listed cases apart by their first bytes; the other one is the wide
            // file, cut to the column limit.
            if (c.bytes.startsWith("Zo"))
                EXPECT_EQ(window->rows().data(window->rows().index(0, 0)).toString(), u"Zoë"_s);
            else
                EXPECT_EQ(window->rows().columnCount(), 4096);
            window->CommandCancel->click();
            EXPECT_EQ(mImport->Tag, path);
        } else {
            EXPECT_EQ(window, nullptr);
            EXPECT_EQ(Forms::find(u"frmCommaDelimitedImport"_s), nullptr);
            EXPECT_EQ(mImport->Tag, u"error"_s);
        }
        // Closes the windows of this round, the import window included, so the lookup for a
        // leftover window in the next round starts from none.
        for (Form* form : Forms::loaded())
            Forms::unload(form, UnloadMode::Code);
        DoEvents();
        // Byte for byte the same, so neither loading nor refusing a file wrote to the address
        // book.
        EXPECT_EQ(databaseBytes(), before);
    }
}

// --- Values longer than their fields ---------------------------------------

const QString kLongStreet = u"203 North Riverside Park Boulevard East Building 4 Road Apartment 1203B"_s;
// Both texts are longer than the 50 characters their fields hold, so each is cut.
const QString kLongEmail = u"the.household.of.john.quincy.public.and.family.members."
                           u"mailbox@correspondence.example.or"_s;

// Three values are too long: the street (71 over 50), the email (88 over 50) and a city of 31
// characters, one more than its 30. The 300 characters of Notes are stored whole and bring no
// warning.
TEST_F(CsvWindow, LongValuesAreToldBeforeAndCountedAfterTheImport)
{
    // Guards the test data: an edit that shortened either text to fit would quietly change what is
    // tested.
    ASSERT_EQ(kLongStreet.size(), 71);
    ASSERT_EQ(kLongEmail.size(), 88);
    const QByteArray file = "Last,First,Street,Email,City,Notes\n"
                            "Public,John," + kLongStreet.toUtf8() + "," + kLongEmail.toUtf8()
                            + ",Oslo," + QByteArray(300, 'n') + "\n"
                            "Doe,Jane,2 Lane,jane@example.org,"
                            + QByteArray(31, 'c') + ",\n"
                            "Roe,Richard,3 Lane,rr@example.org,Rome,\n";
    // The warning names the fields in an order of its own, with City (column 5) before Email
    // (column 4). Its rows add up to the three cut values of the closing message.
    importLongValues(
        file,
        {{1, u"Last Name"_s}, {1, u"List By"_s}, {2, u"First Name"_s}, {3, u"Address1"_s},
         {4, u"Email"_s}, {5, u"City"_s}, {6, u"Notes"_s}},
        u"Some values in the file you are trying to import are longer than the fields they go "
        u"into.  Only the first characters of each will be imported:\r\n"
        u"\r\nColumn 3 → Address1 (50 characters): 1 row"
        u"\r\nColumn 5 → City (30 characters): 1 row"
        u"\r\nColumn 4 → Email (50 characters): 1 row"
        u"\r\n\r\nDo you want to import them cut to fit (Yes) or stop so that you can correct "
        u"the file first (No)?"_s,
        u"Records Imported: 3\r\nRecords Skipped: 0\r\nRecords Replaced: 0\r\n"
        u"Duplicate Records Added: 0\r\nValues Cut to Fit Their Fields: 3"_s,
        "select Address1 || '|' || Email || '|' || City || '|' || coalesce(length(Notes), 0) "
        "from Roof order by RoofNumber",
        {kLongStreet.left(50) + u'|' + kLongEmail.left(50) + u"|Oslo|300"_s,
         u"2 Lane|jane@example.org|"_s + QString(30, u'c') + u"|0"_s,
         u"3 Lane|rr@example.org|Rome|0"_s});
}

// In the office edition the name and List By are both made from the first and last name, so one
// long pair can overrun several fields at once.
TEST_F(CsvWindowOffice, LongNamesAreToldBeforeAndCountedAfterTheImport)
{
    // 35 and 32 characters each exceed the 30 of their own field, and together, 67 without any
    // separator, they exceed the 50 of Name and List By. With the street that makes five cut
    // values from a single row, so the closing message counts values and not rows.
    const QByteArray first(35, 'f');
    const QByteArray last(32, 'l');
    const QByteArray file = "First,Last,Street\n"
                            + first + "," + last + "," + kLongStreet.toUtf8() + "\n"
                            "Jane,Doe,2 Lane\n";
    importLongValues(
        file, {{1, u"First Name"_s}, {2, u"Last Name"_s}, {3, u"Address1"_s}},
        u"Some values in the file you are trying to import are longer than the fields they go "
        u"into.  Only the first characters of each will be imported:\r\n"
        u"\r\nColumns 1 and 2 → Name (50 characters): 1 row"
        u"\r\nColumns 1 and 2 → List By (50 characters): 1 row"
        u"\r\nColumn 3 → Address1 (50 characters): 1 row"
        u"\r\nColumn 1 → First Name (30 characters): 1 row"
        u"\r\nColumn 2 → Last Name (30 characters): 1 row"
        u"\r\n\r\nDo you want to import them cut to fit (Yes) or stop so that you can correct "
        u"the file first (No)?"_s,
        u"Records Imported: 2\r\nRecords Skipped: 0\r\nRecords Replaced: 0\r\n"
        u"Duplicate Records Added: 0\r\nValues Cut to Fit Their Fields: 5"_s,
        "select FirstName || '|' || LastName || '|' || length(RoofName) || '|' || "
        "length(sortName) from Roof order by RoofNumber",
        {QString(30, u'f') + u'|' + QString(30, u'l') + u"|50|50"_s,
         u"Jane|Doe|8|10"_s});
}

// --- The list's columns -----------------------------------------------------

TEST_F(CsvWindow, ColumnsShowSideBySideAndKeepTheirWidthsOnAssignment)
{
    // Sixteen columns: a value of 400 characters in the first and short ones, v2 to v16, in the
    // rest.
    QByteArray line;
    for (int c = 1; c <= 16; ++c)
        line += (c == 1 ? QByteArray(400, 'w') : "v" + QByteArray::number(c)) + (c < 16 ? "," : "\n");
    frmCommaDelimitedImport* window = open(source(line + line));
    ASSERT_NE(window, nullptr);
    QHeaderView* header = window->ListView1->header();
    ASSERT_EQ(header->count(), 16);
    // The viewport is the part of the list where rows are drawn, without frame or scroll bar.
    const int listWidth = window->ListView1->viewport()->width();

    // A very long value keeps its column within bounds; the headings fit.
    EXPECT_LT(header->sectionSize(0), listWidth / 2);
    for (int c = 0; c < 16; ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
    int inView = 0;
    // Counts the columns whose left edge lies within the visible width, so one that is cut off at
    // the right still counts.
    for (int c = 0; c < 16; ++c)
        inView += header->sectionPosition(c) < listWidth;
    EXPECT_GE(inView, 3);

    // Assigning changes no other column's width, and a shorter heading
    // moves no column.
    const auto sizes = [&] {
        QList<int> widths;
        for (int c = 0; c < 16; ++c)
            widths.append(header->sectionSize(c));
        return widths;
    };
    const QList<int> before = sizes();
    choose(window, 3, u"Zip"_s);
    EXPECT_EQ(sizes(), before);
    choose(window, 5, u"Middle Name"_s);
    // Gives column 5 both names, which makes its heading longer than "Click to Assign"; this is
    // the one column that may grow.
    choose(window, 5, u"List By"_s);
    QList<int> after = sizes();
    EXPECT_GE(after.at(4), header->sectionSizeHint(4));
    // Puts the old width back for column 5 only, so the comparison that follows covers the other
    // fifteen.
    after[4] = before.at(4);
    EXPECT_EQ(after, before);
}

// Another user's load of the shared folder that runs meanwhile (here while
// this load asks about a Schema.ini of the user's) takes nothing from this
// one: both list their own rows, and no box says a file is in use.
TEST_F(CsvWindowOffice, AnotherUsersLoadMeanwhileLeavesThisOneItsRows)
{
    const QString path = source("a,b\n");
    // A Schema.ini that the user owns makes the load stop and ask, which opens the gap in which
    // the other load runs.
    QFile schema(QFileInfo(MainDatabase.path()).dir().filePath(u"Schema.ini"_s));
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write("[PNDImport.txt]\r\nColNameHeader=False\r\n");
    schema.close();
    // A name of its own, because source() writes to a single file that this load is still using.
    const QString others = mSource.filePath(u"others.csv"_s);
    {
        QFile file(others);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x,y,z\n");
    }
    CsvRows otherRows;
    bool loaded = false;
    scriptedPrompts().onAsk = [&] {
        // Marks the second load as started before it runs, so a further prompt does not start
        // another one.
        if (std::exchange(loaded, true))
            return;
        otherRows = stageCsvFile(others, QFileInfo(MainDatabase.path()).absolutePath(),
                                 [](const QString&) { return false; });
    };
    // Answers the question about the user's Schema.ini; the load goes on and the window still
    // opens.
    scriptedPrompts().answer(vbNo);
    frmCommaDelimitedImport* window = open(path);
    ASSERT_NE(window, nullptr);
    // Exactly one prompt: a second would mean that the two loads had got in each other's way.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked.first().text.startsWith(
        u"There is already a schema.ini file in your data folder."_s));
    EXPECT_EQ(otherRows.row(0), (QStringList{u"x"_s, u"y"_s, u"z"_s}));
    EXPECT_EQ(window->rows().rowCount(), 1);
    EXPECT_EQ(window->rows().data(window->rows().index(0, 1)).toString(), u"b"_s);
    EXPECT_EQ(window->assignment().ListByColumn, -1);
    // The user's Schema.ini may still be there; only staging files of the loads would count.
    EXPECT_FALSE(stagingLeft());
    // The callback refers to locals of this test, while the prompts object is reached through a
    // global function and could call it after they are gone.
    scriptedPrompts().onAsk = nullptr;

    const QStringList offer = choose(window, 1, u"Home Phone"_s);
    EXPECT_FALSE(offer.contains(u"List By"_s));
    EXPECT_EQ(headers(window).at(0), u"Home Phone"_s);
}

// --- The run as the user follows it ---------------------------------------

// What the progress window says now; empty when it is not up.
QString progressText()
{
    auto* progress = static_cast<frmImportProgress*>(Forms::find(u"frmImportProgress"_s));
    return progress ? progress->LabelProgress->text() : QString();
}

// The records counted by a closing message ("Records Imported: 12").
int importedIn(const QString& message)
{
    static const QRegularExpression imported(u"Records Imported: (\\d+)"_s);
    const QRegularExpressionMatch match = imported.match(message);
    // Gives -1 when the message holds no count, which cannot be mistaken for a real count of 0.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A skipped first row of column names is not imported, but the progress
// numbers the rows of the file: the records are rows 2 to 4 of 4.
TEST_F(CsvWindowOffice, TheProgressNumbersTheRowsOfTheFilePastASkippedFirstRow)
{
    // Matches the first record of the file, so that its import stops at the duplicate question.
    addRoof(1, {{u"RoofName"_s, text("Ann Ames")}});
    frmCommaDelimitedImport* window = open(source("First,Last\nAnn,Ames\nBob,Birch\nCy,Cole\n"));
    ASSERT_NE(window, nullptr);
    choose(window, 1, u"First Name"_s);
    choose(window, 2, u"Last Name"_s);
    window->CheckSkip1stRow->setChecked(true);

    // The first record meets a duplicate: its question shows over the
    // progress of that record.
    QStringList shown;
    QTimer poll;
    // The question is modal and holds up the import, so only a timer can read the progress behind
    // it and then answer.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* warning = static_cast<frmDuplicateWarning*>(Forms::find(u"frmDuplicateWarning"_s));
        if (!warning || !warning->isShownModally())
            return;
        shown.append(progressText());
        warning->CommandAdd->click();
    });
    poll.start(10);
    // Runs as the closing message is asked, when the progress still shows the last record.
    scriptedPrompts().onAsk = [&] { shown.append(progressText()); };
    scriptedPrompts().answer(vbOK);
    window->CommandImport->click();
    poll.stop();
    scriptedPrompts().onAsk = nullptr;

    // Four rows in the file with the first skipped: the first record is row 2 and the last is row
    // 4. Exactly two entries also show that only one record met a duplicate.
    EXPECT_EQ(shown, (QStringList{u"Importing record 2 of 4"_s, u"Importing record 4 of 4"_s}));
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Import Successful"_s);
    // All three records count as imported, the added duplicate among them.
    EXPECT_EQ(importedIn(scriptedPrompts().asked.last().text), 3);
}

// Cancel Import confirmed while records are being written: nothing of the
// shared database is held while the question waits, and the records that
// the closing message counts are those stored.
TEST_F(CsvWindowOffice, CancelImportKeepsWhatTheClosingMessageCounts)
{
    // Enough rows for the timer to catch the run between two commits and well before its end.
    constexpr int kRows = 30000;
    QByteArray file = "First,Last\n";
    for (int i = 1; i <= kRows; ++i)
        file += "Name," + QByteArray::number(i) + "\n";
    frmCommaDelimitedImport* window = open(source(file));
    ASSERT_NE(window, nullptr);
    choose(window, 1, u"First Name"_s);
    choose(window, 2, u"Last Name"_s);
    window->CheckSkip1stRow->setChecked(true);

    // Another user of the file, who sees what the run has committed.
    dao::Database other(MainDatabase.path(), {.busyTimeoutMs = 0});
    const auto committed = [&] {
        // Counts only this import's rows, which all have the first name "Name". It reads over the
        // second connection, so it sees committed rows alone.
        dao::Recordset rs = other.openRecordset(
            u"select count(*) as n from Roof where FirstName = 'Name'"_s,
            dao::RecordsetType::Snapshot);
        return int(rs.field(u"n"_s).toLongLong());
    };
    // The click comes once the run has committed some records and written
    // more since: their transaction is open.
    bool clicked = false;
    bool otherCouldWrite = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = static_cast<frmImportProgress*>(Forms::find(u"frmImportProgress"_s));
        if (clicked || !progress || !progress->isVisible())
            return;
        // The records before the row shown, the skipped first row aside.
        const int written = progressText().section(u' ', 2, 2).toInt() - 2;
        if (committed() == 0 || written <= committed())
            return;
        // Set before the click, since the question it brings up may let this timer fire again.
        clicked = true;
        scriptedPrompts().onAsk = [&] {
            // Tries to write as the other user while the question is open. The row has no first
            // name, so committed() does not count it.
            otherCouldWrite = test::raisedBy([&] {
                other.execute(u"insert into Roof (RoofNumber, RoofName) values (-1, 'Other')"_s);
            }) == 0;
            // Once is enough; otherwise the closing message would set off the same insert again.
            scriptedPrompts().onAsk = nullptr;
        };
        // Yes confirms the cancelling during the click. The OK queued after it is for the closing
        // message, which comes when the run has stopped.
        scriptedPrompts().answer(vbYes);
        progress->CommandCancelImport->click();
        scriptedPrompts().answer(vbOK);
    });
    poll.start(5);
    window->CommandImport->click();
    poll.stop();

    // Without the click there would be no cancelled run to judge, so the later checks would mean
    // nothing.
    ASSERT_TRUE(clicked) << "the run ended before it had committed some records and written more";
    EXPECT_TRUE(otherCouldWrite) << "the question waited with the database held";
    ASSERT_EQ(scriptedPrompts().asked.last().title, u"Import Stopped"_s);
    const int counted = importedIn(scriptedPrompts().asked.last().text);
    // More than none and fewer than all: the run really was cut short after storing something.
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, kRows);
    // The records written since the last commit were either committed or left out of the count;
    // the message and the table have to agree.
    EXPECT_EQ(counted, committed());
}

} // namespace
} // namespace pendrel
