// Monitors, the virtual desktop they span, and the edition icons.

#include "foundation/windows/clsmonitors.h"
#include "foundation/windows/seticon.h"

#include "tests/support/printers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

// A monitor whose work area leaves a 40-pixel panel at its bottom.
MonitorArea screen(int left, int top, int width, int height)
{
    // The two rectangles differ in height alone: a monitor 1080 high at top 0 has its WorkBottom
    // at 1040.
    return {QRect(left, top, width, height), QRect(left, top, width, height - 40)};
}

clsMonitors monitorsOf(QList<MonitorArea> screens)
{
    // The lambda holds its own copy of the list, because clsMonitors keeps the function and calls
    // it again for later questions, when the parameter here is gone.
    return clsMonitors([screens] { return screens; });
}

TEST(Monitors, TwoSideBySideAreListedOnceEach)
{
    const clsMonitors monitors =
        monitorsOf({screen(0, 0, 1920, 1080), screen(1920, 0, 1920, 1080)});
    ASSERT_EQ(monitors.Monitors.size(), 2);
    const clsMonitor* right = monitors.Monitor(QStringLiteral("2"));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->Handle, 2);
    // The rectangles serve to compare four numbers at once. Right is 1920 + 1920 = 3840, one past
    // the last pixel column, 3839.
    EXPECT_EQ(QRect(QPoint(right->Left, right->Top), QPoint(right->Right, right->Bottom)),
              QRect(QPoint(1920, 0), QPoint(3840, 1080)));
    EXPECT_EQ(right->Width, 1920);
    EXPECT_EQ(right->Height, 1080);
    EXPECT_EQ(right->WorkBottom, 1040);
    EXPECT_EQ(monitors.Monitor(QStringLiteral("1"))->Left, 0);
    EXPECT_EQ(monitors.Monitor(QStringLiteral("3")), nullptr);
    EXPECT_EQ(QRect(monitors.DesktopLeft(), monitors.DesktopTop(), monitors.DesktopWidth(),
                    monitors.DesktopHeight()),
              QRect(0, 0, 3840, 1080));
}

TEST(Monitors, DesktopReachesMonitorsAtNegativeCoordinates)
{
    const clsMonitors monitors =
        monitorsOf({screen(0, 0, 1920, 1080), screen(-1280, -200, 1280, 1024)});
    // The left and top edges come from the second monitor, the far ones from the first: 1920 +
    // 1280 = 3200 across and 1080 + 200 = 1280 down, as the second monitor already ends at 824.
    EXPECT_EQ(monitors.DesktopLeft(), -1280);
    EXPECT_EQ(monitors.DesktopTop(), -200);
    EXPECT_EQ(monitors.DesktopWidth(), 3200);
    EXPECT_EQ(monitors.DesktopHeight(), 1280);
}

TEST(Monitors, RestoredPositionStaysOnTheDesktop)
{
    // Down, the desktop runs from -3000 to 16200 twips. Both limits still count as on it, so 28800
    // is kept and 28801 goes to 0. The axes are judged apart: {-19201, 900} loses its x and keeps
    // its y.
    const QRect desktop(-1280, -200, 3200, 1280);  // pixels; -19200 .. 28800 twips across
    const struct
    {
        QPoint stored;
        QPoint kept;
    } cases[] = {
        {{1500, 900}, {1500, 900}},
        {{-15000, -1500}, {-15000, -1500}},  // on the monitor left of the primary one
        {{-19200, -3000}, {-19200, -3000}},
        {{-19201, 900}, {0, 900}},
        {{28800, 16200}, {28800, 16200}},
        {{28801, 16201}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepOnDesktop(c.stored, desktop), c.kept)
            << c.stored.x() << ", " << c.stored.y();
    // One monitor: negative positions go back to 0.
    EXPECT_EQ(keepOnDesktop(QPoint(-15, -15), QRect(0, 0, 1920, 1080)), QPoint(0, 0));
}

TEST(Monitors, PointsAndWindowsFindTheirMonitor)
{
    // the second monitor is shorter: below it lies no monitor
    const QList<MonitorArea> screens = {screen(0, 0, 1920, 1080), screen(1920, 0, 1280, 1024)};
    const clsMonitors monitors = monitorsOf(screens);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(1, 1, MONITOR_DEFAULTTONULL), 1);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(1920, 0, MONITOR_DEFAULTTONULL), 2);
    // The point is in the second monitor's columns but below its last row, 1023, so no monitor
    // holds it and the flag decides.
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(2000, 1050, MONITOR_DEFAULTTONULL), 0);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(2000, 1050, MONITOR_DEFAULTTOPRIMARY), 1);
    // The second monitor is 1050 - 1023 = 27 rows away, the first 3000 - 1919 = 1081 columns.
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(3000, 1050, MONITOR_DEFAULTTONEAREST), 2);
    EXPECT_EQ(monitors.GetMonitorFromXYPoint(5000, 0, MONITOR_DEFAULTTONEAREST), 2);
    // a rectangle over both belongs to the one holding its larger part
    EXPECT_EQ(clsMonitors::monitorForRect(screens, QRect(1800, 100, 400, 300), 0), 2);
    // Columns 1700 to 1919 give the first monitor 220 of the 400, leaving 180 for the second.
    // Starting at 1800, the shares are 120 and 280.
    EXPECT_EQ(clsMonitors::monitorForRect(screens, QRect(1700, 100, 400, 300), 0), 1);
    EXPECT_EQ(clsMonitors::monitorForRect({}, QRect(0, 0, 1, 1), MONITOR_DEFAULTTOPRIMARY), 0);
}

