// The layout check of the window tests: what it finds and what the design
// may do on purpose, on small windows built for each case.

#include "tests/support/layoutcheck.h"

#include "platform/report/crviewer.h"
#include "platform/report/reportdesign.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Small windows are built with one known flaw, or with a near miss that must pass, and
// layoutFaults is asked what it finds. The table rows run through one parameterised test, which
// expects either no fault or exactly one that contains the row's words. The tests after it set up
// what a plain window cannot show: a panel past the window's edge, a window inside an MDI frame,
// and a report viewer with its design. The number of faults is asserted before their text is read,
// so a surplus fault fails a test as surely as a missing one.
struct Case
{
    const char* name;
    // Builds the controls inside a 300 x 200 window.
    std::function<void(QWidget*)> build;
    // Words the one fault names, or nullptr for a window without faults.
    const char* fault;
};

QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect place)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    return l;
}

// A frame with a small caption font holding one check box at that top.
void frameWithBoxAt(QWidget* parent, int top)
{
    // Font and size are fixed so that the caption's height does not follow the application's font.
    // The box is 17 high in a frame of 61, so with a top of 17 or 24 it stays clear of the lower
    // edge and only the line at the caption can be hit.
    QFont small(u"Arial"_s);
    small.setPointSizeF(8);
    auto* frame = new QGroupBox(u"Search Level"_s, parent);
    frame->setObjectName(u"fraLevel"_s);
    frame->setFont(small);
    frame->setGeometry(16, 72, 205, 61);
    auto* check = new QCheckBox(u"Main Listings"_s, frame);
    check->setObjectName(u"chkHouseholds"_s);
    check->setGeometry(16, top, 176, 17);
}

// Returned so that a case can change the box further, as the one with a hidden sibling does.
QLineEdit* box(QWidget* parent, const QString& name, QRect place)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(place);
    return e;
}

