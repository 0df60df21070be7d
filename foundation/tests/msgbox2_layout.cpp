// Layout of the program's message box, in exact twips, with a measurer in
// which every character is 100 twips wide and every line 195 high.

#include "foundation/msgbox/msgbox2layout.h"

#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace pendrel {
namespace {

class FixedMeasurer : public TextMeasurer
{
public:
    double textWidth(const QString& text) const override
    {
        qsizetype widest = 0;
        for (const QString& line : splitTextLines(text))
            widest = std::max(widest, line.size());
        return 100.0 * double(widest);
    }
    double textHeight(const QString& text) const override
    {
        return 195.0 * double(splitTextLines(text).size());
    }
};

// A window frame of 90 twips around and a title bar: 390 more in height.
MsgBox2Surroundings desktop()
{
    MsgBox2Surroundings around;
    around.frameExtraWidth = 90;
    around.frameExtraHeight = 390;
    around.mainWindow = QRect(0, 0, 12000, 9000);
    around.screen = QSize(19200, 14400);
    return around;
}

// Sixty words of four letters: six to a line at the width as created.
QString sixtyWords()
{
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words.append(QStringLiteral("abcd"));
    return words.join(u' ');
}

const FixedMeasurer measure;

TEST(FindStrWidth, FindsTheLongestFittingStart)
{
    struct Case { const char* text; int width; int expected; };
    const Case cases[] = {
        {"abcdefghij", 2000, 10},  // the whole text fits
        {"abcdefghij", 1000, 9},   // fitting means strictly narrower
        {"abcdefghij", 550, 5},
        {"abcdefghij", 50, 1},     // never less than one character
        {"ab\r\ncdefgh", 700, 10}, // a line break: as wide as the widest line
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(FindStrWidth(text, c.width, 1, int(text.size()), measure), c.expected)
            << c.text << " in " << c.width;
    }
}

TEST(PrintPic, WrapsAfterTheLastBlankAndBreaksLongWords)
{
    PrintedText printed = PrintPic(QStringLiteral("aaa bbb ccc"), 850, measure);
    EXPECT_EQ(printed.pieces, (QStringList{u"aaa bbb "_qs, u"ccc "_qs}));
    EXPECT_EQ(printed.height, 3 * 195);

    printed = PrintPic(QStringLiteral("abcdefghij"), 450, measure);
    EXPECT_EQ(printed.pieces, (QStringList{u"abcd"_qs, u"efgh"_qs, u"ij "_qs}));

    // A line break in the text stays one: the piece covers two lines.
    printed = PrintPic(QStringLiteral("one\r\ntwo"), 3000, measure);
    EXPECT_EQ(printed.pieces.size(), 1);
    EXPECT_EQ(printed.height, 3 * 195);
}

TEST(MsgBox2Layout, OneLineMessageWithFourButtons)
{
    const MsgBox2Layout layout = layoutMsgBox2(QStringLiteral("Hello"),
                                               QStringLiteral("Copy,Abort,Retry,Ignore"), false,
                                               measure, desktop());
    EXPECT_EQ(layout.minimumRowWidth, 4100);
    EXPECT_EQ(layout.textPanel, QRect(250, 250, 4320, 390));  // one line and the height of "X"
    EXPECT_EQ(layout.frame, QSize(4820, 890));
    EXPECT_FALSE(layout.showCheckBox);
    EXPECT_EQ(layout.rowTop, 990);

    // Buttons right to left: the last 150 inside the right edge, 100 apart.
    const int lefts[] = {470, 1545, 2620, 3695};
    ASSERT_EQ(layout.buttons.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.buttons[i].left, lefts[i]) << i;
        EXPECT_EQ(layout.buttons[i].top, 990);
        EXPECT_EQ(layout.buttons[i].width, 975);
        EXPECT_FALSE(layout.buttons[i].isDefault);
        EXPECT_FALSE(layout.buttons[i].isCancel);
    }
    EXPECT_EQ(layout.buttons[3].left + layout.buttons[3].width, layout.inner.width() - 150);

    // The inner width is the frame's; the height holds the row and the allowance.
    EXPECT_EQ(layout.inner, QSize(4820, 1470));
    EXPECT_EQ(layout.window, QRect(3545, 3570, 4910, 1860));
}

TEST(MsgBox2Layout, LongMessageIsShapedAndNeverCutOff)
{
    const MsgBox2Layout layout =
        layoutMsgBox2(sixtyWords(), QStringLiteral("OK"), false, measure, desktop());
    // Ten lines at 3375 are too high: widened to 8459, where four lines
    // measure 975 high, the shape asks 1658 and the floor makes it 4320.
    // At 4320 the text takes eight lines; the panel is as high as they are.
    EXPECT_EQ(layout.textPanel.width(), 4320);
    EXPECT_EQ(layout.text.pieces.size(), 8);
    EXPECT_EQ(layout.textPanel.height(), 9 * 195);
    EXPECT_EQ(layout.frame, QSize(4820, 9 * 195 + 500));
}