TEST(Monitors, CentresOnTheWorkAreaAtTheMonitorsCorner)
{
    const clsMonitors monitors =
        monitorsOf({screen(0, 0, 1920, 1080), screen(1920, 0, 1920, 1080)});
    const clsMonitor& right = *monitors.Monitor(QStringLiteral("2"));
    // work area 28800 x 15600 twips
    EXPECT_EQ(clsMonitors::centredOnMonitor(right, QSize(6000, 3000)), QPoint(40200, 6300));
    // Integer division drops the half twip: 22799 / 2 = 11399 and 12599 / 2 = 6299, added to the
    // monitor's corner at (28800, 0).
    EXPECT_EQ(clsMonitors::centredOnMonitor(right, QSize(6001, 3001)), QPoint(40199, 6299));
    // A form wider than the work area is still centred: (28800 - 40000) / 2 = -5600, so it starts
    // left of the monitor's own edge at 28800.
    EXPECT_EQ(clsMonitors::centredOnMonitor(right, QSize(40000, 3000)), QPoint(23200, 6300));

    QWidget reference;
    // This place is on the second monitor, so the form goes there: (1920 - 400) / 2 = 760 pixels
    // from its left edge and (1040 - 200) / 2 = 420 down.
    reference.setGeometry(2500, 100, 300, 200);
    QWidget form;
    form.resize(400, 200);
    monitors.CenterFormOnMonitor(&form, &reference);
    EXPECT_EQ(form.pos(), QPoint(1920 + 760, 420));
    monitors.CenterFormOnMonitor(&form);  // the primary monitor
    EXPECT_EQ(form.pos(), QPoint(760, 420));
}

TEST(Monitors, WithoutScreensOneEmptyRecordUnderZero)
{
    const clsMonitors monitors = monitorsOf({});
    // Refresh puts in one default record, so the list has a first entry even here, while the
    // desktop is a null rectangle with no width.
    ASSERT_EQ(monitors.Monitors.size(), 1);
    EXPECT_NE(monitors.Monitor(QStringLiteral("0")), nullptr);
    EXPECT_EQ(monitors.DesktopLeft(), 0);
    EXPECT_EQ(monitors.DesktopWidth(), 0);
}

TEST(Monitors, TheRunningSystemsScreens)
{
    const clsMonitors monitors;
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    ASSERT_GE(monitors.Monitors.size(), 1);
    // This holds because the default source moves the primary screen to the front of its list.
    EXPECT_EQ(monitors.Monitors.first().Width, primary.width());
    EXPECT_LE(monitors.DesktopLeft(), primary.left());
    EXPECT_GE(monitors.DesktopWidth(), primary.width());
}

TEST(EditionIcons, EachEditionHasABigAndASmallPicture)
{
    for (const QString& name : {QStringLiteral("PND"), QStringLiteral("PNO")}) {
        const QIcon icon = editionIcon(name);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32))) << name.toStdString();
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16))) << name.toStdString();
    }
    EXPECT_NE(editionIcon(QStringLiteral("PND")).pixmap(32).toImage().pixel(3, 16),
              editionIcon(QStringLiteral("PNO")).pixmap(32).toImage().pixel(3, 16));
    EXPECT_TRUE(editionIcon(QStringLiteral("XYZ")).isNull());
}

TEST(EditionIcons, SetIconReachesTheTopOwnerOnlyWhenAsked)
{
    QWidget owner;
    // The window flags make middle and dialog windows of their own although they have parents, so
    // the owner is two steps up from the dialog.
    QWidget middle(&owner, Qt::Window);
    QWidget dialog(&middle, Qt::Dialog);
    SetIcon(&dialog, QStringLiteral("PNO"), false);
    EXPECT_FALSE(dialog.windowIcon().availableSizes().isEmpty());
    EXPECT_TRUE(owner.windowIcon().availableSizes().isEmpty());

    SetIcon(&dialog, QStringLiteral("PND"), true);
    EXPECT_FALSE(owner.windowIcon().availableSizes().isEmpty());
    // The pictures are compared as images because QIcon has no equality operator.
    EXPECT_EQ(owner.windowIcon().pixmap(32).toImage(), dialog.windowIcon().pixmap(32).toImage());
    EXPECT_EQ(owner.windowIcon().pixmap(32).toImage(),
              editionIcon(QStringLiteral("PND")).pixmap(32).toImage());

    SetIcon(&dialog, QStringLiteral("XYZ"), false);  // an unknown icon takes the icon away
    EXPECT_TRUE(dialog.windowIcon().availableSizes().isEmpty());
}

} // namespace
} // namespace pendrel