// Several faults stand beside a close neighbour that passes, often with the same controls moved by
// a few pixels. Changing a number in one row can take away the contrast with the next.
const Case kCases[] = {
    {"SideBySide",
     [](QWidget* w) {
         label(w, u"lblName"_s, u"Name:"_s, {10, 10, 60, 20});
         box(w, u"txtName"_s, {75, 10, 100, 20});
     },
     nullptr},
    {"BoxRunsUnderTheNextCaption",
     [](QWidget* w) {
         // The box covers columns 10 to 129 and the label starts at 120, so they share ten
         // columns.
         box(w, u"txtFirstName"_s, {10, 10, 120, 20});
         label(w, u"lblLastName"_s, u"Last:"_s, {120, 10, 60, 20});
     },
     "txtFirstName overlaps lblLastName"},
    {"EdgesSharingOnePixel",
     [](QWidget* w) {
         // 101 columns from 10 end at 110, which is also the first column of the next box. One
         // shared column between siblings is allowed.
         box(w, u"txtCity"_s, {10, 10, 101, 20});
         box(w, u"txtState"_s, {110, 10, 60, 20});
     },
     nullptr},
    {"HiddenSibling",
     [](QWidget* w) {
         // The window is not shown in this test, so isVisible() is false for both boxes. Only the
         // explicit hide() sets this one apart from the box in the same place.
         box(w, u"txtTypes"_s, {10, 10, 120, 20})->hide();
         box(w, u"cmbTypes"_s, {10, 10, 120, 20});
     },
     nullptr},
    {"CoveredByAnOpaqueFrame",
     [](QWidget* w) {
         label(w, u"lblHelp"_s, u"Press F1"_s, {20, 20, 60, 20});
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frListing"_s);
         // The frame is created after the label, so it lies above it and covers it whole. The
         // filled background is what makes that a cover and not an overlap: nothing of the label
         // shows through.
         frame->setAutoFillBackground(true);
         frame->setGeometry(10, 10, 200, 100);
     },
     nullptr},
    {"OverAnEmptyPartOfAClearFrame",
     [](QWidget* w) {
         label(w, u"lblHelp"_s, u"Press F1"_s, {120, 20, 60, 20});
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frListing"_s);
         frame->setGeometry(10, 10, 200, 100);
         // Positions count from the frame, so this box takes columns 20 to 99 of the window. The
         // label starts at 120, over a part of the frame that draws nothing.
         box(frame, u"txtName"_s, {10, 10, 80, 20});
     },
     nullptr},
    {"OverAControlOfAClearFrame",
     [](QWidget* w) {
         label(w, u"lblHelp"_s, u"Press F1"_s, {20, 20, 60, 20});
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frListing"_s);
         frame->setGeometry(10, 10, 200, 100);
         // The same box as in the case before, but the label now takes columns 20 to 79 of the
         // same rows. The fault names the frame, the label's sibling, and not the box in it.
         box(frame, u"txtName"_s, {10, 10, 80, 20});
     },
     "lblHelp overlaps frListing"},
    {"ReachesOutOfItsFrame",
     [](QWidget* w) {
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frDetails"_s);
         frame->setGeometry(10, 10, 100, 100);
         // The box would end at column 129 of a frame 100 wide, so part of it shows and part is
         // cut off.
         box(frame, u"txtZip"_s, {50, 10, 80, 20});
     },
     "frDetails/txtZip reaches outside its parent"},
    {"FrameOnePixelPastItsParent",
     [](QWidget* w) {
         auto* frame = new QGroupBox(u"Address Details"_s, w);
         frame->setObjectName(u"frAddressDetails"_s);
         // 10 + 291 = 301 in a window 300 wide. The single pixel that two siblings may share is
         // not granted at the parent's edge.
         frame->setGeometry(10, 10, 291, 150);
     },
     "frAddressDetails reaches outside its parent"},
    {"ClippedAwayBelowItsFrame",
     [](QWidget* w) {
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frDetails"_s);
         frame->setGeometry(10, 10, 100, 100);
         new QPushButton(u"OK"_s, frame);
         // Row 120 lies wholly below a frame 100 high, so no part of the button shows. That counts
         // as put away on purpose, unlike a control that is cut in half.
         frame->findChild<QPushButton*>()->setGeometry(10, 120, 60, 20);
     },
     nullptr},
    {"CaptionWiderThanItsLabel",
     [](QWidget* w) { label(w, u"lblAnniversary"_s, u"Important Date:"_s, {10, 10, 30, 20}); },
     "lblAnniversary is cut"},
    {"ButtonCaptionCut",
     [](QWidget* w) {
         auto* b = new QPushButton(u"Browse for new Database Location"_s, w);
         b->setObjectName(u"btnBrowse"_s);
         b->setGeometry(10, 10, 60, 25);
     },
     "btnBrowse is cut"},
    {"TabsWiderThanTheirBar",
     [](QWidget* w) {
         auto* tabs = new QTabBar(w);
         tabs->setObjectName(u"tabMain"_s);
         tabs->setExpanding(true);
         for (const QString& caption : {u"Main"_s, u"Details"_s, u"Individuals"_s})
             tabs->addTab(caption);
         tabs->setGeometry(10, 10, 60, 25);
     },
     "tabMain is cut"},
    {"ToolButtonCaptionCut",
     [](QWidget* w) {
         auto* b = new QToolButton(w);
         b->setObjectName(u"cmdZoomIn"_s);
         b->setText(u"Zoom In +"_s);
         b->setGeometry(10, 10, 30, 25);
     },
     "cmdZoomIn is cut"},
    {"WrappedCaptionTallerThanItsLabel",
     [](QWidget* w) {
         // At 40 pixels the text breaks into several lines while the height has room for one. The
         // next case gives the same text 120 pixels, where one line is enough.
         QLabel* page = label(w, u"lblPage"_s, u"Page 1 of 1"_s, {10, 10, 40, 20});
         page->setWordWrap(true);
     },
     "lblPage is cut: text needs"},
    {"WrappedCaptionOnOneLine",
     [](QWidget* w) {
         QLabel* page = label(w, u"lblPage"_s, u"Page 1 of 1"_s, {10, 10, 120, 20});
         page->setWordWrap(true);
     },
     nullptr},
    {"BoxAcrossTheFrameLine",
     // A caption font so small that the line runs where the box begins.
     [](QWidget* w) { frameWithBoxAt(w, 17); },
     "chkHouseholds runs over the border of fraLevel"},
    {"BoxInsideTheFrameLine", [](QWidget* w) { frameWithBoxAt(w, 24); }, nullptr},
    {"BoxOverTheFrameCaption",
     [](QWidget* w) {
         auto* frame = new QGroupBox(u"Address Types"_s, w);
         frame->setObjectName(u"Frame1"_s);
         frame->setGeometry(10, 10, 200, 150);
         // Row 0 of the frame is where its caption is drawn, and a box from column 5 to 154 lies
         // right over it.
         box(frame, u"txtType"_s, {5, 0, 150, 20});
     },
     "txtType covers the caption of Frame1"},
};

