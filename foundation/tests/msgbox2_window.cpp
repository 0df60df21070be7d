// frmMsgBox2 as the user meets it: the real window, offscreen, driven by keys
// and clicks while it waits modally.

#include "foundation/common/isloaded.h"
#include "foundation/help/helphook.h"
#include "foundation/msgbox/frmmsgbox2.h"
#include "platform/forms/forms.h"
#include "tests/support/scriptedprompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace pendrel;
using pendrel::test::scriptedPrompts;

namespace {

constexpr int HelpTopic = 1234;

class MsgBox2Window : public ::testing::Test
{
protected:
    void TearDown() override { setHelpTopicHandler(nullptr); }

    // Shows the box through showMsgBox2 and runs drive on it once it waits
    // modally. Checks that the box is gone once showMsgBox2 has returned.
    QString runBox(const QString& text, const QString& buttons, bool& showAgain,
                   const std::function<void(frmMsgBox2&)>& drive,
                   const QString& title = QStringLiteral("Pendwin"))
    {
        QObject context;  // cancels the timers below once the box has returned
        QPointer<frmMsgBox2> seen;
        int tries = 0;
        std::function<void()> attempt = [&] {
            auto* box = qobject_cast<frmMsgBox2*>(Forms::find(QStringLiteral("frmMsgBox2")));
            if (box == nullptr || !box->isVisible() || !box->isShownModally()) {
                if (++tries < 200)
                    QTimer::singleShot(10, &context, attempt);
                else
                    ADD_FAILURE() << "the box never came up";
                return;
            }
            seen = box;
            QTimer::singleShot(5000, &context, [box] {
                ADD_FAILURE() << "the box was left open";
                box->hide();
            });
            drive(*box);
        };
        QTimer::singleShot(0, &context, attempt);

        const QString result = showMsgBox2(text, buttons, title, HelpTopic, showAgain);

        EXPECT_FALSE(seen.isNull()) << "the box was not driven";
        EXPECT_EQ(Forms::find(QStringLiteral("frmMsgBox2")), nullptr);
        EXPECT_FALSE(IsLoaded(QStringLiteral("frmMsgBox2")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isNull()) << "the box was not destroyed";
        return result;
    }

    QString runBox(const QString& buttons, const std::function<void(frmMsgBox2&)>& drive)
    {
        bool showAgain = false;
        return runBox(QStringLiteral("Something happened."), buttons, showAgain, drive);
    }
};

// Presses a key where the user's keystroke lands: the box's focus widget.
void pressKey(frmMsgBox2& box, Qt::Key key)
{
    QWidget* target = box.focusWidget();
    QTest::keyClick(target != nullptr ? target : &box, key);
}

// The button that shows this caption.
QPushButton* buttonOf(frmMsgBox2& box, const QString& caption)
{
    for (QPushButton* button : box.cmdButton)
        if (button->isVisible() && button->text() == caption)
            return button;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

struct KeyCase
{
    const char16_t* buttons;
    Qt::Key key;
    const char16_t* expected;  // empty: the key leaves the box open
};

TEST_F(MsgBox2Window, EnterAndEscPressTheOkAndCancelEntriesAsSpelt)
{
    const KeyCase cases[] = {
        {u"OK", Qt::Key_Return, u"OK"},
        {u"Ok,Cancel", Qt::Key_Return, u"Ok"},
        {u"Ok,Cancel", Qt::Key_Enter, u"Ok"},
        {u"OK,Cancel", Qt::Key_Escape, u"Cancel"},
        {u"Yes,CANCEL", Qt::Key_Escape, u"CANCEL"},
        {u"cancel,Retry", Qt::Key_Escape, u"cancel"},
        // Without a Cancel, Esc presses Close, else the one button that
        // closes the box; it leaves a choice between answers to the user.
        {u"OK,Help", Qt::Key_Escape, u"OK"},
        {u"OK,Read FAQ", Qt::Key_Escape, u"OK"},
        // Without an OK, Enter presses the button with the focus: the first
        // as the box comes up.
        {u"Report,Close", Qt::Key_Return, u"Report"},
        {u"Report,Close", Qt::Key_Enter, u"Report"},
        {u"Report,Close", Qt::Key_Escape, u"Close"},
        {u"Copy,Abort,Retry,Ignore", Qt::Key_Escape, u""},
        {u"Yes,No", Qt::Key_Escape, u""},
        // Entries are used unchanged: " OK" and "Cancel " have no special meaning.
        {u"Yes, OK", Qt::Key_Return, u"Yes"},
        {u"No,Cancel ", Qt::Key_Escape, u""},
    };
    for (const KeyCase& c : cases) {
        const QString buttons = QString::fromUtf16(c.buttons);
        const QString expected = QString::fromUtf16(c.expected);
        const QStringList entries = buttons.split(u',');
        SCOPED_TRACE(buttons.toStdString() + " key " + std::to_string(c.key));

        const QString result = runBox(buttons, [&](frmMsgBox2& box) {
            int ok = -1;
            for (int i = 0; i < entries.size() && ok < 0; ++i)
                if (entries.at(i).toLower() == u"ok")
                    ok = i;
            // The OK entry, else the first button, has the focus as the box
            // comes up; the OK entry is the default, and without one no
            // other button than the one with the focus is drawn so.
            QPushButton* focused = box.cmdButton.at(std::max(ok, 0));
            EXPECT_EQ(box.focusWidget(), focused);
            for (int i = 0; i < entries.size(); ++i) {
                QPushButton* button = box.cmdButton.at(i);
                if (ok >= 0 || button != focused) {
                    EXPECT_EQ(button->isDefault(), i == ok) << entries.at(i).toStdString();
                }
            }
            pressKey(box, c.key);
            if (expected.isEmpty()) {
                // Nothing happened: close it with its last button.
                EXPECT_TRUE(box.isVisible());
                EXPECT_EQ(box.Tag, QString::number(HelpTopic));
                box.cmdButton.at(entries.size() - 1)->click();
            }
        });
        EXPECT_EQ(result, expected.isEmpty() ? entries.last() : expected);
    }
}

TEST_F(MsgBox2Window, EnterPressesOkWhileAnotherButtonHasFocus)
{
    const QString result = runBox(QStringLiteral("OK,Help"), [](frmMsgBox2& box) {
        box.cmdButton.at(1)->setFocus();
        pressKey(box, Qt::Key_Return);
    });
    EXPECT_EQ(result, QStringLiteral("OK"));
}

// In a box without an OK, Tab moves the focus, and with it what Enter
// presses.
TEST_F(MsgBox2Window, WithoutAnOkEnterPressesTheButtonTabbedTo)
{
    const QString result = runBox(QStringLiteral("Report,Close"), [](frmMsgBox2& box) {
        pressKey(box, Qt::Key_Tab);
        pressKey(box, Qt::Key_Return);
    });
    EXPECT_EQ(result, QStringLiteral("Close"));
}

TEST_F(MsgBox2Window, HelpOpensTheTopicWithoutOwnerAndLeavesTheBoxOpen)
{
    const struct
    {
        const char16_t* buttons;
        const char16_t* help;
        const char16_t* closing;
    } cases[] = {
        {u"OK,Help", u"Help", u"OK"},
        {u"OK,Read FAQ", u"Read FAQ", u"OK"},
        {u"HELP,Close", u"HELP", u"Close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.buttons).toStdString());
        QList<std::pair<int, QWidget*>> opened;
        setHelpTopicHandler([&](int topic, QWidget* owner) { opened.append({topic, owner}); });

        const QString result = runBox(QString::fromUtf16(c.buttons), [&](frmMsgBox2& box) {
            QPushButton* help = buttonOf(box, QString::fromUtf16(c.help));
            ASSERT_NE(help, nullptr);
            help->click();
            help->click();
            EXPECT_TRUE(box.isVisible());
            EXPECT_EQ(box.Tag, QString::number(HelpTopic));
            buttonOf(box, QString::fromUtf16(c.closing))->click();
        });

        EXPECT_EQ(result, QString::fromUtf16(c.closing));
        ASSERT_EQ(opened.size(), 2);
        EXPECT_EQ(opened.at(0).first, HelpTopic);
        EXPECT_EQ(opened.at(0).second, nullptr);
    }
}

TEST_F(MsgBox2Window, CopyPutsTheMessageOnTheClipboardAndLeavesTheBoxOpen)
{
    const QString report = QStringLiteral("Error 5 has been encountered in Setup\r\n\r\n"
                                          "Details of this error: \r\n\r\nError: 5");
    QGuiApplication::clipboard()->setText(QStringLiteral("something older"));
    scriptedPrompts().answer(vbOK);

    bool showAgain = false;
    const QString result = runBox(report, QStringLiteral("Copy,Abort,Retry,Ignore"), showAgain,
                                  [&](frmMsgBox2& box) {
                                      buttonOf(box, QStringLiteral("Copy"))->click();
                                      EXPECT_TRUE(box.isVisible());
                                      EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
                                      buttonOf(box, QStringLiteral("Retry"))->click();
                                  });

    EXPECT_EQ(result, QStringLiteral("Retry"));
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& asked = scriptedPrompts().asked.first();
    EXPECT_FALSE(asked.isMsgBox2);
    EXPECT_EQ(asked.text, QStringLiteral("Error was copied to your clipboard.  "
                                         "You may now paste it into an email"));
    EXPECT_EQ(asked.title, QStringLiteral("Copy to Clipboard Successful"));
    EXPECT_EQ(asked.style, int(vbOKOnly));
}

TEST_F(MsgBox2Window, DontShowAgainFlag)
{
    const struct
    {
        bool in;
        bool tick;
        bool out;
    } cases[] = {
        {false, false, true},
        {true, false, true},
        {true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("in " + std::to_string(c.in) + " tick " + std::to_string(c.tick));
        bool showAgain = c.in;
        const QString result = runBox(QStringLiteral("Hint text."), QStringLiteral("OK,Help"),
                                      showAgain, [&](frmMsgBox2& box) {
                                          EXPECT_EQ(box.chkDontShow->isVisible(), c.in);
                                          EXPECT_FALSE(box.chkDontShow->isChecked());
                                          if (c.tick)
                                              box.chkDontShow->click();
                                          buttonOf(box, QStringLiteral("OK"))->click();
                                      });
        EXPECT_EQ(result, QStringLiteral("OK"));
        EXPECT_EQ(showAgain, c.out);
    }
}

// Esc leaves a hint as if its box had not been ticked: it shows again.
TEST_F(MsgBox2Window, EscTakesNoTickInTheDontShowAgainBox)
{
    bool showAgain = true;
    const QString result = runBox(QStringLiteral("Hint text."), QStringLiteral("OK,Read FAQ"),
                                  showAgain, [](frmMsgBox2& box) {
                                      box.chkDontShow->click();
                                      pressKey(box, Qt::Key_Escape);
                                  });
    EXPECT_EQ(result, QStringLiteral("OK"));
    EXPECT_TRUE(showAgain);
}

TEST_F(MsgBox2Window, DisablesTheMainWindowAndCentresOverIt)
{
    auto* main = Forms::create<Form>(QStringLiteral("frmMDI"));
    main->setGeometry(100, 80, 800, 600);
    main->show();
    const QPoint mainCentre = main->frameGeometry().center();

    bool showAgain = false;
    const QString result = runBox(QStringLiteral("Print what?"), QStringLiteral("Report,Close"),
                                  showAgain,
                                  [&](frmMsgBox2& box) {
                                      EXPECT_FALSE(main->isEnabled());
                                      EXPECT_TRUE(box.isEnabled());
                                      EXPECT_EQ(box.windowTitle(), QStringLiteral("Reminder"));
                                      const QPoint centre = box.frameGeometry().center();
                                      // The box's own frame is not known before
                                      // it first shows: allow for its width.
                                      EXPECT_NEAR(centre.x(), mainCentre.x(), 4);
                                      EXPECT_NEAR(centre.y(), mainCentre.y(), 4);
                                      buttonOf(box, QStringLiteral("Report"))->click();
                                  },
                                  QStringLiteral("Reminder"));

    EXPECT_EQ(result, QStringLiteral("Report"));
    EXPECT_TRUE(main->isEnabled());
}

} // namespace
