// The layout check of the window tests: what it finds and what the design
// may do on purpose, on small windows built for each case.

#include "tests/support/layoutcheck.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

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

QLineEdit* box(QWidget* parent, const QString& name, QRect place)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(place);
    return e;
}

const Case kCases[] = {
    {"SideBySide",
     [](QWidget* w) {
         label(w, u"lblName"_s, u"Name:"_s, {10, 10, 60, 20});
         box(w, u"txtName"_s, {75, 10, 100, 20});
     },
     nullptr},
    {"BoxRunsUnderTheNextCaption",
     [](QWidget* w) {
         box(w, u"txtFirstName"_s, {10, 10, 120, 20});
         label(w, u"lblLastName"_s, u"Last:"_s, {120, 10, 60, 20});
     },
     "txtFirstName overlaps lblLastName"},
    {"EdgesSharingOnePixel",
     [](QWidget* w) {
         box(w, u"txtCity"_s, {10, 10, 101, 20});
         box(w, u"txtState"_s, {110, 10, 60, 20});
     },
     nullptr},
    {"HiddenSibling",
     [](QWidget* w) {
         box(w, u"txtTypes"_s, {10, 10, 120, 20})->hide();
         box(w, u"cmbTypes"_s, {10, 10, 120, 20});
     },
     nullptr},
    {"CoveredByAnOpaqueFrame",
     [](QWidget* w) {
         label(w, u"lblHelp"_s, u"Press F1"_s, {20, 20, 60, 20});
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frListing"_s);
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
         box(frame, u"txtName"_s, {10, 10, 80, 20});
     },
     nullptr},
    {"OverAControlOfAClearFrame",
     [](QWidget* w) {
         label(w, u"lblHelp"_s, u"Press F1"_s, {20, 20, 60, 20});
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frListing"_s);
         frame->setGeometry(10, 10, 200, 100);
         box(frame, u"txtName"_s, {10, 10, 80, 20});
     },
     "lblHelp overlaps frListing"},
    {"ReachesOutOfItsFrame",
     [](QWidget* w) {
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frDetails"_s);
         frame->setGeometry(10, 10, 100, 100);
         box(frame, u"txtZip"_s, {50, 10, 80, 20});
     },
     "frDetails/txtZip reaches outside its parent"},
    {"ClippedAwayBelowItsFrame",
     [](QWidget* w) {
         auto* frame = new QWidget(w);
         frame->setObjectName(u"frDetails"_s);
         frame->setGeometry(10, 10, 100, 100);
         new QPushButton(u"OK"_s, frame);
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
    {"BoxOverTheFrameCaption",
     [](QWidget* w) {
         auto* frame = new QGroupBox(u"Address Types"_s, w);
         frame->setObjectName(u"Frame1"_s);
         frame->setGeometry(10, 10, 200, 150);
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
        ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
        EXPECT_TRUE(faults.first().contains(QString::fromLatin1(GetParam().fault)))
            << faults.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
