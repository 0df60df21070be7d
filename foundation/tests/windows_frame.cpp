// A top-level window put in place by its frame, and kept on the screens
// there are.

#include "foundation/windows/frameplacement.h"

#include "tests/support/printers.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

struct ScreenCase
{
    const char* name;
    QRect outer;
    QList<QRect> areas;
    QRect expected;
};

TEST(KeepOnScreen, MovesAWindowWhollyOntoAScreenThatIsThere)
{
    const QRect laptop(0, 0, 1024, 768);
    // A tall screen beside a shorter one whose top lies lower: the desktop's
    // span holds places that no screen shows.
    const QRect tall(0, 0, 1920, 1080);
    const QRect lower(1920, 300, 1280, 720);
    const ScreenCase cases[] = {
        {"on the screen stays", QRect(100, 80, 900, 650), {laptop}, QRect(100, 80, 900, 650)},
        {"filling the screen stays", laptop, {laptop}, laptop},
        {"past the right and bottom comes in", QRect(500, 400, 900, 700), {laptop},
         QRect(124, 68, 900, 700)},
        {"title bar above the screen comes down", QRect(100, -40, 900, 650), {laptop},
         QRect(100, 0, 900, 650)},
        {"left of the screen comes in", QRect(-300, 10, 900, 650), {laptop},
         QRect(0, 10, 900, 650)},
        {"larger than the screen is cut to it", QRect(200, 100, 1400, 1000), {laptop}, laptop},
        {"on a screen that has gone comes to the nearest", QRect(2000, 100, 900, 650), {laptop},
         QRect(124, 100, 900, 650)},
        {"above the lower screen comes down onto it", QRect(2000, 100, 900, 500), {tall, lower},
         QRect(2000, 300, 900, 500)},
        {"mostly on the tall screen stays there", QRect(1500, 100, 600, 500), {tall, lower},
         QRect(1320, 100, 600, 500)},
        {"no screens: as it was", QRect(5000, 5000, 900, 650), {}, QRect(5000, 5000, 900, 650)},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepOnScreen(c.outer, c.areas), c.expected);
    }
}

// The frame the window system gives covers the place and size asked for:
// title bar and borders are taken from the inside, not added around it.
TEST(PlaceFrame, TheFrameCoversThePlaceAndSizeGiven)
{
    QWidget window;
    window.move(0, 0);
    window.show();
    QCoreApplication::processEvents();
    const QMargins frame = frameMargins(&window);
    ASSERT_FALSE(frame.isNull()) << "the window system draws no frame here";
    const QRect outer(40, 30, 500, 400);
    for (int i = 0; i < 3; ++i) {
        bool ran = false;
        placeFrame(&window, outer, [&] {
            // What comes after sees the window in place.
            EXPECT_EQ(window.frameGeometry(), outer);
            ran = true;
        });
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
        EXPECT_EQ(window.frameGeometry(), outer);
        EXPECT_EQ(window.geometry(), outer.marginsRemoved(frame));
    }
}

} // namespace
} // namespace pendrel
