// Centring child windows and the main window's size limits.

#include "foundation/windows/centerchild.h"
#include "foundation/windows/mainwindowlimits.h"
#include "foundation/windows/windowmetrics.h"
#include "platform/forms/forms.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

struct Centring
{
    QSizeF main;   // the main window's inner size, twips
    QSizeF child;  // the child's outer size, twips
    QPointF place;
};

TEST(CenterChild, PlacesAboveTheCentreButNeverAboveTheTop)
{
    const Centring cases[] = {
        {{12000, 9000}, {6000, 3000}, {3000, 2200}},
        {{12000, 9000}, {6000, 7398}, {3000, 1}},     // just below the inner height - 1600
        {{12000, 9000}, {6000, 7400}, {3000, 0}},
        {{12000, 9000}, {6000, 7401}, {3000, 0}},     // would stand above the top
        {{12000, 9000}, {6000, 12000}, {3000, 0}},
        {{6000, 9000}, {8000, 3000}, {-1000, 2200}},  // wider than the main window: left of 0
        {{12001, 9001}, {0, 0}, {6000.5, 3700.5}},
    };
    for (const Centring& c : cases)
        EXPECT_EQ(centerChildPosition(c.main, c.child), c.place)
            << c.child.width() << " x " << c.child.height();
}

TEST(CenterChild, MovesTheWindowWithinTheFirstLoadedWindow)
{
    Form* main = Forms::create<Form>(QStringLiteral("frmMDI"));
    main->resize(800, 600);  // 12000 x 9000 twips
    QWidget child;
    child.resize(400, 200);  // 6000 x 3000 twips
    child.move(5, -40);
    CenterChild(&child);
    EXPECT_EQ(child.pos(), QPoint(200, 147));  // 2200 twips is 146.7 pixels

    // A main window's inner area is its central widget.
    auto* central = new QWidget;
    main->setCentralWidget(central);
    main->show();
    central->resize(700, 500);
    EXPECT_EQ(scaleSizeTwips(main), QSize(10500, 7500));
}

TEST(CenterChild, WithoutMainWindowOnlyKeepsTheTopOnShow)
{
    QWidget child;
    child.resize(400, 200);
    child.move(30, -40);
    CenterChild(&child);
    EXPECT_EQ(child.pos(), QPoint(30, 0));
}

TEST(MainWindowLimits, InnerLimitsLeaveRoomForTheFrame)
{
    EXPECT_EQ(innerLimit(MainWindowMinimumSize, QSize(0, 0)), QSize(750, 550));
    EXPECT_EQ(innerLimit(MainWindowMinimumSize, QSize(10, 30)), QSize(740, 520));
    EXPECT_EQ(innerLimit(MainWindowMaximumSize, QSize(10, 30)), QSize(4990, 4970));
    EXPECT_EQ(innerLimit(QSize(5, 5), QSize(10, 30)), QSize(0, 0));
}

TEST(MainWindowLimits, HookSetsAndUnhookRestoresTheLimits)
{
    Form* main = Forms::create<Form>(QStringLiteral("frmMDI"));
    main->setMinimumSize(100, 80);
    HookMainWindow();
    EXPECT_EQ(main->minimumSize(), QSize(750, 550));
    EXPECT_EQ(main->maximumSize(), QSize(5000, 5000));
    main->resize(300, 9000);
    EXPECT_EQ(main->size(), QSize(750, 5000));
    UnhookMainWindow();
    EXPECT_EQ(main->minimumSize(), QSize(100, 80));
    EXPECT_EQ(main->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Hooking twice keeps the limits from before the first hook.
    HookMainWindow(main);
    HookMainWindow(main);
    UnhookMainWindow(main);
    EXPECT_EQ(main->minimumSize(), QSize(100, 80));
}

} // namespace
} // namespace pendrel
