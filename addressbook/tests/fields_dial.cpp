// The AutoDial window driven offscreen with a recording dialler: the number
// offered on load, the keypad, Dial and its refusal, the dialler's dialogs
// and the keys Enter and Esc.

#include "addressbook/common/dialnumber.h"
#include "addressbook/fields/frmdial.h"
#include "platform/dialer/dialer.h"
#include "platform/forms/forms.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Records what the window asked of the dialler.
struct RecordingDialer : Dialer
{
    // Borrowed from the fixture, which owns the list; TearDown installs a null dialler while the
    // list still exists, so no call can reach a destroyed one.
    QStringList* calls;
    explicit RecordingDialer(QStringList* log) : calls(log) {}
    void dial(int32_t, const QString& number, const QString& comment) override
    {
        // The brackets make outer blanks visible, so a number passed on untrimmed gives a
        // different entry. Both texts go into a single arg call, which keeps a percent sign in the
        // number from being taken for a place marker.
        calls->append(u"dial [%1] [%2]"_s.arg(number, comment));
    }
    void dialUsing(QWidget*) override { calls->append(u"dial using"_s); }
    void properties(QWidget*) override { calls->append(u"properties"_s); }
};

class DialWindow : public ::testing::Test
{
protected:
    // The test framework builds a new fixture object for each test, so the recorder starts with an
    // empty list.
    void SetUp() override { installDialer(std::make_unique<RecordingDialer>(&calls)); }
    void TearDown() override
    {
        // An assertion that fails leaves its test early with the window still loaded. Such windows
        // go first, then the dialler they use, then the shared number, so that the next test
        // starts without them.
        for (Form* form : Forms::loaded())
            Forms::unload(form, UnloadMode::Code);
        installDialer(nullptr);
        DialNumber.clear();
    }

    // The number has to be set first, because the window picks it up as it opens and nothing later
    // hands it over. Making the window active matters for the tests that ask for the focus: a
    // widget has the keyboard focus only in the active window.
    frmDial* open(const QString& number)
    {
        DialNumber = number;
        auto* dial = Forms::create<frmDial>();
        dial->show();
        QApplication::setActiveWindow(dial);
        return dial;
    }

    // A failed assertion here returns from this helper alone, and the test goes on after it. The
    // click is made by call, which does not move the focus to the button, so any focus change a
    // test sees comes from the window itself.
    static void press(frmDial* dial, const QString& name)
    {
        auto* b = dial->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }

    QStringList calls;
};

TEST_F(DialWindow, LoadOffersTheNumberWithoutOuterBlanks)
{
    // Blanks inside a number stay and those around it go, so five blanks alone give an empty box,
    // as a null number does.
    const struct {
        QString offered;
        QString shown;
    } cases[] = {
        {u"  555-1234  "_s, u"555-1234"_s},
        {u"555 12 34"_s, u"555 12 34"_s},
        {u"     "_s, QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered.toStdString());
        frmDial* dial = open(c.offered);
        EXPECT_EQ(dial->txtPhoneNumber->text(), c.shown);
        EXPECT_EQ(dial->windowTitle(), u"AutoDial"_s);
        // The window never writes the number back.
        EXPECT_EQ(DialNumber, c.offered);
        // Unloading in each round means that the next number meets a newly loaded window and not
        // one that is already filled.
        Forms::unload(dial);
    }
}

TEST_F(DialWindow, KeypadAppendsUndoesAndClearsAtTheEnd)
{
    frmDial* dial = open(QString());
    QLineEdit* box = dial->txtPhoneNumber;
    press(dial, u"cmdNumber(12)"_s);   // Undo on an empty box
    EXPECT_EQ(box->text(), QString());
    press(dial, u"cmdNumber(5)"_s);
    // Index 10 types the hyphen, 11 a blank, 12 takes back the last character and 13 empties the
    // box. Here 5, 10 and 1 give "5-1", and Undo leaves "5-".
    press(dial, u"cmdNumber(10)"_s);
    press(dial, u"cmdNumber(1)"_s);
    EXPECT_EQ(box->text(), u"5-1"_s);
    press(dial, u"cmdNumber(12)"_s);
    EXPECT_EQ(box->text(), u"5-"_s);
    // Keys work on the end of the text, wherever the caret stands.
    box->setCursorPosition(0);
    // With the caret at 0, inserting at the caret would give "0 95-"; appending gives "5-0 9".
    press(dial, u"cmdNumber(0)"_s);
    press(dial, u"cmdNumber(11)"_s);
    press(dial, u"cmdNumber(9)"_s);
    EXPECT_EQ(box->text(), u"5-0 9"_s);
    press(dial, u"cmdNumber(13)"_s);
    EXPECT_EQ(box->text(), QString());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DialWindow, BlankNumberIsRefusedAndTheBoxTakesTheFocus)
{
    frmDial* dial = open(QString());
    // Two blanks make the box blank without being empty, which shows that the check looks past
    // blanks.
    press(dial, u"cmdNumber(11)"_s);
    press(dial, u"cmdNumber(11)"_s);
    // One of the two blanks is selected, so the last check can tell a kept selection from one made
    // anew when the focus returns.
    dial->txtPhoneNumber->setSelection(0, 1);
    // The answer is queued before the click because the prompt is asked and answered while the
    // click is still running.
    scriptedPrompts().answer(vbOK);
    press(dial, u"cmdDial"_s);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].text, u"Must enter phone number!"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"No Phone Number"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].style, vbOKOnly | vbExclamation);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dial->txtPhoneNumber->hasFocus());
    EXPECT_EQ(dial->txtPhoneNumber->selectedText(), u" "_s);
}

