// Every window of both editions made, unloaded and made again in one run,
// with events and due timers running in between: the first one's timers die
// with its unload, and the second one works.

#include "tests/support/addressbookfixture.h"

#include "addressbook/common/dialnumber.h"
#include "addressbook/common/windowframe.h"
#include "addressbook/fields/fieldbehaviour.h"
#include "addressbook/fields/frmdial.h"
#include "addressbook/find/findtarget.h"
#include "addressbook/find/frmsearch.h"
#include "addressbook/find/frmsearchoe.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/frmcustomfields.h"
#include "addressbook/types/frmnameyourown.h"
#include "addressbook/types/frmtypemaintenance.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/ticklist.h"
#include "addressbook/types/typeshost.h"
#include "data/startup/messagestyles.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/msgbox/frmmsgbox2.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "shell/frmabout.h"
#include "shell/frmcommondialog.h"
#include "shell/frminit.h"
#include "shell/frmnolistby.h"
#include "shell/frmoptions.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"
#include "shell/tests/shellfixture.h"
#include "shell/tests/findwait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <malloc.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// Freed memory is overwritten, so that code still running on a window that
// is gone fails here at once rather than by chance.
const int kFreedMemoryOverwritten = mallopt(M_PERTURB, 0xa5);

// Home and Office pick a suite in windowsOf; Both stands only in the table's rows, where it puts a
// window into the two suites alike.
enum class Editions { Home, Office, Both };

// A window the forms registry makes: how the program makes it, and how to
// see that a fresh one works.
struct WindowCase
{
    // Serves as the test's name through caseName, so googletest needs it to be letters, digits or
    // underscores and unique within an edition's suite.
    const char* name;
    Editions editions;
    // Called twice in a test. It must return a form that is already loaded, and on the second call
    // another object than the first one, which is unloaded by then.
    std::function<Form*()> create;
    // Runs on the second window only, at the end, after events and that window's own timers have
    // had their turn.
    std::function<void(Form*)> works;
};

// googletest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const WindowCase& window, std::ostream* out)
{
    *out << window.name;
}

// Lets every timer a window may have started fall due; their events run
// only when the caller lets events run.
void waitPastTimers()
{
    // A plain sleep, unlike QTest::qWait, runs no event loop: the timers become overdue but stay
    // undelivered. That lets a caller place other work, such as making a window, ahead of them.
    // The 50 ms are a margin over the resize interval.
    QThread::msleep(ResizeTimer::IntervalMs + 50);
}

// Gives the table a plain function to store as create. Windows that need arguments, a global set
// beforehand or steps before loading have a lambda instead.
template <class T>
Form* make()
{
    return Forms::create<T>();
}

template <class T>
T* as(Form* form)
{
    // Checked at run time, so a row whose create makes another class than its works expects is
    // reported as a failure.
    auto* window = dynamic_cast<T*>(form);
    EXPECT_NE(window, nullptr);
    return window;
}

// Keeps the list's row order; an empty list gives an empty result.
QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->item(i)->text());
    return result;
}

// Searches both levels' names for the text and returns the hits listed.
QStringList found(Form* window, const QString& text)
{
    // The controls are reached by object name, because frmSearch and frmSearchOE share this
    // function without a common typed interface here.
    window->findChild<QLineEdit*>(u"txtSearchText"_s)->setText(text);
    for (const QString& box : {u"chkName"_s, u"chkHouseholds"_s, u"chkIndividuals"_s})
        window->findChild<QCheckBox*>(box)->setChecked(true);
    // The hits are read only after waitForFind reports the search done; reading straight after the
    // click could find the list still unfilled.
    window->findChild<QPushButton*>(u"cmdSearch"_s)->click();
    EXPECT_TRUE(test::waitForFind(window));
    return texts(window->findChild<QListWidget*>(u"lstFind"_s));
}

