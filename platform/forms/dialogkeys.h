#pragma once

class QKeyEvent;
class QPushButton;

namespace pendrel {

// The keys of a dialog: Enter presses `enter` (the button drawn as the
// default) and Esc presses `escape` (the button that closes or cancels),
// each only while it shows and may be pressed. True when the key was taken;
// a window passes the keys it did not take on to its base class.
bool pressDialogKey(const QKeyEvent* event, QPushButton* enter, QPushButton* escape);

} // namespace pendrel