class LayoutCheck : public ::testing::TestWithParam<Case>
{
};

TEST_P(LayoutCheck, FindsTheFaultOfTheWindow)
{
    QWidget window;
    window.resize(300, 200);
    GetParam().build(&window);
    const QStringList faults = pendrel::test::layoutFaults(&window);
    if (GetParam().fault == nullptr) {
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    } else {
        // ASSERT stops the test here when the list is empty, since first() must not be called on
        // an empty list.
        ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
        EXPECT_TRUE(faults.first().contains(QString::fromLatin1(GetParam().fault)))
            << faults.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A panel that reaches out of the window cuts what it holds past the
// window's edge.
TEST(LayoutCheckWindowEdge, FindsControlsPastTheWindowsEdge)
{
    QWidget window;
    window.resize(300, 200);
    auto* panel = new QWidget(&window);
    panel->setObjectName(u"frPanel"_s);
    // The panel takes columns 250 to 349 of a window 300 wide. Inside it txtZip ends at window
    // column 289 and still shows, while txtCity runs from 290 to 319 and is cut, though both fit
    // in the panel itself. That makes two faults and not three.
    panel->setGeometry(250, 10, 100, 50);
    box(panel, u"txtZip"_s, {10, 10, 30, 20});
    box(panel, u"txtCity"_s, {40, 10, 30, 20});
    const QStringList faults = pendrel::test::layoutFaults(&window);
    ASSERT_EQ(faults.size(), 2) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].startsWith(u"frPanel reaches outside its parent"_s))
        << faults[0].toStdString();
    EXPECT_TRUE(faults[1].startsWith(u"frPanel/txtCity reaches past the window's edge"_s))
        << faults[1].toStdString();
}

// A window inside a main window shows what its frame's inside holds: a row
// of buttons below it is hidden however tall the window itself is.
TEST(LayoutCheckInFrame, FindsControlsBelowTheFramesInside)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(800, 600);
    auto* window = new QWidget;
    // The fixed size keeps the window at 300 x 200 when its frame is smaller, so the frame cuts it
    // instead of shrinking it. The button ends at row 194, inside the window's own height.
    window->setFixedSize(300, 200);
    auto* close = new QPushButton(u"Close"_s, window);
    close->setObjectName(u"cmdClose"_s);
    close->setGeometry(200, 170, 80, 25);
    QMdiSubWindow* frame = area->addSubWindow(window);
    main.show();
    frame->show();
    // This size includes the title bar and borders, so the space inside is less than 200 high and
    // the button's lower rows are lost.
    frame->resize(300, 200);
    QCoreApplication::processEvents();
    const QStringList cut = pendrel::test::layoutFaults(window);
    ASSERT_EQ(cut.size(), 1) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(cut.first().startsWith(u"cmdClose reaches outside the window's client area"_s))
        << cut.first().toStdString();

    // Adding the frame's margins to the window's size makes the inside exactly 300 x 200, and the
    // fault goes away with nothing else changed.
    frame->resize(window->size().grownBy(frame->contentsMargins()));
    QCoreApplication::processEvents();
    EXPECT_EQ(pendrel::test::layoutFaults(window), QStringList());
}

