#pragma once

namespace pendrel {

// Whether a window manager runs that frames the program's top-level
// windows, known at once from what the window system holds: on X11 one that
// announces itself on the root window, as every current window manager does
// (_NET_SUPPORTING_WM_CHECK); elsewhere (offscreen, Wayland) a window's frame
// is drawn by the program itself and known as soon as the window shows, so
// that no frame is ever to be waited for: false.
bool windowManagerFrames();

} // namespace pendrel
