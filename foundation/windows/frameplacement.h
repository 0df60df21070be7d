#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

#include <functional>

class QWidget;

namespace pendrel {

// The title bar and borders a window's frame adds around its inside, pixels;
// none before the window system has framed the window.
QMargins frameMargins(const QWidget* window);

// Puts a top-level window so that its frame, title bar and borders
// included, covers `outer` (pixels of the desktop), then runs `then` (to
// maximise it, say). A window manager frames a window a moment after it is
// first shown, and until then the frame counts nothing: the window is put in
// place again once its frame is known (within about a second, while it
// stays in the normal state), and only then does `then` run, so that the
// place and size it comes up at, or comes back to from full screen, are the
// ones given, not its inside's. Where no window manager runs, no frame comes
// and `then` runs at once.
void placeFrame(QWidget* window, const QRect& outer, std::function<void()> then = {});

// A window's outer rectangle (pixels) moved wholly onto one of the given
// screen areas: the one that holds the larger part of it, else the nearest.
// A rectangle larger than that area is cut to it. Nothing changes without
// any area.
QRect keepOnScreen(const QRect& outer, const QList<QRect>& areas);

} // namespace pendrel
