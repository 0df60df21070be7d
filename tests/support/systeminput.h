#pragma once

// Input as the window system hands it in, for tests on the offscreen
// screen: queued for the program to read at its next turn, stamped with the
// moment it was given, and delivered by the toolkit to the window it is for
// (a key to the control with the focus there, a click to the control under
// it). A procedure that lets events through leaves it waiting, as it leaves
// a user's input, where sending events straight to a widget would not.

#include <QPoint>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace pendrel::test {

// Presses and releases `key` in the window that holds `in` (the control
// with the focus there takes it); a letter or a digit carries its text.
void systemKey(QWidget* in, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// As systemKey, stamped `stamp` by the window system's clock.
void systemKeyAt(QWidget* in, Qt::Key key, ulong stamp,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` (letters, digits and spaces) in the window that holds `in`.
void systemKeys(QWidget* in, const QString& text);
// A left click on `on`, at `at` inside it (its middle when not given).
void systemClick(QWidget* on, QPoint at = QPoint(-1, -1));
// The wheel turned `notches` over `over` at `at` (its middle when not
// given), away from the user when positive.
void systemWheel(QWidget* over, int notches, QPoint at = QPoint(-1, -1));
// The window's close asked for, as from its title bar.
void systemClose(QWidget* window);
// True while input given so far still waits for the program to read it.
bool systemInputWaits();

} // namespace pendrel::test
