// Tools > Import and Export Names and Addresses and Help > Send Us Your
// Data: what the screen and the main database are while their windows are
// open and after them.

#include "shell/tests/shellfixture.h"

#include "foundation/common/isloaded.h"
#include "platform/errors/apperror.h"
#include "platform/forms/formcatalog.h"
#include "shell/addressbookhost.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// A modal window of the exchange room: looks at the program while it is
// shown, then closes itself.
class FakeExchangeWindow : public Form
{
public:
    // The name given here is the one IsLoaded is asked about later; whileOpen may be empty, and
    // showEvent checks for that before calling it.
    FakeExchangeWindow(const QString& name, std::function<void(Form*)> whileOpen)
        : Form(name), mWhileOpen(std::move(whileOpen))
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        Form::showEvent(event);
        // The zero timer fires only once the event loop runs again, so the look at the program
        // happens with the window fully shown and its modal state in force. With this as the
        // context, the timer is dropped if the window goes first.
        QTimer::singleShot(0, this, [this] {
            if (mWhileOpen)
                mWhileOpen(this);
            // Unloading itself is what ends the modal wait; without it the menu command, and the
            // test with it, would not return.
            Forms::unload(this);
        });
    }

private:
    std::function<void(Form*)> mWhileOpen;
};

// A date report window: its unload brings the address book back by itself
// only while ReturnToAddressBook is set, so it notes the flag.
class FakeDateReport : public Form
{
public:
    // The flag is kept by reference, so the bool must outlive the report window; the tests pass a
    // field of the fixture.
    explicit FakeDateReport(bool& flagAtUnload) : Form(u"frmBDayRpt"_s), mFlag(flagAtUnload) {}

protected:
    // Leaves cancel untouched, so the unload goes ahead.
    void Form_Unload(bool& /*cancel*/) override { mFlag = ReturnToAddressBook; }

private:
    bool& mFlag;
};

// An upload window that fails as it opens.
class FailingWindow : public Form
{
public:
    explicit FailingWindow(bool& databaseOpen) : Form(u"frmUploadDatabase"_s), mDatabaseOpen(databaseOpen) {}

protected:
    void Form_Load() override
    {
        // Noted before the error is raised, so that the test has the state although the load
        // fails.
        mDatabaseOpen = MainDatabase.isOpen();
        raiseError(5);
    }

private:
    bool& mDatabaseOpen;
};

// Filled by the window's callback while it is open. The defaults are false, so a test that expects
// databaseOpen or reportLoaded to be false must also check shown, or it would pass with no window
// opened.
struct Seen
{
    bool shown = false;
    bool modal = false;
    bool databaseOpen = false;
    bool reportLoaded = false;
    // A property that was not set on the window reads as an invalid QVariant, whose text is empty,
    // so a comparison with the expected text fails.
    QVariant programType;
    QVariant dataPath;
};

class ExchangeCommands : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBook(false, {[] { return new FakeBook(u"AddressBook"_s); }, {}, {},
                                    [](Form* f) -> QWidget* { return static_cast<FakeBook*>(f)->list; }});
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        for (const QString& name : {u"frmImport"_s, u"frmExport"_s, u"frmUploadDatabase"_s})
            registerWindow(name);
        // Drops what was asked during the start, so that a test counts only the prompts of its own
        // command.
        scriptedPrompts().asked.clear();
    }

    void TearDown() override
    {
        shutDown();
        // The catalog's entries capture this fixture, so they must go before it does.
        FormCatalog::clear();
        registerAddressBook(false, {});
        ShellTest::TearDown();
    }

    void registerWindow(const QString& name)
    {
        // The name is captured by value because the factory runs long after this call has
        // returned.
        FormCatalog::add({name, FormEditions::Both, [this, name]() -> Form* {
                              return Forms::create<FakeExchangeWindow>(name, [this](Form* window) {
                                  seen.shown = true;
                                  seen.modal = window->isShownModally();
                                  seen.databaseOpen = MainDatabase.isOpen();
                                  seen.reportLoaded = IsLoaded(u"frmBDayRpt"_s);
                                  seen.programType = window->property("UploadProgramType");
                                  seen.dataPath = window->property("UploadDataPath");
                              });
                          }, {}});
    }

    // A date report on screen, whose unload would bring the address book
    // back while ReturnToAddressBook is set.
    void openBirthdayReport()
    {
        ReturnToAddressBook = true;
        Form* report = Forms::create<FakeDateReport>(returnWhenReportClosed);
        main->setChildVisible(report, true);
        CurrentActivity = u"B"_s;
        SetMenuOptions(u"Report"_s);
    }

    // Triggering runs the command at once and returns after its modal window has closed, so the
    // tests can read seen on the next line.
    void run(const char* item) { main->menuItem(QString::fromLatin1(item))->trigger(); }

    frmMDI* main = nullptr;
    Seen seen;
    // Starts true, so that false proves the report was unloaded, and with ReturnToAddressBook
    // cleared at that moment.
    bool returnWhenReportClosed = true;
};

