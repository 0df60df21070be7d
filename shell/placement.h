#pragma once

#include <QRect>
#include <QSize>

#include <functional>

namespace pendrel {

// Window states as the options store them.
enum MainWindowState : int { StateNormal = 0, StateMinimized = 1, StateMaximized = 2 };

// The widest default width of the main window, in twips.
constexpr int MaxDefaultWidthTwips = 29700;

// Where and how the main window comes up at start-up: its place and size in
// twips and its window state, and whether the reminder alert ran.
struct StartPlacement
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int state = StateMaximized;
    bool reminderRan = false;
};

// Reads a number option with a default (GetNOption).
using OptionReader = std::function<double(int option, int defaultValue)>;

// Decides the start-up place from options 704 to 709: the screen's size in
// twips gives the default size (width cut to 29700); a stored top or left
// outside the virtual desktop (pixels) becomes 0. A window started
// minimised runs the reminder alert unless it starts full screen, and stays
// normal only when the user opened the reminder report.
StartPlacement startPlacement(const OptionReader& option, QSize screenTwips,
                              const QRect& desktopPixels, bool startedMinimized,
                              const std::function<bool()>& reminderAlert);

} // namespace pendrel
