// Field behaviour of the Home address book, driven through the field tables
// on a loaded window: double-click per box and mode, the typing hints,
// type-ahead, the number to dial, the notes boxes' Enter key and the mail
// links.

#include "tests/support/addressbookfixture.h"

#include "addressbook/common/dialnumber.h"
#include "addressbook/fields/fieldactions.h"
#include "addressbook/fields/fieldtable.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/home/hometypepicker.h"
#include "foundation/options/options.h"
#include "platform/desktop/desktop.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Three households and one person are stored before a window loads, with values picked for the
// blanks, quotes and brackets that the tests need. Tests queue their prompt answers in advance,
// and TearDown checks that none is left.
class HomeFields : public test::HomeDatabase
{
protected:
    void SetUp() override
    {
        test::HomeDatabase::SetUp();
        // The picker, the warning and the opener are set for the whole program and not for one
        // window, so they are put into a known state before each test.
        installHomeTypePicker(nullptr);
        AddressBook::setListByWarning({});
        // The opener holds a pointer to this fixture. TearDown must replace it before the fixture
        // is destroyed, or a later mail click would write into a list that no longer exists.
        setUrlOpener([this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
        // The phone has outer blanks and the cell number is nothing but blanks, so the dialling
        // test can tell a text passed as it stands from a trimmed one.
        addRoof(1, {{u"RoofName"_s, text("Anne Brown")}, {u"sortName"_s, text("Brown")},
                    {u"City"_s, text("Boston")}, {u"Phone"_s, text(" 555-1000 ")},
                    {u"Cell"_s, text("   ")}, {u"Fax"_s, text("555-3000")},
                    {u"Email"_s, text("anne@example.com")}},
                {0});
        // Bodega Bay shares its first two letters with Boston and sorts before it, so a third
        // letter is needed to reach Boston by typing.
        addRoof(2, {{u"RoofName"_s, text("Bo Diaz")}, {u"sortName"_s, text("Diaz")},
                    {u"City"_s, text("Bodega Bay")}, {u"State"_s, text("CA")}},
                {0});
        // The apostrophe and the bracket have a meaning of their own in query text and in
        // patterns; type-ahead has to take them as plain characters.
        addRoof(3, {{u"RoofName"_s, text("Cy O'Neil")}, {u"sortName"_s, text("O'Neil")},
                    {u"City"_s, text("O'Fallon")}, {u"Country"_s, text("[North] Isles")}},
                {0});
        // The person's mail address differs from the household's, so the mail test can tell which
        // box opened it.
        addPerson(1, 10, {{u"FirstName"_s, text("Anne")}, {u"LastName"_s, text("Brown")},
                          {u"WorkPhone"_s, text(" 555-7000")}, {u"Email"_s, text("ab@example.com")}});
    }
    void TearDown() override
    {
        test::HomeDatabase::TearDown();
        setUrlOpener({});
        installHomeTypePicker(nullptr);
        DialNumber.clear();
        // An answer still queued means that a prompt the test expected was never asked.
        EXPECT_EQ(scriptedPrompts().pending(), 0);
    }

    // Gives an active window with the first listed household, Anne Brown, as the current one. The
    // tests rely on her values being in the boxes, and the events are run so that work queued by
    // the selection is done before they look.
    AddressBook* load()
    {
        auto* book = Forms::create<AddressBook>();
        DoEvents();
        QApplication::setActiveWindow(book);
        book->lstAddressBook->setCurrentIndex(book->listing->index(0));
        DoEvents();
        return book;
    }

    static void doubleClick(QWidget* box)
    {
        // A plain text edit is a scroll area that gets its mouse events through its viewport, so a
        // notes box is clicked there and a line edit directly.
        auto* notes = qobject_cast<QPlainTextEdit*>(box);
        QTest::mouseDClick(notes ? notes->viewport() : box, Qt::LeftButton);
    }

    // Sends one key press as the keyboard would, with its typed text.
    static void typeKey(QWidget* box, int key, const QString& text,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The event goes straight to the box, whether or not it has the focus. Key and text are
        // given apart, so a test can send the letter C with the control character that Ctrl+C
        // types.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(box, &release);
    }

    // Counts the hints among all prompts asked so far. The number never falls back during a test,
    // so callers compare it with a count taken before the key.
    int hints() const
    {
        int n = 0;
        for (const auto& asked : scriptedPrompts().asked)
            n += asked.title == TypingHintTitle ? 1 : 0;
        return n;
    }

    QStringList opened;
};

TEST_F(HomeFields, DoubleClickStartsTheChangeAndLeavesTheFocusPerTheTable)
{
    QStringList skipped;
    // The table itself drives the test, so a double-click rule added to it is covered here without
    // a new case. Each rule gets its own window, because the double-click before it has unlocked a
    // frame.
    for (const FieldRule& rule : homeFields()) {
        if (rule.event != FieldEvent::DoubleClick)
            continue;
        SCOPED_TRACE(rule.box.toStdString());
        AddressBook* book = load();
        QWidget* box = book->control(rule.box);
        ASSERT_NE(box, nullptr);
        // Each frame has one box whose lock stands for the whole: txtName for the household,
        // txtFirstName for the individual.
        const bool household = rule.action == FieldAction::ChangeHousehold;
        if (!box->isVisible()) {
            // A hidden box cannot be double-clicked. It is noted here, and the check for an empty
            // list at the end makes the test fail with its name.
            skipped.append(rule.box);
            continue;
        }
        doubleClick(box);
        DoEvents();
        EXPECT_FALSE(AddressBook::isLocked(book->control(household ? u"txtName"_s
                                                                    : u"txtFirstName"_s)));
        // A rule marked NoFocusStep leaves the focus on txtName, where starting the change puts
        // it; under the other rules it ends on the box that was double-clicked.
        QWidget* expected = rule.argument == NoFocusStep ? book->control(u"txtName"_s) : box;
        EXPECT_EQ(QApplication::focusWidget(), expected);

        // During the edit a double-click only moves the focus.
        const QString title = book->windowTitle();
        // The second box lies in the frame that was just unlocked. Its typed text and the window's
        // title must outlast the double-click, which shows that the change was not started a
        // second time.
        QWidget* other = book->control(household ? u"txtAddress2"_s : u"txtLastName"_s);
        static_cast<QLineEdit*>(other)->setText(u"typed"_s);
        doubleClick(other);
        EXPECT_EQ(QApplication::focusWidget(), other);
        EXPECT_EQ(book->windowTitle(), title);
        EXPECT_EQ(static_cast<QLineEdit*>(other)->text(), u"typed"_s);
        Forms::unload(book);
        Forms::clear();
    }
    EXPECT_EQ(skipped, QStringList());
}

TEST_F(HomeFields, TypedCharactersGiveTheHintOfTheLockedFrame)
{
    AddressBook* book = load();
    // The hint depends on the typed text and not on the key. Blank and tilde, the first and last
    // printable ASCII characters, give it; control characters, the delete character, an accented
    // letter and a key without text do not.
    const struct {
        int key;
        QString text;
        bool hint;
    } keys[] = {
        {Qt::Key_A, u"a"_s, true},           {Qt::Key_5, u"5"_s, true},
        {Qt::Key_Space, u" "_s, true},       {Qt::Key_AsciiTilde, u"~"_s, true},
        {Qt::Key_Exclam, u"!"_s, true},      {Qt::Key_Backspace, u"\b"_s, false},
        {Qt::Key_Return, u"\r"_s, false},    {Qt::Key_Escape, u"\x1b"_s, false},
        {Qt::Key_C, u"\x03"_s, false},       {Qt::Key_Left, QString(), false},
        {Qt::Key_Eacute, u"\u00e9"_s, false}, {Qt::Key_Delete, u"\x7f"_s, false},
    };
    // Every box of both frames, in browse mode.
    for (const FieldRule& rule : homeFields()) {
        if (rule.action != FieldAction::TypingHint)
            continue;
        SCOPED_TRACE(rule.box.toStdString());
        EXPECT_EQ(rule.event, FieldEvent::KeyPress);
        for (const auto& k : keys) {
            SCOPED_TRACE(k.text.toStdString());
            const int before = hints();
            // An answer is queued only where a hint is due, so a hint that fails to come leaves
            // its answer behind for TearDown to find.
            if (k.hint)
                scriptedPrompts().answer(vbOK);
            typeKey(book->control(rule.box), k.key, k.text);
            EXPECT_EQ(hints() - before, k.hint ? 1 : 0);
        }
    }
    // The prompts follow the order of the table, so the first comes from a household box and the
    // last from an individual one, each with the text of its own frame.
    const auto& first = scriptedPrompts().asked.first();
    EXPECT_EQ(first.text, typingHintText(u"NoChangeRoof"_s));
    EXPECT_TRUE(first.text.startsWith(u"Click the Change button in the lower left"_s));
    EXPECT_EQ(first.style, vbOKOnly);
    EXPECT_EQ(scriptedPrompts().asked.last().text, typingHintText(u"NoChangeInd"_s));

    // The household boxes test txtName, the individual boxes txtFirstName.
    book->ModifyControls(AddressDetailsFrame, false, false);
    book->ModifyControls(IndividualsFrame, true, false);
    const int before = hints();
    typeKey(book->control(u"txtAnniversary"_s), Qt::Key_A, u"a"_s);
    EXPECT_EQ(hints(), before);
    scriptedPrompts().answer(vbOK);
    typeKey(book->control(u"txtBirthDate"_s), Qt::Key_A, u"a"_s);
    EXPECT_EQ(hints(), before + 1);
    book->ModifyControls(IndividualsFrame, false, false);
    typeKey(book->control(u"txtBirthDate"_s), Qt::Key_A, u"a"_s);
    typeKey(book->control(u"txtCity"_s), Qt::Key_A, u"a"_s);
    EXPECT_EQ(hints(), before + 1);
}

TEST_F(HomeFields, TypeAheadCompletesFromStoredValuesWhileEditing)
{
    AddressBook* book = load();
    auto* city = static_cast<QLineEdit*>(book->control(u"txtCity"_s));
    auto* country = static_cast<QLineEdit*>(book->control(u"txtCountry"_s));
    auto* sortName = static_cast<QLineEdit*>(book->control(u"txtSortName"_s));

    // Locked: nothing changes, whatever option 150 says.
    SetNOption(150, 1);
    scriptedPrompts().answer(vbOK);
    QTest::keyClick(city, Qt::Key_B);
    EXPECT_EQ(city->text(), u"Boston"_s);

    static_cast<QPushButton*>(book->control(u"cmdChange"_s))->click();
    ASSERT_FALSE(AddressBook::isLocked(city));
    // Typed letters keep their case and the rest comes from the stored value, selected so that the
    // next key replaces it. For "bos", the first two keys give "bodega Bay" with "dega Bay"
    // selected; the s replaces that, and Boston now matches, giving "boston" with "ton" selected.
    // For "[%", a percent sign read as a wildcard would have found "[North] Isles". Of the
    // option's values tried here, 1 alone completes.
    const struct {
        int option;
        QLineEdit* box;
        QString keys;
        QString text;
        QString selected;
    } cases[] = {
        {1, city, u"b"_s, u"bodega Bay"_s, u"odega Bay"_s},
        {1, city, u"bo"_s, u"bodega Bay"_s, u"dega Bay"_s},
        {1, city, u"bos"_s, u"boston"_s, u"ton"_s},
        {1, city, u"bx"_s, u"bx"_s, QString()},
        {1, city, u"o'f"_s, u"o'fallon"_s, u"allon"_s},
        {1, country, u"[n"_s, u"[north] Isles"_s, u"orth] Isles"_s},
        {1, country, u"[%"_s, u"[%"_s, QString()},
        {1, sortName, u"o'"_s, u"o'"_s, QString()},   // an apostrophe key does not complete
        {1, sortName, u"o'n"_s, u"o'neil"_s, u"eil"_s},
        {0, city, u"bo"_s, u"bo"_s, QString()},
        {2, city, u"bo"_s, u"bo"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.box->objectName() + u' ' + c.keys).toStdString());
        SetNOption(150, c.option);
        // Emptying the box drops the text and selection of the case before, which the first key
        // would otherwise add to or replace.
        c.box->clear();
        QTest::keyClicks(c.box, c.keys);
        EXPECT_EQ(c.box->text(), c.text);
        EXPECT_EQ(c.box->selectedText(), c.selected);
    }
    // A missing option row turns it off.
    OptionsDatabase.execute(u"delete from NumberOptions where OptionNumber = 150"_s);
    city->clear();
    QTest::keyClicks(city, u"bo"_s);
    EXPECT_EQ(city->text(), u"bo"_s);
}

TEST_F(HomeFields, PhoneBoxesOfferTheirTextUntrimmedToTheDialler)
{
    AddressBook* book = load();
    const struct {
        QString box;
        QString number;
    } cases[] = {
        {u"txtPhone"_s, u" 555-1000 "_s},
        {u"TxtCell"_s, u"   "_s},
        {u"txtFax"_s, u"555-3000"_s},
        {u"txtWorkPhone"_s, u" 555-7000"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        // A marker that no box holds, so a box that failed to offer its text would be noticed.
        DialNumber = u"unchanged"_s;
        // The number is offered when the box gains the focus, so the focus is first moved
        // elsewhere to make the next call a real entry.
        book->lstAddressBook->setFocus();
        book->control(c.box)->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(DialNumber, c.number);
    }
    // During the change too; other boxes leave it alone.
    static_cast<QPushButton*>(book->control(u"cmdChange"_s))->click();
    // An empty box replaces the work number left from the last case, so an old number does not
    // stay on offer.
    book->setTextOf(u"txtFax"_s, QString());
    book->control(u"txtFax"_s)->setFocus();
    EXPECT_EQ(DialNumber, QString());
    // The city box holds Boston, which would turn up in the number if entering that box offered
    // its text too.
    book->control(u"txtCity"_s)->setFocus();
    EXPECT_EQ(DialNumber, QString());
}

TEST_F(HomeFields, NotesBoxesTakeTheEnterKeyFromTheirOkButton)
{
    AddressBook* book = load();
    auto* ok = static_cast<QPushButton*>(book->control(u"cmdOK"_s));
    static_cast<QPushButton*>(book->control(u"cmdChange"_s))->click();
    ASSERT_EQ(book->defaultButton(), ok);
    auto* notes = static_cast<QPlainTextEdit*>(book->control(u"txtNotes"_s));
    notes->setFocus();
    // While cmdOK is the default button, Enter would press it and end the edit. Entering the notes
    // takes that role away, so the key reaches the box as a line break; leaving them gives it
    // back.
    EXPECT_FALSE(ok->isDefault());
    EXPECT_EQ(book->defaultButton(), nullptr);
    QTest::keyClick(notes, Qt::Key_A);
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClick(notes, Qt::Key_B);
    EXPECT_EQ(notes->toPlainText(), u"a\nb"_s);
    EXPECT_FALSE(AddressBook::isLocked(book->control(u"txtName"_s)));   // not accepted
    book->control(u"txtCity"_s)->setFocus();
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(book->defaultButton(), ok);

    // The individuals' notes switch cmdIndOK, also in browse mode.
    static_cast<QPushButton*>(book->control(u"cmdCancel"_s))->click();
    book->control(u"txtIndNotes"_s)->setFocus();
    // The move out of the notes is what sets the button, so the default is looked at after the
    // focus has reached the next box.
    book->control(u"txtFirstName"_s)->setFocus();
    EXPECT_EQ(book->defaultButton(), book->control(u"cmdIndOK"_s));
}

TEST_F(HomeFields, MailBoxesOpenTheirAddressOnlyWhileLocked)
{
    AddressBook* book = load();
    QTest::mouseClick(book->control(u"txtNameEmail"_s), Qt::LeftButton);
    QTest::mouseClick(book->control(u"txtEmail"_s), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({u"mailto:anne@example.com"_s, u"mailto:ab@example.com"_s}));

    // A double-click: its first click opens, the double-click changes.
    opened.clear();
    QWidget* email = book->control(u"txtNameEmail"_s);
    // These are the steps of a real double-click: a full click, the double-click event, then its
    // release. The first click finds the box locked and opens the address; by the last release the
    // change has begun and the box is unlocked, so the count stays at one.
    QTest::mouseClick(email, Qt::LeftButton);
    QTest::mouseDClick(email, Qt::LeftButton);
    QTest::mouseRelease(email, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(AddressBook::isLocked(book->control(u"txtName"_s)));
    EXPECT_EQ(QApplication::focusWidget(), email);

    // Unlocked, or empty: nothing opens.
    QTest::mouseClick(email, Qt::LeftButton);
    // Cancelling locks the boxes again, so in the next click it is the empty text, and no longer
    // the lock, that keeps an address from opening.
    static_cast<QPushButton*>(book->control(u"cmdCancel"_s))->click();
    book->setTextOf(u"txtNameEmail"_s, QString());
    QTest::mouseClick(email, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
    // No prompt was asked on the way, so cancelling a change in which nothing was typed goes
    // through without a question.
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

} // namespace
} // namespace pendrel