// The expected values rest on the records WindowReload::SetUp adds: households 1 (Adams) and 2
// (Young), and the type Friends. A change there, such as a third household, breaks the "2 Total
// Listings" checks here.
const WindowCase kWindows[] = {
    {"AddressBook", Editions::Home, make<AddressBook>,
     [](Form* form) {
         auto* book = as<AddressBook>(form);
         book->InitializePage();
         EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"2 Total Listings"_s);
         EXPECT_EQ(book->textOf(u"txtName"_s), u"Adams"_s);
         book->cmdAtoZ_Click(24);  // Y: Young
         // The letters count from 0 at A, so 24 is Y, and the only household under Y is Young,
         // added as number 2.
         EXPECT_EQ(book->CurrentRoofNumber, 2);
         EXPECT_GE(book->height(), AddressBookMinHeight);
     }},
    {"AddressBookOE", Editions::Office,
     [] {
         // Made in steps rather than through make, so that the field behaviour is in place before
         // the load. The explicit load is what the isFormLoaded check after create depends on.
         AddressBookOE* book = createOfficeAddressBook();
         installOfficeFieldBehaviour(*book);
         Forms::load(book);
         return static_cast<Form*>(book);
     },
     [](Form* form) {
         auto* book = as<AddressBookOE>(form);
         book->InitializePage();
         EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"2 Total Listings"_s);
         EXPECT_EQ(book->listing->count(), 2);
         EXPECT_GE(book->height(), AddressBookMinHeight);
     }},
    {"frmSearch", Editions::Home, make<frmSearch>,
     [](Form* form) { EXPECT_FALSE(found(form, u"Adams"_s).isEmpty()); }},
    {"frmSearchOE", Editions::Office, make<frmSearchOE>,
     [](Form* form) { EXPECT_FALSE(found(form, u"Adams"_s).isEmpty()); }},
    {"frmTypesSelection", Editions::Both, make<frmTypesSelection>,
     [](Form* form) {
         auto* picker = as<frmTypesSelection>(form);
         picker->fillTypes();
         EXPECT_TRUE(texts(picker->lstTypes).contains(u"Friends"_s));
     }},
    {"frmNameYourOwn", Editions::Both, make<frmNameYourOwn>,
     [](Form* form) {
         EXPECT_TRUE(texts(as<frmNameYourOwn>(form)->lstRoofTypes).contains(u"Friends"_s));
     }},
    {"frmTypeMaintenance", Editions::Both, make<frmTypeMaintenance>,
     [](Form* form) {
         auto* dialog = as<frmTypeMaintenance>(form);
         dialog->Tag = u"add"_s;
         dialog->FormSetup();
         EXPECT_TRUE(texts(dialog->lstAddressTypes).contains(u"Friends"_s));
     }},
    {"frmCustomFields", Editions::Office, make<frmCustomFields>,
     [](Form* form) {
         auto* dialog = as<frmCustomFields>(form);
         dialog->boxes[0]->setText(u"Member Since"_s);
         dialog->cmdOK_Click();
         // The text typed into the first box must come back from the option store, which shows
         // that OK saved it and not merely that the box held it.
         EXPECT_EQ(GetSOption(500), u"Member Since"_s);
     }},
    {"frmDial", Editions::Both,
     [] {
         // Set before the dialog is made, which takes its number from this global. The spaces at
         // both ends are deliberate: " 555-1234 " must show as "555-1234".
         DialNumber = u" 555-1234 "_s;
         return static_cast<Form*>(Forms::create<frmDial>());
     },
     [](Form* form) { EXPECT_EQ(as<frmDial>(form)->txtPhoneNumber->text(), u"555-1234"_s); }},
    {"frmAbout", Editions::Both,
     [] { return static_cast<Form*>(Forms::create<frmAbout>(IsThisOfficeEdition())); },
     [](Form* form) {
         EXPECT_TRUE(as<frmAbout>(form)->LabelBuild->text().startsWith(u"Version: "_s));
     }},
    {"frmOptions", Editions::Both, make<frmOptions>,
     [](Form* form) { EXPECT_EQ(as<frmOptions>(form)->txtDays->text(), u"30"_s); }},
    {"frmNoListby", Editions::Both, make<frmNoListby>,
     [](Form* form) {
         auto* warning = as<frmNoListby>(form);
         warning->CommandNo_Click();
         EXPECT_EQ(warning->Tag, u"no"_s);
     }},
    {"frmCommonDialog", Editions::Both,
     [] { return static_cast<Form*>(frmCommonDialog::instance()); },
     [](Form* form) { EXPECT_EQ(frmCommonDialog::instance(), form); }},
    {"frmInit", Editions::Both, make<frmInit>,
     [](Form* form) { EXPECT_TRUE(as<frmInit>(form)->lblInit->isVisible()); }},
    {"frmMsgBox2", Editions::Both, make<frmMsgBox2>,
     [](Form* form) {
         auto* box = as<frmMsgBox2>(form);
         box->prepare(u"Hello"_s, u"OK"_s, u"Title"_s, 7, false);
         // One caption, "OK", gives one button, and the 7 handed to prepare comes back as the text
         // "7" in Tag.
         EXPECT_EQ(box->layout().buttons.size(), 1);
         EXPECT_EQ(box->Tag, u"7"_s);
     }},
    {"frmDebug", Editions::Both, [] { return static_cast<Form*>(frmDebug::instance()); },
     [](Form* form) {
         auto* debug = as<frmDebug>(form);
         // Logged only once the second window exists, so finding the line shows that this window
         // takes in new messages.
         message(u"second debug window"_s);
         debug->refresh();
         EXPECT_TRUE(debug->TextDebug->toPlainText().contains(u"second debug window"_s));
     }},
};