// A button may stand over the free stretch of a report viewer's tool bar,
// not over a control of the bar or over the pages.
TEST(LayoutCheckReports, FindsButtonsOverAViewersControls)
{
    struct Case
    {
        int left;
        int top;
        const char16_t* fault;  // nullptr for none
    };
    // The button is 72 x 20. The first two rows put it in the tool bar, at columns 400 to 471 over
    // free space and 855 to 926 over a control; the third is the first place again, moved down
    // onto the pages.
    const Case cases[] = {
        {400, 2, nullptr},
        {855, 2, u"CRViewer1 overlaps cmdClose"},
        {400, 40, u"CRViewer1 overlaps cmdClose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left * 1000 + c.top);
        QWidget window;
        window.resize(1000, 300);
        auto* viewer = new pendrel::report::CRViewer(&window);
        viewer->setObjectName(u"CRViewer1"_s);
        viewer->setGeometry(0, 0, 1000, 300);
        // Created after the viewer, so the button lies above it.
        auto* close = new QPushButton(u"Close"_s, &window);
        close->setObjectName(u"cmdClose"_s);
        close->setGeometry(c.left, c.top, 72, 20);
        window.show();
        QCoreApplication::processEvents();
        const QStringList faults = pendrel::test::layoutFaults(&window);
        if (c.fault) {
            ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
            EXPECT_TRUE(faults.first().startsWith(QString::fromUtf16(c.fault)))
                << faults.first().toStdString();
        } else {
            EXPECT_EQ(faults, QStringList());
        }
    }
}

// A report heading prints in its own font within its box, and the box
// within the page's printable width (Letter with inch margins: 9,360 twips
// upright, 12,960 across); a rule under the headings spans them all.
TEST(LayoutCheckReports, FindsHeadingsCutByTheirBoxOrByThePage)
{
    struct Case
    {
        int left;
        int width;
        int orientation;
        int rule;
        QStringList faults;  // words each fault names, in order
    };
    // A heading at 7800 with a width of 2200 ends at 10000. That is 640 past the upright page's
    // 9360, but inside the 12960 of the page across, where only a rule that ends at 9360 is at
    // fault. In the last row the heading fits and the rule itself is 140 too long.
    const Case cases[] = {
        {0, 900, 1, 9360, {u"heading tDayofWeek \"Day of Week\" needs"_s}},
        {0, 2200, 1, 9360, {}},
        {7800, 2200, 1, 9360,
         {u"tDayofWeek runs past the printable width: it takes 7800 to 10000 twips of 9360"_s,
          u"rule lHeading (0 to 9360 twips) stops short of heading tDayofWeek"_s}},
        {7800, 2200, 2, 12960, {}},
        {7800, 2200, 2, 9360, {u"rule lHeading (0 to 9360 twips) stops short of heading tDayofWeek"_s}},
        {0, 2200, 1, 9500, {u"lHeading runs past the printable width"_s}},
    };
    for (const Case& c : cases) {
        // The largest value is 780,022,002, which still fits an int.
        SCOPED_TRACE(c.left * 100000 + c.width * 10 + c.orientation);
        pendrel::report::ReportDesign design(u"Dates"_s);
        design.setPaperSize(1);
        design.setPaperOrientation(c.orientation);
        // 1440 twips are one inch: Letter is 12240 wide upright, and 12240 - 2 x 1440 = 9360.
        design.setLeftMargin(1440);
        design.setRightMargin(1440);
        pendrel::report::Section& header =
            design.addSection(u"sPageHeader"_s, pendrel::report::PageHeader, 400);
        pendrel::report::ReportObject& heading =
            header.add(u"tDayofWeek"_s, pendrel::report::TextObject);
        heading.setText(u"Day of Week"_s);
        heading.Font().setSize(11);
        heading.Font().setBold(true);
        heading.setLeft(c.left);
        heading.setWidth(c.width);
        heading.setHeight(300);
        pendrel::report::ReportObject& rule =
            header.add(u"lHeading"_s, pendrel::report::LineObject);
        // Below the heading's height of 300 and inside the section's 400.
        rule.setTop(360);
        rule.setWidth(c.rule);

        QWidget window;
        window.resize(400, 300);
        auto* viewer = new pendrel::report::CRViewer(&window);
        viewer->setObjectName(u"CRViewer1"_s);
        viewer->setGeometry(0, 0, 400, 300);
        viewer->setReportSource(&design);
        const QStringList faults = pendrel::test::layoutFaults(&window);
        ASSERT_EQ(faults.size(), c.faults.size()) << faults.join(u'\n').toStdString();
        for (qsizetype i = 0; i < faults.size(); ++i)
            EXPECT_TRUE(faults[i].contains(c.faults[i])) << faults[i].toStdString();
        // The design is local to the loop body, so the viewer lets go of it before the body ends.
        // When an ASSERT leaves early, the window, declared after the design, is still destroyed
        // first.
        viewer->setReportSource(nullptr);
    }
}

} // namespace