TEST_F(ExchangeCommands, ExportFromTheBirthdayReportEndsOnTheAddressBook)
{
    openBirthdayReport();
    // With a book loaded beforehand unloaded here, the one found at the end was brought up by the
    // export command.
    if (Form* book = loadedAddressBook())
        Forms::unload(book);

    run("mnuExport");

    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.modal);
    EXPECT_FALSE(seen.reportLoaded) << "the other windows go before the export window opens";
    EXPECT_FALSE(returnWhenReportClosed) << "the report must not bring the address book back itself";
    EXPECT_EQ(CurrentActivity, u" "_s);
    // The flag goes from true to false for the report's unload and is true again afterwards.
    EXPECT_TRUE(ReturnToAddressBook);
    Form* book = loadedAddressBook();
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    EXPECT_FALSE(book->isShownModally());
}

TEST_F(ExchangeCommands, ImportLeavesTheScreenToTheImportWindow)
{
    openBirthdayReport();

    run("mnuImport");

    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.modal);
    EXPECT_FALSE(seen.reportLoaded);
    EXPECT_FALSE(returnWhenReportClosed);
    EXPECT_FALSE(IsLoaded(u"frmBDayRpt"_s));
    EXPECT_FALSE(IsLoaded(u"frmImport"_s));
}

TEST_F(ExchangeCommands, SendUsYourDataClosesTheDatabaseOnlyWhileItsWindowIsOpen)
{
    ASSERT_TRUE(MainDatabase.isOpen());
    Form* book = addressBook();
    main->setChildVisible(book, true);

    run("mn_SendUsYourData");

    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.modal);
    EXPECT_FALSE(seen.databaseOpen);
    EXPECT_EQ(seen.programType.toString(), u"Full"_s);
    EXPECT_EQ(seen.dataPath.toString(), MainDatabasePath);
    // Keeps the comparison above from passing on two empty paths.
    EXPECT_FALSE(MainDatabasePath.isEmpty());
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(IsLoaded(u"AddressBook"_s)) << "no window is unloaded";
}

TEST_F(ExchangeCommands, SendUsYourDataOpensTheDatabaseAgainAfterAFailingWindow)
{
    // Starts true, so that false proves Form_Load ran and found the database closed.
    bool openWhileFailing = true;
    // Takes the place of the window that SetUp registered under the same name.
    FormCatalog::add({u"frmUploadDatabase"_s, FormEditions::Both,
                      [&]() -> Form* { return new FailingWindow(openWhileFailing); }, {}});
    // Queued ahead of the command, since the error box comes up while the command is still
    // running.
    scriptedPrompts().answer(u"Ignore"_s);

    run("mn_SendUsYourData");

    EXPECT_FALSE(openWhileFailing);
    // Asserted rather than expected, because first() on an empty list is not allowed.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked.first().isMsgBox2) << "the failure is reported";
    EXPECT_TRUE(MainDatabase.isOpen());
}

} // namespace
} // namespace pendrel::test
