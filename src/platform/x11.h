// What the game needs of the X11 window system that Qt does not give: the display connection,
// a truly empty window title, and word of a window destroyed by another client. Every call does
// nothing where the program does not run on X11. Private to the platform layer.
#pragma once

#include <functional>

#include <xcb/xcb.h>

class QWidget;

namespace platform {

// Qt's own connection to the X server; null elsewhere (Wayland, the offscreen platform).
xcb_connection_t* X11Connection();

// Qt shows the application's name in place of an empty title; this clears the title the window
// manager reads. Call it once the window exists, before it is shown.
void ClearWindowTitle(QWidget& window);

// Calls `gone` once when another client destroys `window`'s X window (a dock, a session tool,
// `xdotool windowclose`): the window is no longer there, whatever the program does next.
void WatchForOutsideDestruction(QWidget& window, std::function<void()> gone);

}  // namespace platform
