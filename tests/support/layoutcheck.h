#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace pendrel::test {

// Checks how a window's controls sit at its current size and fonts, as
// measured with the fonts in use. The window is a program window or a
// dialog of any class; the pages of a tab widget are looked into, the page
// in front only. Each fault comes back as one line naming the controls:
//  - two visible sibling controls overlap (of a report viewer, its tool
//    bar's controls and its pages count, not the free stretch of the bar);
//  - a control reaches outside its parent or past the window's edge, by as
//    little as a pixel, over its frame's caption or across the line the
//    style draws around the frame; a caption's text
//    runs over the line a plain frame draws, or stands against the
//    window's edge;
//  - in a window inside the main window, a control reaches beyond what the
//    window's frame shows of it;
//  - a caption (label, button, tool button, check box, frame title, tab)
//    needs more room than its control has, so that its text is cut; a
//    wrapped caption counts as cut when its lines need more height;
//  - a heading of the report a viewer shows needs more width, in the font
//    it prints in, than its box has, so that the report cuts it; an object
//    of that report runs past the page's printable width; a rule of its
//    page header stops short of a heading above it.
// Controls the design stacks on purpose are not faults: hidden controls and
// pages are skipped, as are a control wholly covered by an opaque sibling
// drawn above it and one wholly outside its parent (neither can be seen).
// The parts Qt builds inside a control (a combo's box, a list's scroll
// bars) are not looked into.
QStringList layoutFaults(QWidget* window);

// The same check with each tab of the window's tab widgets in front in
// turn, as a click on it puts it, tabs inside a tab's page too; the tabs in
// front before are put back. A fault found with a tab in front names it,
// once however many tabs show it.
QStringList layoutFaultsInEveryTab(QWidget* window);

} // namespace pendrel::test
