/*
 * Works out the main window's start-up place and state from the stored options. Size and place are
 * settled first, then the state by a fixed order of precedence.
 */
#include "shell/placement.h"

#include "foundation/windows/clsmonitors.h"
#include "platform/runtime/numbers.h"

namespace pendrel {

StartPlacement startPlacement(const OptionReader& option, QSize screenTwips,
                              const QRect& desktopPixels, bool startedMinimized,
                              const std::function<bool()>& reminderAlert)
{
    StartPlacement place;
    const int defaultWidth = qMin(screenTwips.width(), MaxDefaultWidthTwips);
    const int defaultHeight = screenTwips.height();

    place.width = CLng(option(707, defaultWidth));
    place.height = CLng(option(708, defaultHeight));
    const QPoint kept = keepOnDesktop(QPoint(CLng(option(706, 0)), CLng(option(705, 0))),
                                      desktopPixels);
    place.left = kept.x();
    place.top = kept.y();

    // Full screen wins over a minimised start, so the reminder alert does not run here.
    if (option(704, 1) == 1) {
        place.state = StateMaximized;
    } else if (startedMinimized) {
        place.reminderRan = true;
        // Without a callback this counts as no report opened, and the window stays minimised.
        const bool reportOpened = reminderAlert ? reminderAlert() : false;
        place.state = reportOpened ? StateNormal : StateMinimized;
    } else if (option(709, -1) == 1) {
        // A stored minimised state (1) comes up as normal; other values pass through, and a
        // missing one gives maximised (2).
        place.state = StateNormal;
    } else {
        place.state = CInt(option(709, 2));
    }
    return place;
}

} // namespace pendrel
