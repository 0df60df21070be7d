#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace pendrel {

// One control's recorded place, in whole twips, and its font size in points.
// Places are 32-bit: a window on a large screen is wider than 32767 twips.
struct ControlLayoutEntry
{
    int32_t TabIndex = 0;
    QString Name;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    float FontSize = 0.0f;
};

// The layout recorded last, of one window at a time, and the inner size of
// that window when it was recorded (0 until then).
inline QList<ControlLayoutEntry> ControlLayout;
inline int32_t LayoutBaseHeight = 0;
inline int32_t LayoutBaseWidth = 0;

// The ratios of the last rescaling (0 before the first).
inline double HeightRatio = 0.0;
inline double WidthRatio = 0.0;

// A window's controls are its widgets that carry a tab index; the index is
// the key by which a rescaling finds a recorded control again.
void setTabIndex(QWidget* control, int tabIndex);
std::optional<int> tabIndexOf(const QWidget* control);

// The controls of a window, in the order of its widget tree.
QList<QWidget*> layoutControls(QWidget* window);

// Where a recorded control goes at the given ratios, in twips and points.
struct ControlPlacement
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double fontSize = 0;
};
ControlPlacement rescaledPlacement(const ControlLayoutEntry& entry, double heightRatio,
                                   double widthRatio);

// Records the place and font size of every control of the window and the
// window's inner size; a minimized window records nothing.
void SaveControlLayout(QWidget* window);

// Forgets the layout recorded last: a window that starts loading has not
// recorded its own yet, and must not be rescaled from another's meanwhile.
void ForgetControlLayout();

// Moves and sizes every recorded control of the window by the ratio of its
// inner size now to its size when recorded, in Arial, not bold, its font
// scaled by the smaller of the two ratios; a combo box
// keeps the height its font gives it. What a frame holds then stays below
// its caption and inside its line, and a caption that needs more room than
// it finds inside the window takes a smaller font: the window keeps its
// size. Nothing happens before a layout has been recorded, or to a
// minimized window.
void ResizeControls(QWidget* window);

// Rescales the window's controls to its size.
void ResizeForm(QWidget* window);

} // namespace pendrel