TEST_F(DialWindow, DialPassesTheTrimmedNumberAsTypedAndStaysOpen)
{
    frmDial* dial = open(u" 1-800 FLOWERS "_s);
    // The box is overwritten after loading, so the calls show that its present text is dialled and
    // not the number first offered. Letters and inner blanks pass unchanged.
    dial->txtPhoneNumber->setText(u"  555 12-34 x9  "_s);
    press(dial, u"cmdDial"_s);
    press(dial, u"cmdDial"_s);
    // The second text is the comment handed to the dialler, the same seven dots at each call.
    EXPECT_EQ(calls, QStringList({u"dial [555 12-34 x9] [.......]"_s,
                                  u"dial [555 12-34 x9] [.......]"_s}));
    EXPECT_TRUE(dial->isFormLoaded());
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    // Enter presses Dial as well.
    calls.clear();
    dial->txtPhoneNumber->setFocus();
    QTest::keyClick(dial->txtPhoneNumber, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList({u"dial [555 12-34 x9] [.......]"_s}));
}

TEST_F(DialWindow, PropertiesAndDialUsingOpenTheDiallersDialogs)
{
    frmDial* dial = open(u"555"_s);
    press(dial, u"cmdDialProperties"_s);
    press(dial, u"cmdDialUsing"_s);
    EXPECT_EQ(calls, QStringList({u"properties"_s, u"dial using"_s}));
}

TEST_F(DialWindow, EscAndCloseUnloadWithoutHelpOrDialling)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "Close");
        frmDial* dial = open(u"555"_s);
        auto* help = dial->findChild<QPushButton*>(u"cmdHelp"_s);
        // The spy keeps its own record of signals, so its count can still be read after the window
        // has gone. From the unload on, nothing may be read through the window's pointer.
        QSignalSpy helpPressed(help, &QPushButton::clicked);
        if (escape) {
            dial->txtPhoneNumber->setFocus();
            QTest::keyClick(dial->txtPhoneNumber, Qt::Key_Escape);
        } else {
            press(dial, u"cmdClose"_s);
        }
        EXPECT_EQ(helpPressed.count(), 0);
        EXPECT_EQ(Forms::find(u"frmDial"_s), nullptr);
        EXPECT_TRUE(calls.isEmpty());
    }
}

TEST_F(DialWindow, TabbingInSelectsTheNumberWithoutTrailingBlanks)
{
    frmDial* dial = open(QString());
    // Key "1" is the first control to hold the focus.
    EXPECT_EQ(dial->focusWidget(), dial->findChild<QPushButton*>(u"cmdNumber(1)"_s));
    QLineEdit* box = dial->txtPhoneNumber;
    box->setText(u"555 1234   "_s);
    // Clear stands just before the number box in the tab order, so one Tab enters the box by the
    // keyboard.
    dial->findChild<QPushButton*>(u"cmdNumber(13)"_s)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    // Of the eleven characters the first eight are selected; the three blanks at the end stay
    // outside.
    EXPECT_EQ(box->selectionStart(), 0);
    EXPECT_EQ(box->selectedText(), u"555 1234"_s);

    // Coming in another way leaves the selection alone.
    dial->findChild<QPushButton*>(u"cmdDial"_s)->setFocus();
    // Placing the caret also drops the selection left by the Tab, so a selection found afterwards
    // could come only from the new entry.
    box->setCursorPosition(2);
    box->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), 2);
}

TEST_F(DialWindow, AutoDialCommandShowsTheWindowModalUntilClosed)
{
    DialNumber = u" 555-0100 "_s;
    QString shown;
    bool modal = false;
    // The command does not return until the window closes, so the checks are queued beforehand and
    // run inside its event loop. They copy what they need, then close the window to let the
    // command return.
    QTimer::singleShot(0, [&] {
        auto* dial = static_cast<frmDial*>(Forms::find(u"frmDial"_s));
        ASSERT_NE(dial, nullptr);
        shown = dial->txtPhoneNumber->text();
        modal = dial->isShownModally();
        dial->findChild<QPushButton*>(u"cmdClose"_s)->click();
    });
    showAutoDial();
    EXPECT_EQ(shown, u"555-0100"_s);
    EXPECT_TRUE(modal);
    EXPECT_EQ(Forms::find(u"frmDial"_s), nullptr);
}

} // namespace
} // namespace pendrel
