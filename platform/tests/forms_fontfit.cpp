// Windows placed in pixels for one font, fitted to a larger one: what the
// font makes collide moves as far as it must, and what fits stays put. A
// large font makes the collisions on any machine; the layout check tells
// whether the fitted window is sound.

#include "platform/forms/captionfit.h"
#include "tests/support/layoutcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Each row of kCases pairs a build step that fills a 400 x 300 window with an expect step that
// reads it after the fit. The parameterised test gives the window the large font, builds the
// controls, shows the window, calls pendrel::fitToFonts, then runs expect and asks layoutFaults
// for an empty list. The two steps share only the window, so a control is found again by the
// object name that placed() gave it. The last test fits one window twice and compares the geometry
// of its widgets.
QFont largeFont()
{
    QFont font = QGuiApplication::font();
    font.setPointSize(20);
    return font;
}

// Returns the control with its own type, so a caller can build, name and place it in one
// expression and still call QLabel or QGroupBox methods on it. The place is relative to the
// control's parent.
template <typename T>
T* placed(T* control, const QString& name, QRect place)
{
    control->setObjectName(name);
    control->setGeometry(place);
    return control;
}

// The text is a stand-by: a case that needs a longer caption sets it on the returned label, before
// the fit.
QLabel* label(QWidget* parent, const QString& name, QRect place)
{
    return placed(new QLabel(u"Name:"_s, parent), name, place);
}

// A frame of two rows of boxes whose first row sits where a small caption
// would leave it.
QGroupBox* frameOfTwoRows(QWidget* parent, int height)
{
    // In the 400 pixel window this leaves 10 pixels free on each side. The rows inside take 14 to
    // 53 and 60 to 99 of the frame's height, so a height of 104 leaves 4 pixels under them and a
    // height of 200 leaves plenty.
    auto* frame = placed(new QGroupBox(u"Report Footer"_s, parent), u"fraFooter"_s,
                         {10, 10, 380, height});
    placed(new QCheckBox(u"Date"_s, frame), u"CheckDate"_s, {10, 14, 150, 40});
    placed(new QCheckBox(u"Page Number"_s, frame), u"CheckPage"_s, {10, 60, 340, 40});
    return frame;
}

struct Case
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    // Builds the controls inside a 400 x 300 window drawn in a large font.
    std::function<void(QWidget*)> build;
    // What is expected of the controls once fitted.
    std::function<void(QWidget*)> expect;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Case. Without it a
// failure would print the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The search goes through all levels, so a check box in a frame or on a tab's page is found from
// the window. The result is used unchecked: the name has to be one that the case's build step
// gave.
template <typename T = QWidget>
T* find(QWidget* window, const char16_t* name)
{
    return window->findChild<T*>(QString::fromUtf16(name));
}

