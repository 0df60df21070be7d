/*
 * Plays a script of key presses, clicks and waits into the X server from a second thread. The
 * chained calls only append steps; go starts the thread, and run carries the steps out in order,
 * sleeping after each. The connection and the steps are not locked, so the script must be complete
 * before go is called. A failure in the constructor does not stop the script: run still keeps its
 * timing but skips the actions.
 */
#include "tests/support/realuser.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <map>

namespace pendrel::test {

namespace {

// Keysyms of the left-hand modifier keys, which key() holds down around the key itself.
constexpr unsigned ShiftL = 0xffe1;
constexpr unsigned ControlL = 0xffe3;
constexpr unsigned AltL = 0xffe9;

} // namespace

struct RealUser::Connection
{
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    // The keycode that gives each keysym unshifted.
    std::map<unsigned, xcb_keycode_t> keycodes;

    // xcb_connect hands out a connection object even when it fails, and that one has to be
    // released too.
    ~Connection()
    {
        if (c != nullptr)
            xcb_disconnect(c);
    }

    // Sends one faked event and waits until the server has taken it, so
    // that the pace between steps is the pace the program meets.
    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0)
    {
        // Motion names the root window, so x and y are screen coordinates. Keys and buttons carry
        // no place: they act at the current focus and pointer.
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root : 0,
                            x, y, 0);
        // The focus itself is of no interest. Its reply can only come after the server has handled
        // the event sent before it, which makes this the wait.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    // A keysym that no key gives unshifted is silently dropped; on a US layout "!" sends nothing.
    void press(unsigned keysym, bool down)
    {
        const auto found = keycodes.find(keysym);
        if (found != keycodes.end())
            fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, found->second);
    }
};

RealUser::RealUser() : mX(std::make_unique<Connection>())
{
    mX->c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(mX->c)) {
        failure = QStringLiteral("no X display to send input to");
        return;
    }
    // This reply belongs to xcb and must not be freed, unlike the keyboard mapping below.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(mX->c, &xcb_test_id);
    if (xtest == nullptr || !xtest->present) {
        failure = QStringLiteral("the X server has no test extension");
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(mX->c);
    mX->root = xcb_setup_roots_iterator(setup).data->root;
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        mX->c, xcb_get_keyboard_mapping(mX->c, setup->min_keycode, count), nullptr);
    if (mapping == nullptr) {
        failure = QStringLiteral("the X server gave no keyboard mapping");
        return;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    // The table holds keysyms_per_keycode entries for each key, the unshifted one first. With 7
    // per key and a lowest keycode of 8, code 2 reads entry 14 and stands for keycode 10. Zero
    // means no symbol, and of several keys with the same keysym the first is kept.
    for (int code = 0; code < count; ++code) {
        const xcb_keysym_t unshifted = keysyms[code * mapping->keysyms_per_keycode];
        if (unshifted != 0 && !mX->keycodes.count(unshifted))
            mX->keycodes[unshifted] = xcb_keycode_t(setup->min_keycode + code);
    }
    free(mapping);
}

// The thread uses the steps and the connection, so it must end before the members go; destroying a
// joinable std::thread would also end the program.
RealUser::~RealUser()
{
    if (mThread.joinable())
        mThread.join();
}

// One step holds the whole stroke: F4 with Alt sends Alt down, F4 down, F4 up, Alt up. The step
// takes the pace in force when it is added.
RealUser& RealUser::key(unsigned keysym, unsigned modifiers)
{
    mSteps.push_back({[this, keysym, modifiers] {
                          const std::pair<unsigned, unsigned> held[] = {
                              {Control, ControlL}, {Alt, AltL}, {Shift, ShiftL}};
                          for (const auto& [modifier, sym] : held)
                              if (modifiers & modifier)
                                  mX->press(sym, true);
                          mX->press(keysym, true);
                          mX->press(keysym, false);
                          for (const auto& [modifier, sym] : held)
                              if (modifiers & modifier)
                                  mX->press(sym, false);
                      },
                      mPace});
    return *this;
}

// Each character is a step of its own with its own pace: "Ab" becomes Shift with a, then b.
RealUser& RealUser::type(const QString& text)
{
    for (const QChar c : text) {
        if (c.isUpper())
            key(c.toLower().unicode(), Shift);
        else
            key(c.unicode());
    }
    return *this;
}

RealUser& RealUser::click(QPoint global)
{
    mSteps.push_back({[this, global] {
                          mX->fake(XCB_MOTION_NOTIFY, 0, int16_t(global.x()), int16_t(global.y()));
                          mX->fake(XCB_BUTTON_PRESS, 1);
                          mX->fake(XCB_BUTTON_RELEASE, 1);
                      },
                      mPace});
    return *this;
}

// Only a reference to the flag is kept, so it must outlive the script. Running out of time is no
// failure; the script simply goes on.
RealUser& RealUser::waitFor(const std::atomic<bool>& ready, std::chrono::milliseconds timeout)
{
    mSteps.push_back({[&ready, timeout] {
                          const auto until = std::chrono::steady_clock::now() + timeout;
                          while (!ready && std::chrono::steady_clock::now() < until)
                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      },
                      mPace});
    return *this;
}

RealUser& RealUser::waitForFocus(unsigned window, std::chrono::milliseconds timeout)
{
    mSteps.push_back({[this, window, timeout] {
                          const auto until = std::chrono::steady_clock::now() + timeout;
                          while (std::chrono::steady_clock::now() < until) {
                              xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(
                                  mX->c, xcb_get_input_focus(mX->c), nullptr);
                              // A missing reply counts as not focused, and polling goes on until
                              // the time is up.
                              const bool there = focus != nullptr && focus->focus == window;
                              free(focus);
                              if (there)
                                  return;
                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                          }
                      },
                      mPace});
    return *this;
}

// This comes on top of the step before: at a pace of 30 ms, a key followed by pause(200) leaves
// about 230 ms.
RealUser& RealUser::pause(std::chrono::milliseconds time)
{
    mSteps.push_back({[] {}, time});
    return *this;
}

// Affects only steps added after it, as those already in the script hold their own delay.
RealUser& RealUser::pace(std::chrono::milliseconds time)
{
    mPace = time;
    return *this;
}

void RealUser::go(std::function<void()> onItsThread)
{
    // The thread stays joinable until the destructor, even when its script has ended, so a second
    // go does nothing.
    if (mThread.joinable())
        return;
    mThread = std::thread([this, first = std::move(onItsThread)] {
        if (first)
            first();
        run();
    });
}

void RealUser::run()
{
    mStartedAt.reserve(mSteps.size());
    for (const Step& step : mSteps) {
        mStartedAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
        if (failure.isEmpty())
            step.act();
        std::this_thread::sleep_for(step.after);
    }
    // Set last, after the final write to mStartedAt: a thread that sees finished() true can then
    // read the times without a lock.
    mFinished = true;
}

} // namespace pendrel::test
