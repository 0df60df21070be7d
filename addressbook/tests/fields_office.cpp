// Field behaviour of the Office address book, driven through the field
// tables on a loaded window whose record commands are stand-ins: they open
// all three pages when a change starts and do nothing during an edit.

#include "tests/support/addressbookfixture.h"

#include "addressbook/common/dialnumber.h"
#include "addressbook/fields/fieldactions.h"
#include "addressbook/fields/fieldbehaviour.h"
#include "addressbook/fields/fieldtable.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officedisplay.h"
#include "addressbook/office/officeseams.h"
#include "foundation/options/options.h"
#include "platform/desktop/desktop.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Records the Change commands; a change opens the pages only while browsing.
struct StandInCommands : OfficeCommands
{
    // Borrowed from the fixture; TearDown takes the commands out before the fixture and its list
    // are destroyed.
    QStringList* calls;
    explicit StandInCommands(QStringList* log) : calls(log) {}
    void change(AddressBookOE& book, int index) override
    {
        calls->append(u"change %1"_s.arg(index));
        open(book);
    }
    void individualChange(AddressBookOE& book) override
    {
        calls->append(u"indchange"_s);
        open(book);
    }
    static void open(AddressBookOE& book)
    {
        // A locked txtName means browsing. Once the first change has unlocked it, a further
        // command is still logged but returns here, leaving the boxes and whatever was typed in
        // them alone.
        if (!AddressBookOE::isLocked(book.control(u"txtName"_s)))
            return;
        for (const QString& page : {GeneralPage, DetailsPage, IndividualsPage})
            book.ModifyControls(page, false, false);
    }
};