const Case kCases[] = {
    {"LabelGrowsIntoTheRoomBelow",
     [](QWidget* w) {
         // A height of 12 is too little for a line at 20 points, and the next control starts only
         // at 100, so the label can grow with its top held.
         label(w, u"lblName"_s, {10, 10, 200, 12});
         placed(new QLineEdit(w), u"txtName"_s, {10, 100, 200, 30});
     },
     [](QWidget* w) {
         const QRect place = find(w, u"lblName")->geometry();
         EXPECT_EQ(place.top(), 10);
         EXPECT_EQ(place.height(), find(w, u"lblName")->sizeHint().height());
         EXPECT_EQ(find(w, u"txtName")->geometry(), QRect(10, 100, 200, 30));
     }},
    {"LabelGrowsUpWhereABoxLiesRightBelow",
     [](QWidget* w) {
         label(w, u"lblName"_s, {10, 80, 200, 12});
         placed(new QLineEdit(w), u"txtName"_s, {10, 94, 200, 30});
     },
     [](QWidget* w) {
         const QRect place = find(w, u"lblName")->geometry();
         // bottom() is the last row inside the rectangle, so 93 means the label ends directly
         // above the box at 94 without sharing a row with it.
         EXPECT_EQ(place.bottom(), 93);
         EXPECT_EQ(place.height(), find(w, u"lblName")->sizeHint().height());
     }},
    {"LabelThatFitsStays",
     [](QWidget* w) { label(w, u"lblName"_s, {10, 10, 200, 120}); },
     [](QWidget* w) { EXPECT_EQ(find(w, u"lblName")->geometry(), QRect(10, 10, 200, 120)); }},
    {"WrappedLabelGrowsToItsLines",
     [](QWidget* w) {
         auto* l = label(w, u"lblHelp"_s, {10, 10, 120, 30});
         l->setText(u"Assign each column of data to a field"_s);
         l->setWordWrap(true);
     },
     [](QWidget* w) {
         auto* l = find<QLabel>(w, u"lblHelp");
         // With word wrap the height needed depends on the width, so it is asked for the 120
         // pixels the label was given.
         EXPECT_EQ(l->height(), l->heightForWidth(120));
     }},
    {"FrameContentsMoveBelowTheCaption",
     [](QWidget* w) { frameOfTwoRows(w, 200); },
     [](QWidget* w) {
         // The rows keep their distance and their heights.
         const QRect date = find(w, u"CheckDate")->geometry();
         const QRect page = find(w, u"CheckPage")->geometry();
         // How far the rows move depends on the caption's height in the machine's style, so only
         // the direction is checked here. Their distance is exact: 60 - 14 = 46.
         EXPECT_GT(date.top(), 14);
         EXPECT_EQ(page.top() - date.top(), 46);
         EXPECT_EQ(date.height(), 40);
         EXPECT_EQ(find(w, u"fraFooter")->height(), 200);
     }},
    {"FrameGrowsIntoTheRoomBelowIt",
     [](QWidget* w) {
         frameOfTwoRows(w, 104);
         // The frame ends at row 113 and the button starts at 240, which leaves 126 rows to grow
         // into.
         placed(new QPushButton(u"OK"_s, w), u"cmdOK"_s, {10, 240, 100, 50});
     },
     [](QWidget* w) {
         EXPECT_GT(find(w, u"fraFooter")->height(), 104);
         EXPECT_EQ(find(w, u"CheckDate")->height(), 40);
         EXPECT_EQ(find(w, u"cmdOK")->geometry(), QRect(10, 240, 100, 50));
     }},
    {"FrameWithoutRoomClosesItsRowsUp",
     [](QWidget* w) {
         frameOfTwoRows(w, 104);
         // The frame covers rows 10 to 113, so a button at 114 touches it and no growth is
         // possible. The rows inside have to give up height instead.
         placed(new QPushButton(u"OK"_s, w), u"cmdOK"_s, {10, 114, 100, 50});
     },
     [](QWidget* w) {
         EXPECT_EQ(find(w, u"fraFooter")->height(), 104);
         EXPECT_LT(find(w, u"CheckDate")->height(), 40);
         EXPECT_LT(find(w, u"CheckDate")->geometry().bottom(),
                   find(w, u"CheckPage")->geometry().top());
     }},
    {"FrameThatFitsStays",
     [](QWidget* w) {
         auto* frame = placed(new QGroupBox(u"Report Footer"_s, w), u"fraFooter"_s,
                              {10, 10, 380, 200});
         placed(new QCheckBox(u"Date"_s, frame), u"CheckDate"_s, {10, 100, 150, 40});
     },
     [](QWidget* w) {
         EXPECT_EQ(find(w, u"CheckDate")->geometry(), QRect(10, 100, 150, 40));
         EXPECT_EQ(find(w, u"fraFooter")->height(), 200);
     }},
    {"CaptionMovesItsRowOverAndWidensTheWindow",
     [](QWidget* w) {
         label(w, u"lblUpTo"_s, {10, 10, 60, 40})->setText(u"Include reminders up to"_s);
         placed(new QLineEdit(w), u"txtDays"_s, {72, 10, 40, 40});
         label(w, u"lblFuture"_s, {114, 10, 200, 40})->setText(u"days"_s);
     },
     [](QWidget* w) {
         const QRect upTo = find(w, u"lblUpTo")->geometry();
         const QRect days = find(w, u"txtDays")->geometry();
         const QRect future = find(w, u"lblFuture")->geometry();
         // The row starts out ending at column 313, with 86 columns free to its right. The long
         // caption needs more than that, which is why the window has to widen.
         EXPECT_EQ(upTo.width(), find(w, u"lblUpTo")->sizeHint().width());
         // The row keeps its order and its gaps.
         EXPECT_EQ(days.left() - upTo.right(), 72 - 69);
         EXPECT_EQ(future.left() - days.right(), 114 - 111);
         EXPECT_EQ(days.width(), 40);
         EXPECT_GT(w->width(), 400);
     }},
    {"FrameTooNarrowWidensTheWindowAndKeepsItsMargin",
     [](QWidget* w) {
         auto* frame = placed(new QGroupBox(u"Reminders"_s, w), u"fraReminders"_s,
                              {10, 10, 380, 200});
         placed(new QCheckBox(u"Display Reminders for the whole year"_s, frame),
                u"chkDisplayReminders"_s, {10, 80, 150, 40});
         placed(new QPushButton(u"OK"_s, w), u"cmdOK"_s, {10, 240, 100, 50});
     },
     [](QWidget* w) {
         const QRect frame = find(w, u"fraReminders")->geometry();
         EXPECT_GT(frame.width(), 380);
         // The window's last column is width() - 1, so this counts the free columns right of the
         // frame: 399 - 389 = 10 before the fit, and at least 4 after it.
         EXPECT_GE(w->width() - 1 - frame.right(), 4);
         EXPECT_EQ(find(w, u"cmdOK")->geometry(), QRect(10, 240, 100, 50));
     }},
    {"ButtonKeepsAGapFromTheNext",
     [](QWidget* w) {
         placed(new QPushButton(u"Select Image"_s, w), u"cmdOK"_s, {10, 240, 60, 50});
         placed(new QPushButton(u"Cancel"_s, w), u"cmdCancel"_s, {78, 240, 150, 50});
     },
     [](QWidget* w) {
         // right() is the last column inside, so the extra 1 makes this the count of free columns
         // between the buttons: 78 - 69 - 1 = 8 before the fit.
         EXPECT_GE(find(w, u"cmdCancel")->x() - find(w, u"cmdOK")->geometry().right() - 1, 4);
         EXPECT_EQ(find(w, u"cmdCancel")->width(), 150);
     }},
    {"HiddenFrameMovesNothingThatShows",
     [](QWidget* w) {
         auto* frame = placed(new QGroupBox(u"Database Location"_s, w), u"fraDatabase"_s,
                              {0, 0, 100, 30});
         placed(new QPushButton(u"Browse for new Database Location"_s, frame), u"btnBrowse"_s,
                {5, 5, 80, 20});
         // An explicit hide() holds when the window is shown later. The button inside is far too
         // narrow for its caption, so a fit that counted this frame would have reason to push the
         // check box beside it.
         frame->hide();
         placed(new QCheckBox(u"Date"_s, w), u"CheckDate"_s, {120, 10, 150, 40});
     },
     [](QWidget* w) {
         EXPECT_EQ(find(w, u"CheckDate")->geometry(), QRect(120, 10, 150, 40));
         EXPECT_EQ(w->width(), 400);
     }},
    {"FrameOnATabsPage",
     [](QWidget* w) {
         auto* tabs = placed(new QTabWidget(w), u"tabMain"_s, {0, 0, 400, 300});
         // Made without a parent because addTab() takes the page into the tab widget, which then
         // owns it.
         auto* page = new QWidget;
         tabs->addTab(page, u"Main"_s);
         frameOfTwoRows(page, 200);
     },
     [](QWidget* w) { EXPECT_GT(find(w, u"CheckDate")->y(), 14); }},
};

