// A question the program's end takes off the screen before the user answers
// it asks for nothing to be done; once the program goes on, questions wait
// for their answer again.

#include "platform/errors/programend.h"
#include "platform/prompts/prompts.h"
#include "platform/prompts/qtprompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// Ends the program from inside a running loop, as a close of the main window
// during a wait does: every loop started afterwards ends at once.
void endInsideALoop()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] { quitEventLoops(); });
    loop.exec();
    setProgramEnding(true);
}

// Presses the button captioned `caption` on the question once it shows.
void pressOnceShown(const QString& caption)
{
    QTimer::singleShot(50, [caption] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove(u'&') == caption)
                button->click();
    });
}

TEST(UnansweredQuestion, GoneWithTheProgramAsksForNothingAndWaitsAgainOnceItGoesOn)
{
    struct Case
    {
        int style;
        int unanswered;   // what the question gone unanswered returns
        QString press;    // the button that answers it once it waits again
        int pressed;
    };
    const Case cases[] = {
        {vbYesNo, vbNo, u"Yes"_s, vbYes},
        {vbYesNoCancel, vbCancel, u"Yes"_s, vbYes},
        {vbOKCancel, vbCancel, u"OK"_s, vbOK},
        {vbRetryCancel, vbCancel, u"Retry"_s, vbRetry},
        {vbOKOnly, vbOK, u"OK"_s, vbOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        endInsideALoop();
        EXPECT_EQ(QtPrompts().msgBox(u"Are you sure?"_s, c.style, u"Delete"_s), c.unanswered);

        setProgramEnding(false);
        pressOnceShown(c.press);
        EXPECT_EQ(QtPrompts().msgBox(u"Are you sure?"_s, c.style, u"Delete"_s), c.pressed);
    }
}

TEST(UnansweredQuestion, OwnButtonsGoneWithTheProgramAnswerWithTheLastOne)
{
    bool showAgain = false;
    endInsideALoop();
    EXPECT_EQ(QtPrompts().msgBox2(u"Due today"_s, u"Report,Close"_s, u"Reminder Alert"_s, 0,
                                  showAgain),
              u"Close"_s);

    setProgramEnding(false);
    pressOnceShown(u"Report"_s);
    EXPECT_EQ(QtPrompts().msgBox2(u"Due today"_s, u"Report,Close"_s, u"Reminder Alert"_s, 0,
                                  showAgain),
              u"Report"_s);
}

} // namespace
} // namespace pendrel
