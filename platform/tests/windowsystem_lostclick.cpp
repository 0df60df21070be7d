// Keys typed on after a click the program lost (given to a window of it
// gone by the time the program read it) go nowhere until the user pauses or
// a key typed after the click moves the focus. The toolkit reads the window
// system's queue ahead of what it delivers, so the keys are judged as they
// are read, while a focus move is dated by the input being delivered.

#include "platform/windowsystem/keysforawindowgone.h"
#include "tests/support/systeminput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace pendrel;

namespace {

// A window id no window of the program has: the window a click was lost to.
constexpr uint32_t kGoneWindow = 0x7ff0001;
constexpr uint32_t kClickAt = 10000;

bool readClick(KeysForAWindowGone& keys, uint32_t time)
{
    xcb_button_press_event_t click{};
    click.response_type = XCB_BUTTON_PRESS;
    click.detail = 1;
    click.event = kGoneWindow;
    click.time = time;
    return keys.nativeEventFilter("xcb_generic_event_t", &click, nullptr);
}

// True when the key pressed at `time` is dropped as the window system's
// queue is read.
bool readKeyDropped(KeysForAWindowGone& keys, uint32_t time)
{
    xcb_key_press_event_t key{};
    key.response_type = XCB_KEY_PRESS;
    key.detail = 38;
    key.event = kGoneWindow + 1;
    key.time = time;
    return keys.nativeEventFilter("xcb_generic_event_t", &key, nullptr);
}

} // namespace

TEST(LostClick, KeysAfterItGoNowhereUntilAPauseOrAFocusMoveTypedAfterIt)
{
    struct Case
    {
        const char* name;
        // The stamp of the Tab the toolkit delivers once the keys after
        // the click have been read, or 0 for none.
        uint32_t tabAt;
        uint32_t laterKeyAt;
        bool laterKeyDropped;
    };
    const Case cases[] = {
        // The Alt+C typed before the click opens its window only now.
        {"a focus move typed before the click", kClickAt - 100, kClickAt + 140, true},
        {"a focus move typed after the click", kClickAt + 120, kClickAt + 140, false},
        {"no focus move, no pause", 0, kClickAt + 140, true},
        {"no focus move, then a pause", 0, kClickAt + 100 + 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(new QLineEdit(&window));
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus();
        QCoreApplication::processEvents();

        KeysForAWindowGone keys;
        qApp->installEventFilter(&keys);
        EXPECT_FALSE(readClick(keys, kClickAt));
        EXPECT_TRUE(readKeyDropped(keys, kClickAt + 100));
        if (c.tabAt != 0) {
            test::systemKeyAt(first, Qt::Key_Tab, c.tabAt);
            QCoreApplication::processEvents();
            ASSERT_FALSE(first->hasFocus()) << "the Tab moved the focus";
        }
        EXPECT_EQ(readKeyDropped(keys, c.laterKeyAt), c.laterKeyDropped);
        qApp->removeEventFilter(&keys);
    }
}