// Two households and one individual whose columns hold the awkward values the tests need; commands
// and opened addresses end up in lists.
class OfficeFields : public test::OfficeDatabase
{
protected:
    void SetUp() override
    {
        test::OfficeDatabase::SetUp();
        installOfficeCommands(std::make_unique<StandInCommands>(&calls));
        installTickedTypes(nullptr);
        // The opener only notes the address and reports success, so no browser starts during a
        // test. It captures the fixture and must therefore be removed in TearDown.
        setUrlOpener([this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
        // Cell keeps its outer spaces and Fax holds nothing but spaces for the phone test; Website
        // has no scheme, and no second e-mail is stored so that its box stays empty.
        addRoof(1, {{u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Smith")},
                    {u"City"_s, text("Boston")}, {u"Country"_s, text("Canada")},
                    {u"Cell"_s, text(" 555-0001 ")}, {u"Office"_s, text("555-0002")},
                    {u"Fax"_s, text("   ")}, {u"Email"_s, text("ann@example.com")},
                    {u"Website"_s, text("www.example.com")}});
        // Smithers begins with the whole of Smith, which lets the type-ahead test get from one to
        // the other by typing one letter more.
        addRoof(2, {{u"FirstName"_s, text("Bo")}, {u"LastName"_s, text("Smithers")},
                    {u"City"_s, text("Bodega Bay")}});
        addPerson(1, 10, {{u"FirstName"_s, text("Cy")}, {u"LastName"_s, text("Smith")},
                          {u"Cell"_s, text("555-0010")}, {u"Email"_s, text("cy@example.com")},
                          {u"Website"_s, text("https://cy.example.com/page")}});
    }
    void TearDown() override
    {
        test::OfficeDatabase::TearDown();
        installOfficeCommands(nullptr);
        setUrlOpener({});
        // DialNumber is global and would otherwise carry its value into the next test.
        DialNumber.clear();
        // An answer still waiting means that a prompt a test expected never appeared, so the
        // missing prompt fails the test here even if no count was checked.
        EXPECT_EQ(scriptedPrompts().pending(), 0);
    }

    // The window comes back in browse mode with the first household and, if it has one, its first
    // individual selected. A test that loads repeatedly has to unload it through Forms.
    AddressBookOE* load()
    {
        auto* book = Forms::create<AddressBookOE>();
        installOfficeFieldBehaviour(*book);
        DoEvents();
        // Qt gives the keyboard focus only within the active window, so without this the focus
        // checks and the focus-in behaviour would not work.
        QApplication::setActiveWindow(book);
        book->SelectListing(0);
        if (book->lstPersons->count() > 0)
            book->lstPersons->setCurrentRow(0);
        DoEvents();
        return book;
    }

    // Brings the page of a box to the front.
    static void showPageOf(AddressBookOE* book, const QString& box)
    {
        // Listed in tab order, since the position found in the loop is used as the tab index.
        const QStringList frames{u"frAddressDetails"_s, u"frDetails"_s, u"frIndividuals"_s};
        // A box on a hidden page can't take the focus. A box inside none of the frames leaves the
        // current page as it is.
        for (int i = 0; i < frames.size(); ++i)
            if (book->control(frames[i])->isAncestorOf(book->control(box)))
                book->tabMain->setCurrentIndex(i);
        DoEvents();
    }

    static void doubleClick(QWidget* box)
    {
        // A QPlainTextEdit receives its mouse events through the viewport; every other box gets
        // the click itself.
        auto* notes = qobject_cast<QPlainTextEdit*>(box);
        QTest::mouseDClick(notes ? notes->viewport() : box, Qt::LeftButton);
    }

    static void release(QWidget* box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Only the release is sent, straight to the box, so neither the focus nor a key press has
        // a part in the result.
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(box, &event);
    }

    int hints() const
    {
        // The count runs over every prompt recorded so far, which is why callers compare it before
        // and after a step.
        int n = 0;
        for (const auto& asked : scriptedPrompts().asked)
            n += asked.title == TypingHintTitle ? 1 : 0;
        return n;
    }

    QStringList calls;
    QStringList opened;
};

TEST_F(OfficeFields, DoubleClickRunsTheChangeAndHandsTheFocusOn)
{
    int tested = 0;
    // The cases come from the field table itself, so a rule added there is tried as well. Each
    // gets a fresh window because the first double click ends browsing.
    for (const FieldRule& rule : officeFields()) {
        if (rule.event != FieldEvent::DoubleClick)
            continue;
        SCOPED_TRACE(rule.box.toStdString());
        AddressBookOE* book = load();
        showPageOf(book, rule.box);
        QWidget* box = book->control(rule.box);
        ASSERT_TRUE(box && box->isVisible());
        calls.clear();
        doubleClick(box);
        DoEvents();
        const bool household = rule.action == FieldAction::ChangeHousehold;
        // Every household box passes index 0, on whichever page it stands.
        EXPECT_EQ(calls, QStringList({household ? u"change 0"_s : u"indchange"_s}));
        EXPECT_FALSE(AddressBookOE::isLocked(book->control(u"txtName"_s)));
        // A rule with an argument sends the focus to the box it names, one without keeps it on the
        // box clicked. Where a widget has a focus proxy, Qt reports the proxy as the focus widget.
        QWidget* focus = rule.argument.isEmpty() ? box : book->control(rule.argument);
        EXPECT_EQ(QApplication::focusWidget(), focus->focusProxy() ? focus->focusProxy() : focus);

        // During the edit the command changes nothing and the box takes the focus.
        auto* other = static_cast<QLineEdit*>(
            book->control(household ? u"txtCity"_s : u"txtIndLastName"_s));
        showPageOf(book, other->objectName());
        // The text would be lost if the second change refilled the box, so finding it unchanged
        // shows that the edit was left running.
        other->setText(u"typed"_s);
        doubleClick(other);
        EXPECT_EQ(QApplication::focusWidget(), other);
        EXPECT_EQ(other->text(), u"typed"_s);
        Forms::unload(book);
        Forms::clear();
        ++tested;
    }
    // The sum is 53. Without this check a table that lost its double-click rules would pass, as
    // the loop would then test nothing.
    EXPECT_EQ(tested, 23 + 9 + 23 - 2);   // every box but the two title combos
}

TEST_F(OfficeFields, DoubleClickOnTheTitleOverlayKeepsTheFocusWhenNoChangeStarts)
{
    installOfficeCommands(std::make_unique<OfficeCommands>());   // the change is refused
    AddressBookOE* book = load();
    showPageOf(book, u"txtIndTitle"_s);
    QWidget* overlay = book->control(u"txtIndTitle"_s);
    doubleClick(overlay);
    EXPECT_EQ(QApplication::focusWidget(), overlay);
}

TEST_F(OfficeFields, ReleasedKeysGiveTheHintWhileTheHouseholdNameIsLocked)
{
    // What counts is the key, not whether it writes a character: Left, Delete and F1 ask, while a
    // comma or an apostrophe does not. Holding Ctrl does not prevent the hint, as Ctrl+C shows.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool hint;
    } keys[] = {
        {Qt::Key_A, Qt::NoModifier, true},        {Qt::Key_C, Qt::ControlModifier, true},
        {Qt::Key_7, Qt::NoModifier, true},        {Qt::Key_3, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},    {Qt::Key_Left, Qt::NoModifier, true},
        {Qt::Key_Home, Qt::NoModifier, true},     {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_F1, Qt::NoModifier, true},       {Qt::Key_F12, Qt::NoModifier, true},
        {Qt::Key_Exclam, Qt::ShiftModifier, true},
        {Qt::Key_Backspace, Qt::NoModifier, false}, {Qt::Key_Tab, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},  {Qt::Key_Escape, Qt::NoModifier, false},
        {Qt::Key_Shift, Qt::NoModifier, false},   {Qt::Key_Control, Qt::NoModifier, false},
        {Qt::Key_Alt, Qt::NoModifier, false},     {Qt::Key_Comma, Qt::NoModifier, false},
        {Qt::Key_Apostrophe, Qt::NoModifier, false}, {Qt::Key_BracketLeft, Qt::NoModifier, false},
    };
    AddressBookOE* book = load();
    installOfficeFieldBehaviour(*book);   // a second call adds nothing: one hint a key
    QStringList withHint;
    for (const FieldRule& rule : officeFields())
        if (rule.action == FieldAction::TypingHint) {
            EXPECT_EQ(rule.event, FieldEvent::KeyUp);
            withHint.append(rule.box);
        }
    QStringList boxes = withHint;
    boxes << u"txtCountry"_s << u"txtIndNotes"_s << u"txtTitle"_s << u"txtTypes"_s
          << u"txtIndTitle"_s;
    for (const QString& name : boxes) {
        SCOPED_TRACE(name.toStdString());
        for (const auto& k : keys) {
            SCOPED_TRACE(k.key);
            const bool expected = k.hint && withHint.contains(name);
            const int before = hints();
            if (expected)
                scriptedPrompts().answer(vbOK);
            release(book->control(name), k.key, k.modifiers);
            EXPECT_EQ(hints() - before, expected ? 1 : 0);
        }
    }
    EXPECT_EQ(scriptedPrompts().asked.first().text, typingHintText(u"NoChange"_s));
    EXPECT_TRUE(scriptedPrompts().asked.first().text.startsWith(
        u"Click the Change button below to change this information.\n\n"_s));

    // Only the lock of txtName counts.
    book->ModifyControls(GeneralPage, false, false);
    const int before = hints();
    release(book->control(u"txtIndCustom1"_s), Qt::Key_A);   // locked, yet no hint
    EXPECT_EQ(hints(), before);
    book->ModifyControls(GeneralPage, true, false);
    book->ModifyControls(IndividualsPage, false, false);
    scriptedPrompts().answer(vbOK);
    release(book->control(u"txtIndCustom1"_s), Qt::Key_A);   // unlocked, yet the hint
    EXPECT_EQ(hints(), before + 1);
}

TEST_F(OfficeFields, TypeAheadCompletesWhileEditingAndTheHintShowsWhileBrowsing)
{
    SetNOption(150, 1);
    AddressBookOE* book = load();
    auto* last = static_cast<QLineEdit*>(book->control(u"txtLast"_s));
    auto* country = static_cast<QLineEdit*>(book->control(u"txtCountry"_s));
    // Browsing: no completion; the hint on txtLast, none on txtCountry.
    scriptedPrompts().answer(vbOK);
    // keyClick sends a press and a release: the locked box ignores the letter and raises the hint
    // on the release. Only one answer is queued, which txtLast uses up.
    QTest::keyClick(last, Qt::Key_S);
    QTest::keyClick(country, Qt::Key_C);
    EXPECT_EQ(hints(), 1);
    EXPECT_EQ(last->text(), u"Smith"_s);

    book->cmdChange_Click(1);
    // The typed letters keep their case and the rest of a stored value is added and selected:
    // "bod" finds Bodega Bay and gives "bodega Bay" with "ega Bay" selected. "sm" stops at Smith,
    // "smithe" can only be Smithers, and "x" matches no state, so nothing is added.
    const struct {
        QString box;
        QString keys;
        QString text;
        QString selected;
    } cases[] = {
        {u"txtLast"_s, u"smithe"_s, u"smithers"_s, u"rs"_s},
        {u"txtLast"_s, u"sm"_s, u"smith"_s, u"ith"_s},
        {u"txtCity"_s, u"bod"_s, u"bodega Bay"_s, u"ega Bay"_s},
        {u"txtCountry"_s, u"ca"_s, u"canada"_s, u"nada"_s},
        {u"txtState"_s, u"x"_s, u"x"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        auto* box = static_cast<QLineEdit*>(book->control(c.box));
        box->clear();
        // keyClicks types letter by letter, and each letter replaces the selected completion left
        // by the one before.
        QTest::keyClicks(box, c.keys);
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(box->selectedText(), c.selected);
    }
    // Every key above was released as well, yet editing raised no further hint.
    EXPECT_EQ(hints(), 1);
}

TEST_F(OfficeFields, PhoneBoxesOfferTheirTextUntrimmed)
{
    AddressBookOE* book = load();
    QStringList phones;
    for (const FieldRule& rule : officeFields())
        if (rule.action == FieldAction::NumberToDial)
            phones.append(rule.box);
    EXPECT_EQ(phones.size(), 12);
    for (const QString& name : phones) {
        SCOPED_TRACE(name.toStdString());
        showPageOf(book, name);
        // A value no box holds, so a box that fails to hand over its text shows up even when its
        // own text is empty.
        DialNumber = u"unchanged"_s;
        book->control(name)->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(DialNumber, book->textOf(name));
    }
    showPageOf(book, u"txtCell"_s);
    book->control(u"txtCell"_s)->setFocus();
    EXPECT_EQ(DialNumber, u" 555-0001 "_s);
    book->control(u"txtFax"_s)->setFocus();
    EXPECT_EQ(DialNumber, u"   "_s);
    // An e-mail box has no dial rule, so the three blanks taken from txtFax stay.
    book->control(u"txtEmail1"_s)->setFocus();
    EXPECT_EQ(DialNumber, u"   "_s);
}

TEST_F(OfficeFields, NotesBoxesSwitchTheirPagesOkButton)
{
    AddressBookOE* book = load();
    auto button = [&](const QString& name) {
        return static_cast<QPushButton*>(book->control(name));
    };
    showPageOf(book, u"txtNotes"_s);
    ASSERT_TRUE(button(u"cmdAdd(0)"_s)->isDefault());
    book->control(u"txtNotes"_s)->setFocus();
    book->control(u"txtCustom1"_s)->setFocus();
    // Leaving makes the hidden OK the only default button, even in browse mode.
    EXPECT_TRUE(button(u"cmdOK(1)"_s)->isDefault());
    EXPECT_FALSE(button(u"cmdAdd(0)"_s)->isDefault());
    book->control(u"txtNotes"_s)->setFocus();
    EXPECT_FALSE(button(u"cmdOK(1)"_s)->isDefault());

    showPageOf(book, u"txtIndNotes"_s);
    book->control(u"txtIndNotes"_s)->setFocus();
    EXPECT_FALSE(button(u"cmdIndOK"_s)->isDefault());
    book->control(u"txtIndFirstName"_s)->setFocus();
    EXPECT_TRUE(button(u"cmdIndOK"_s)->isDefault());
    int defaults = 0;
    // The search covers all pages, so a default left behind on cmdOK(1) or cmdAdd(0) would be
    // counted as a second one.
    for (QPushButton* b : book->findChildren<QPushButton*>())
        defaults += b->isDefault() ? 1 : 0;
    EXPECT_EQ(defaults, 1);
}

TEST_F(OfficeFields, LinksOpenOnlyMailAndWebAddressesWhileLocked)
{
    AddressBookOE* book = load();
    auto click = [&](const QString& name) {
        showPageOf(book, name);
        QTest::mouseClick(book->control(name), Qt::LeftButton);
    };
    click(u"txtEmail1"_s);
    click(u"txtEmail2"_s);   // empty
    click(u"txtWebsite"_s);
    click(u"txtIndEmail1"_s);
    click(u"txtIndWebsite"_s);
    EXPECT_EQ(opened, QStringList({u"mailto:ann@example.com"_s, u"http://www.example.com"_s,
                                   u"mailto:cy@example.com"_s,
                                   u"https://cy.example.com/page"_s}));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    // Pointers: the hand on a locked link with text; none on blanks.
    EXPECT_EQ(book->control(u"txtEmail1"_s)->cursor().shape(), Qt::PointingHandCursor);
    book->setTextOf(u"txtEmail1"_s, u"   "_s);
    EXPECT_EQ(book->control(u"txtEmail1"_s)->cursor().shape(), Qt::ArrowCursor);

    // A website naming a file or program never reaches the desktop; Webpage
    // reports it, as it reports a blank address.
    opened.clear();
    for (const QString& stored : {u"file:///etc/passwd"_s, u"/usr/bin/xterm"_s,
                                  u"javascript:alert(1)"_s, u"   "_s}) {
        SCOPED_TRACE(stored.toStdString());
        book->setTextOf(u"txtWebsite"_s, stored);
        scriptedPrompts().answer(vbOK);
        click(u"txtWebsite"_s);
    }
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(scriptedPrompts().asked.size(), 4);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(u"Unable to link to"_s));
    EXPECT_TRUE(scriptedPrompts().asked[3].text.startsWith(u"An empty URL"_s));

    // Unlocked: a click only places the caret.
    book->setTextOf(u"txtWebsite"_s, u"www.example.com"_s);
    // Usable addresses are put back, so that a click that did open something would be noticed.
    book->setTextOf(u"txtEmail1"_s, u"ann@example.com"_s);
    book->cmdChange_Click(1);
    click(u"txtIndEmail1"_s);
    click(u"txtWebsite"_s);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OfficeFields, TitleCombosFeedTheirOverlays)
{
    AddressBookOE* book = load();
    // One combo is set through the form and the other by its edit text; the overlay has to follow
    // either way.
    book->setTextOf(u"cmbTitle"_s, u"Dr."_s);
    EXPECT_EQ(book->textOf(u"txtTitle"_s), u"Dr."_s);
    static_cast<QComboBox*>(book->control(u"cmbIndTitle"_s))->setEditText(u"Ms."_s);
    EXPECT_EQ(book->textOf(u"txtIndTitle"_s), u"Ms."_s);
}

TEST(FieldLinks, WebAddressesAreHttpOrNothing)
{
    const struct {
        QString text;
        std::optional<QString> address;
    } cases[] = {
        {u"www.example.com"_s, u"http://www.example.com"_s},
        {u" example.com/a?b=1 "_s, u"http://example.com/a?b=1"_s},
        {u"HTTPS://Example.com"_s, u"HTTPS://Example.com"_s},
        {u"example.com:8080/x"_s, u"http://example.com:8080/x"_s},
        {u"ftp://example.com"_s, std::nullopt},
        {u"file:///etc/passwd"_s, std::nullopt},
        {u"mailto:a@b.c"_s, std::nullopt},
        {u"/bin/sh"_s, std::nullopt},
        {u"~/script.sh"_s, std::nullopt},
        {u"..\\run.exe"_s, std::nullopt},
        {u"C:\\Windows\\calc.exe"_s, std::nullopt},
        {u"http://"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(webLinkAddress(c.text), c.address);
    }
}

} // namespace
} // namespace pendrel