class FitToFonts : public ::testing::TestWithParam<Case>
{
};

TEST_P(FitToFonts, MovesWhatTheFontMakesCollideAndNothingElse)
{
    QWidget window;
    window.setFont(largeFont());
    window.resize(400, 300);
    GetParam().build(&window);
    // Shown, so that a tab widget places its pages.
    window.show();
    pendrel::fitToFonts(&window);
    GetParam().expect(&window);
    // Comparing joined text with an empty string makes a failure print the faults themselves.
    EXPECT_EQ(pendrel::test::layoutFaults(&window).join(u'\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, FitToFonts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A second fit of a fitted window changes nothing.
TEST(FitToFontsAgain, LeavesAFittedWindowAsItIs)
{
    QWidget window;
    window.setFont(largeFont());
    window.resize(400, 300);
    frameOfTwoRows(&window, 104);
    label(&window, u"lblName"_s, {10, 200, 200, 12});
    pendrel::fitToFonts(&window);
    // findChildren() walks the tree in the same order both times as long as no widget is added or
    // removed, so equal positions in the two lists mean the same widget.
    QList<QRect> fitted;
    for (QWidget* w : window.findChildren<QWidget*>())
        fitted.append(w->geometry());
    pendrel::fitToFonts(&window);
    QList<QRect> again;
    for (QWidget* w : window.findChildren<QWidget*>())
        again.append(w->geometry());
    EXPECT_EQ(again, fitted);
}

} // namespace