TEST(MsgBox2Layout, ManyLinesAreShapedToTheirHeight)
{
    // Fifteen short lines stay fifteen at any width: the panel becomes 1.7
    // times as wide as their height (3120), wider than the floor of 4320.
    QStringList lines;
    for (int i = 0; i < 15; ++i)
        lines.append(QStringLiteral("line"));
    const MsgBox2Layout layout = layoutMsgBox2(lines.join(QStringLiteral("\r\n")),
                                               QStringLiteral("OK"), false, measure, desktop());
    EXPECT_EQ(layout.textPanel, QRect(250, 250, 5304, 3120));
    EXPECT_EQ(layout.frame, QSize(5804, 3620));
}

TEST(MsgBox2Layout, RowWidthCountsEveryButtonButDnsta)
{
    struct Case { const char* buttons; int minimumRowWidth; int frameWidth; };
    const Case cases[] = {
        {"OK", 1025, 4820},
        {"OK,dnsta", 1025, 4820},
        {"OK,DNSTA,Help", 2050, 4820},
        {"1,2,3,4,5,6,7,8,9,10", 10250, 10900},  // the frame never narrower than the row
    };
    for (const Case& c : cases) {
        const QString buttons = QString::fromUtf8(c.buttons);
        const MsgBox2Layout layout =
            layoutMsgBox2(QStringLiteral("Hi"), buttons, false, measure, desktop());
        EXPECT_EQ(layout.minimumRowWidth, c.minimumRowWidth) << c.buttons;
        EXPECT_EQ(layout.frame.width(), c.frameWidth) << c.buttons;
        EXPECT_EQ(layout.buttons.size(), buttons.count(u',') + 1) << c.buttons;
    }
}

TEST(MsgBox2Layout, WideCaptionWidensItsButton)
{
    const MsgBox2Layout layout = layoutMsgBox2(
        QStringLiteral("Hi"), QStringLiteral("A much longer caption,Close"), false, measure,
        desktop());
    EXPECT_EQ(layout.buttons[0].width, 2100);
    EXPECT_EQ(layout.buttons[1].width, 975);
    // Placement right to left keeps the gap of 100 to the wider button.
    EXPECT_EQ(layout.buttons[0].left + 2100 + 100, layout.buttons[1].left);
}

TEST(MsgBox2Layout, DefaultAndCancelByCaptionInAnyCase)
{
    struct Case { const char* buttons; int defaultIndex; int cancelIndex; };
    const Case cases[] = {
        {"OK,Help", 0, -1},
        {"Ok,Cancel", 0, 1},
        {"Yes,CANCEL", -1, 1},
        {"Report,Close", -1, -1},
        {" OK,Cancel ", -1, -1},  // entries are used unchanged: no trimming
    };
    for (const Case& c : cases) {
        const MsgBox2Layout layout = layoutMsgBox2(QStringLiteral("Hi"),
                                                   QString::fromUtf8(c.buttons), false,
                                                   measure, desktop());
        for (int i = 0; i < layout.buttons.size(); ++i) {
            EXPECT_EQ(layout.buttons[i].isDefault, i == c.defaultIndex) << c.buttons << i;
            EXPECT_EQ(layout.buttons[i].isCancel, i == c.cancelIndex) << c.buttons << i;
        }
        EXPECT_EQ(layout.buttons[0].caption, QString::fromUtf8(c.buttons).section(u',', 0, 0));
    }
}

TEST(MsgBox2Layout, DontShowAgainBoxMovesTheRowDown)
{
    const MsgBox2Layout layout =
        layoutMsgBox2(QStringLiteral("Hello"), QStringLiteral("OK"), true, measure, desktop());
    EXPECT_TRUE(layout.showCheckBox);
    EXPECT_EQ(layout.checkBoxTop, 890 + 50);
    EXPECT_EQ(layout.rowTop, 890 + 50 + 375 + 50);
    EXPECT_EQ(layout.window.height(), 375 + layout.rowTop + 150 + 345);
}

TEST(MsgBox2Layout, CentredOnTheScreenWhenTheMainWindowIsOffIt)
{
    struct Case { QRect mainWindow; QPoint expected; };
    const Case cases[] = {
        {QRect(0, 0, 12000, 9000), QPoint(3545, 3570)},        // over the main window
        {QRect(-48000, -48000, 2400, 450), QPoint(7145, 6270)}, // minimised: far above
        {QRect(0, 30000, 12000, 9000), QPoint(7145, 6270)},    // below the screen
        {QRect(-20000, 0, 12000, 9000), QPoint(-16455, 3570)}, // the left is not tested
        {QRect(), QPoint(7145, 6270)},                         // no main window
    };
    for (const Case& c : cases) {
        MsgBox2Surroundings around = desktop();
        around.mainWindow = c.mainWindow;
        const MsgBox2Layout layout = layoutMsgBox2(
            QStringLiteral("Hello"), QStringLiteral("Copy,Abort,Retry,Ignore"), false, measure,
            around);
        EXPECT_EQ(layout.window.topLeft(), c.expected) << c.mainWindow.top();
    }
}

} // namespace
} // namespace pendrel
