// Where the main window comes up at start-up, from the stored window options.

#include "shell/placement.h"

#include "tests/support/printers.h"

#include <QMap>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

// Checks the start-up window placement as a table: each row gives stored options, a screen size,
// whether the program was started minimised and what the alert would answer, with the placement
// that must come out. One loop feeds every row to startPlacement through two lambdas, one standing
// in for the option store and one for the alert, so neither a window nor a database is needed.
struct PlacementCase
{
    const char* name;
    // An option left out of the map makes the lookup return the default startPlacement asks with,
    // so a missing 709 and a stored 0 are different cases.
    QMap<int, double> stored;
    QSize screenTwips;
    bool startedMinimized;
    // Counts only in rows where the alert is run; the lambda hands it back as the alert's result.
    bool reportOpened;
    StartPlacement expected;
};

// A desktop of 1920 x 1080 pixels: 28800 x 16200 twips.
const QRect kDesktop(0, 0, 1920, 1080);
const QSize kScreen(28800, 16200);

TEST(StartPlacementTable, FollowsTheStoredOptions)
{
    // Options 705 and 706 come out swapped in the expected values: 705 = 600 and 706 = 900 give
    // {900, 600, ...}. The edge rows differ by one twip: 28800 and 16200 are kept, 28801 and 16201
    // fall back to 0.
    const PlacementCase cases[] = {
        {"first start", {}, kScreen, false, false, {0, 0, 28800, 16200, StateMaximized, false}},
        {"704 = 0, 709 unset", {{704, 0}}, kScreen, false, false,
         {0, 0, 28800, 16200, StateMaximized, false}},
        {"704 = 0, 709 = 0 at stored place", {{704, 0}, {705, 600}, {706, 900}, {707, 12000}, {708, 9000}, {709, 0}},
         kScreen, false, false, {900, 600, 12000, 9000, StateNormal, false}},
        {"709 = 1 starts normal", {{704, 0}, {709, 1}}, kScreen, false, false,
         {0, 0, 28800, 16200, StateNormal, false}},
        {"negative top and left", {{704, 0}, {705, -15}, {706, -300}, {709, 0}}, kScreen, false, false,
         {0, 0, 28800, 16200, StateNormal, false}},
        {"left and top beyond the desktop", {{704, 0}, {705, 16201}, {706, 28801}, {709, 0}}, kScreen,
         false, false, {0, 0, 28800, 16200, StateNormal, false}},
        {"left and top exactly at the edge", {{704, 0}, {705, 16200}, {706, 28800}, {709, 0}}, kScreen,
         false, false, {28800, 16200, 28800, 16200, StateNormal, false}},
        {"wide screen cut to 29700", {}, QSize(38400, 16200), false, false,
         {0, 0, 29700, 16200, StateMaximized, false}},
        {"minimised, full screen: no alert", {}, kScreen, true, false,
         {0, 0, 28800, 16200, StateMaximized, false}},
        {"minimised, alert opens the report", {{704, 0}}, kScreen, true, true,
         {0, 0, 28800, 16200, StateNormal, true}},
        {"minimised, alert closed", {{704, 0}, {709, 0}}, kScreen, true, false,
         {0, 0, 28800, 16200, StateMinimized, true}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set afresh for each row, so an alert run in one cannot count for the next.
        bool alertRan = false;
        const StartPlacement got = startPlacement(
            [&](int option, int defaultValue) { return c.stored.value(option, defaultValue); },
            c.screenTwips, kDesktop, c.startedMinimized, [&] {
                alertRan = true;
                return c.reportOpened;
            });
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.state, c.expected.state);
        EXPECT_EQ(got.reminderRan, c.expected.reminderRan);
        // The lambda's own flag must agree too, so a result that reports the alert without having
        // called it fails.
        EXPECT_EQ(alertRan, c.expected.reminderRan);
    }
}

} // namespace
} // namespace pendrel
