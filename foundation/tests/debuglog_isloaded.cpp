// The debug log's entries and cut, and the loaded-window test.

#include "foundation/common/isloaded.h"
#include "foundation/debuglog/debuglog.h"
#include "platform/forms/forms.h"
#include "platform/runtime/clock.h"

#include <QPlainTextEdit>

#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace pendrel {
namespace {

// Each test starts with an empty log and the clock fixed at 9:00:00 on 4 March 2026, so the time
// in front of an entry can be compared as literal text.
class DebugLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DebugLog::setText(QString());
        setFixedNow(QDateTime(QDate(2026, 3, 4), QTime(9, 0, 0)));
    }
    // The fixed moment is kept outside the fixture and would otherwise still hold in later tests.
    void TearDown() override { setFixedNow(std::nullopt); }
};

TEST_F(DebugLogTest, NewestEntryStandsFirst)
{
    message(QStringLiteral("first"));
    message(QStringLiteral("second\r\nwith two lines"));
    EXPECT_EQ(DebugLog::text(), QStringLiteral("9:00:00 AM: second\r\nwith two lines\r\n"
                                               "9:00:00 AM: first\r\n"));

    // The log window is loaded hidden and shows the same text.
    frmDebug* window = frmDebug::instance();
    EXPECT_TRUE(IsLoaded(QStringLiteral("frmDebug")));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pendrel Debug Window"));
    // The edit widget hands its text back with bare line feeds, so the carriage returns are
    // dropped from the log's side before comparing.
    EXPECT_EQ(window->TextDebug->toPlainText(), QString(DebugLog::text()).remove(u'\r'));
}

TEST_F(DebugLogTest, CutBackToTheNewest5000AboveFifteenThousand)
{
    // An entry here is "9:00:00 AM: x" and CR LF: 15 characters.
    const QString entry = QStringLiteral("9:00:00 AM: x\r\n");
    for (const int after : {15000, 15001}) {
        // The filler leaves room for the 15 characters of the coming entry: 14985 for a total of
        // 15000, 14986 for 15001.
        DebugLog::setText(QString(after - entry.size(), u'o'));
        message(QStringLiteral("x"));
        const QString text = DebugLog::text();
        if (after == 15000) {
            EXPECT_EQ(text.size(), 15000);
        } else {
            // One character over the limit is enough: 15001 drops to 5000. The new entry still
            // stands at the start, so the cut takes the oldest end.
            EXPECT_EQ(text.size(), 5000);
            EXPECT_TRUE(text.startsWith(entry));
        }
    }
}

TEST(IsLoaded, TrimmedAndWithoutRegardToCaseHiddenOrShown)
{
    auto* labels = Forms::create<Form>(QStringLiteral("frmLabels"));
    struct Case { const char* name; bool loaded; };
    const Case cases[] = {
        {" FRMLABELS ", true}, {"frmlabels", true}, {"frmLabels", true},
        {"frmLabel", false}, {"", false}, {"frm Labels", false},
    };
    for (const bool shown : {false, true}) {
        labels->setVisible(shown);
        for (const Case& c : cases)
            EXPECT_EQ(IsLoaded(QString::fromUtf8(c.name)), c.loaded) << c.name << shown;
    }
    // Unloading, unlike hiding, makes the name unknown.
    Forms::unload(labels);
    EXPECT_FALSE(IsLoaded(QStringLiteral("frmLabels")));
}

} // namespace
} // namespace pendrel