// The edition is a template parameter because the database fixture is chosen by it at compile
// time, while the window is googletest's run-time parameter. As the base depends on the parameter,
// its members are named through Base:: or this->.
template <bool Office>
class WindowReload : public test::AddressBookDatabase<Office>,
                     public ::testing::WithParamInterface<WindowCase>
{
protected:
    using Base = test::AddressBookDatabase<Office>;

    void SetUp() override
    {
        Base::SetUp();
        // These globals outlive a test, so TearDown sets them back to 0.
        StyleWarning = 48;
        StyleOkCancel = 305;
        CurrentActivity = u" "_s;
        // The address book as the program registers it for Find and the types.
        registerHomeAddressBook();
        // Looks the book up by name at each call instead of keeping a pointer, so after a reload
        // it yields the second window and never the unloaded one.
        setFindTarget(FindEdition::Office, [] {
            return dynamic_cast<FindTarget*>(Forms::find(u"AddressBookOE"_s));
        });
        // Added ahead of the households because Adams is filed under type 3 below; Young is given
        // no type.
        Base::addType(3, u"Friends"_s);
        // Each edition lists the households by its own columns.
        auto text = [](const char* value) { return Base::text(value); };
        Base::addRoof(1, {{u"RoofName"_s, text("Adams")}, {u"sortName"_s, text("Adams")},
                          {u"LastName"_s, text("Adams")}, {u"FirstName"_s, text("Ann")}},
                      {3});
        Base::addRoof(2, {{u"RoofName"_s, text("Young")}, {u"sortName"_s, text("Young")},
                          {u"LastName"_s, text("Young")}, {u"FirstName"_s, text("Carl")}});
        // An individual who is also an Adams, so a search for that name has something to match
        // among households and individuals.
        Base::addPerson(1, 10, {{u"FirstName"_s, text("Zoe")}, {u"LastName"_s, text("Adams")}});
    }

    void TearDown() override
    {
        Base::TearDown();
        // Empty functions take the registrations out again; left in place, they would reach into
        // the next test run in this process.
        setFindTarget(FindEdition::Home, {});
        setFindTarget(FindEdition::Office, {});
        setTypesHost(false, {});
        setTypesHost(true, {});
        DialNumber.clear();
        StyleWarning = 0;
        StyleOkCancel = 0;
    }

    void makeUnloadAndMakeAgain()
    {
        const WindowCase& window = this->GetParam();

        // A QPointer turns null when its form is deleted. The later comparison with the second
        // window therefore holds even if the new form is given the old one's address.
        QPointer<Form> first = window.create();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->isFormLoaded());
        first->show();
        // Lets the show take effect, so that the unload meets a window with its events handled and
        // its timers possibly running.
        DoEvents();
        // Unloading is not deleting: the object can still be asked about its state and timers,
        // while the forms registry no longer finds it.
        ASSERT_TRUE(Forms::unload(first, UnloadMode::Code));
        EXPECT_FALSE(first->isFormLoaded());
        EXPECT_EQ(Forms::find(first->name()), nullptr);
        // Its timers stopped with the unload. Code still running on it may
        // start one again: it never fires.
        QObject context;
        // Counts timeouts of the first window's timers. The connections belong to context and end
        // with this function, so no later timeout can write to the counter.
        int fired = 0;
        // The search goes down through all descendants, so timers owned by child controls are
        // checked too; the message names the timer's parent.
        for (QTimer* timer : first->findChildren<QTimer*>()) {
            EXPECT_FALSE(timer->isActive()) << qPrintable(timer->parent()->objectName());
            QObject::connect(timer, &QTimer::timeout, &context, [&fired] { ++fired; });
        }
        // A late resize starts an address book's resize timer again.
        if (auto* book = dynamic_cast<AddressBook*>(first.data()))
            book->Form_Resize();
        else if (auto* bookOE = dynamic_cast<AddressBookOE*>(first.data()))
            bookOE->Form_Resize();

        // The second one loads while the first one's timers would be due.
        waitPastTimers();
        // No events have run since the unload, only a sleep, so a timer restarted on the first
        // window is already overdue while this one is made.
        QPointer<Form> second = window.create();
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(second->isFormLoaded());
        EXPECT_NE(second, first);
        second->show();
        DoEvents();
        // The events before this sleep handle the show and may start timers; the sleep makes those
        // due, and the events after it deliver them. With a single round they could still be
        // pending when the window is checked.
        waitPastTimers();
        DoEvents();
        EXPECT_EQ(fired, 0);
        // The events just run could have deleted the window, which would leave the pointer null;
        // the test must stop here before using it.
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->isFormLoaded());
        EXPECT_EQ(Forms::find(second->name()), second);
        window.works(second);
    }
};

