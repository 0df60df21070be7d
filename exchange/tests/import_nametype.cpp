// The name-type question of the own-database import: its answers, the tick
// that holds for the run, and a question closed without an answer.

#include "exchange/import/databasereaders.h"
#include "exchange/import/frmnametype.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// Puts the name-type question through windowNameTypeQuestion(), which shows the form and returns
// the answer as a tag and a tick. The call blocks while the window is up, so each answer is queued
// on a zero-delay timer beforehand and given from inside.
class NameTypeQuestion : public test::OfficeDatabase
{
protected:
    frmNameType* question() { return Forms::findOrCreate<frmNameType>(u"frmNameType"_s); }
};

TEST_F(NameTypeQuestion, EachAnswerWithItsTickThroughTheWindow)
{
    const struct
    {
        QPushButton* frmNameType::*button;
        bool tick;
        const char* tag;
    } cases[] = {
        {&frmNameType::cmdPerson, false, "person"},
        {&frmNameType::cmdPerson, true, "person"},
        {&frmNameType::cmdBusiness, true, "business"},
        {&frmNameType::cmdCancel, false, "cancel"},
    };
    const AskNameType ask = windowNameTypeQuestion();
    for (const auto& c : cases) {
        frmNameType* dialog = question();
        // The form is reused from case to case, so the tick is set each time, also to false.
        dialog->CheckDoAlways->setChecked(c.tick);
        QTimer::singleShot(0, dialog, [dialog, &c] {
            EXPECT_EQ(dialog->lblName->text(), u"Smith & Jones\r\n1 Road\r\n\r\nYork"_s);
            (dialog->*(c.button))->click();
        });
        // The timer above checks the label during this call, because the name is put there only
        // when the question is asked.
        const NameTypeAnswer answer = ask(u"Smith & Jones\r\n1 Road\r\n\r\nYork"_s);
        EXPECT_EQ(answer.tag, QString::fromUtf8(c.tag));
        EXPECT_EQ(answer.always, c.tick) << c.tag;
        EXPECT_TRUE(dialog->isFormLoaded()) << "hidden, not unloaded";
    }
}

TEST_F(NameTypeQuestion, EscCancelsAndTheCloseBoxGivesNoAnswer)
{
    const AskNameType ask = windowNameTypeQuestion();
    frmNameType* dialog = question();
    QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(ask(u"A"_s).tag, u"cancel"_s);

    dialog = question();
    dialog->CheckDoAlways->setChecked(true);
    // Closing takes the form away with its Tag and tick, so the caller must get an empty tag and
    // no "always", even though the box was ticked.
    QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
    const NameTypeAnswer closed = ask(u"A"_s);
    EXPECT_TRUE(closed.tag.isEmpty());
    EXPECT_FALSE(closed.always) << "the tick goes with the window";
}

TEST_F(NameTypeQuestion, ControlsSitApart)
{
    frmNameType* dialog = question();
    dialog->show();
    EXPECT_EQ(test::layoutFaults(dialog), QStringList());
}

} // namespace
} // namespace pendrel