using HomeWindowReload = WindowReload<false>;
using OfficeWindowReload = WindowReload<true>;

// Both suites share one body in the fixture; googletest needs a separate class for each edition,
// hence the two aliases.
TEST_P(HomeWindowReload, SecondWindowWorksAndTheFirstOnesTimersAreDead)
{
    makeUnloadAndMakeAgain();
}

TEST_P(OfficeWindowReload, SecondWindowWorksAndTheFirstOnesTimersAreDead)
{
    makeUnloadAndMakeAgain();
}

// The windows of one edition.
std::vector<WindowCase> windowsOf(Editions edition)
{
    // Keeps the table's order. The 11 rows marked Both join 2 for Home and 3 for Office, giving 13
    // and 14 tests.
    std::vector<WindowCase> windows;
    for (const WindowCase& window : kWindows)
        if (window.editions == edition || window.editions == Editions::Both)
            windows.push_back(window);
    return windows;
}

std::string caseName(const ::testing::TestParamInfo<WindowCase>& info)
{
    return info.param.name;
}

// A test is then called, for example,
// Windows/HomeWindowReload.SecondWindowWorksAndTheFirstOnesTimersAreDead/frmDial.
INSTANTIATE_TEST_SUITE_P(Windows, HomeWindowReload, ::testing::ValuesIn(windowsOf(Editions::Home)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Windows, OfficeWindowReload,
                         ::testing::ValuesIn(windowsOf(Editions::Office)), caseName);

// The main window with the real address book of its edition: Home unloads
// the book and loads it afresh, and the whole program ends and starts again.
class MainWindowReload : public test::ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBookRoom();   // as the program registers them
    }

    void TearDown() override
    {
        // The program ends while its address books are still registered; only then are the
        // registrations emptied and the base fixture taken down.
        shutDown();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        ShellTest::TearDown();
    }

    QString bookName() const { return GetParam() ? u"AddressBookOE"_s : u"AddressBook"_s; }

    // The loaded address book, shown and listing the households.
    void expectWorkingBook()
    {
        // Found afresh at each call, since going Home or restarting replaces the book with another
        // object.
        Form* book = Forms::find(bookName());
        ASSERT_NE(book, nullptr);
        EXPECT_TRUE(book->isVisible());
        auto* list = book->findChild<QListView*>(u"lstAddressBook"_s);
        ASSERT_NE(list, nullptr);
        EXPECT_GT(list->model()->rowCount(), 0);
    }

};

TEST_P(MainWindowReload, HomeAndARestartMakeWorkingWindowsWhileTheOldTimersAreDue)
{
    useEdition(GetParam());
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    expectWorkingBook();

    // The user resizes the book, then goes Home while its resize pass is due.
    QPointer<Form> first = Forms::find(bookName());
    ASSERT_TRUE(first);
    // The book's parent is its frame in the main window, so the resize goes there, as a user's
    // would: 40 pixels narrower and 30 lower.
    first->parentWidget()->resize(first->parentWidget()->size() + QSize(-40, -30));
    // Sleeps without running events, so the resize pass is overdue but not yet delivered when Home
    // unloads the book.
    waitPastTimers();
    main->PNOToolbar_ButtonClick(u"Home"_s);
    DoEvents();
    waitPastTimers();
    DoEvents();
    EXPECT_NE(Forms::find(bookName()), first.data());
    expectWorkingBook();

    // The program ends and starts again in the same process.
    Forms::find(bookName())->parentWidget()->resize(QSize(300, 200));
    ASSERT_TRUE(shutDown());
    // A new process would begin with these flags clear; in this one the end just made leaves its
    // state behind, so they are reset before the next start.
    setProgramEnding(false);
    ShuttingDown = false;
    waitPastTimers();
    // Started before any events run, so whatever timers the ended run left are due while the new
    // windows are being made.
    main = start();
    ASSERT_TRUE(main->isFormLoaded());
    DoEvents();
    waitPastTimers();
    DoEvents();
    expectWorkingBook();
}

INSTANTIATE_TEST_SUITE_P(Editions, MainWindowReload, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel
