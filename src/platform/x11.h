// What the game needs of the X11 window system that Qt does not give: the display connection,
// a truly empty window title, word of a window destroyed by another client, and modal boxes that
// take only the keys pressed while they are up. Every call does nothing where the program does
// not run on X11. Private to the platform layer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <QRect>

#include <xcb/xcb.h>

class QDialog;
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

// Calls `resized` from the message loop whenever the server reports a new size of `window`,
// whether or not the toolkit sends a resize event for it.
void WatchForNativeResize(QWidget& window, std::function<void()> resized);

// Makes `box` a modal box of the game's: keys pressed before it opened (during a wait of the
// handler that opens it, say) never reach it, and destroyed by another client (a desktop's "close
// window" on a program it thinks hung) it ends as if cancelled, by its reject(). Call once the
// box is set up, before it is shown; it lasts as long as the box.
void GuardModal(QDialog& box);

// Which key events a box throws away: those of keys pressed before it opened. Given the box's
// opening and then each key event in the order the X server sent them (times in the server's
// milliseconds), it says whether the event is one of those. A key held down from before is thrown
// away, with its repeats, until it is released.
class EarlyKeys {
 public:
  void Opened(std::uint32_t time) {
    if (!opened_) opened_ = time;
  }
  bool Drop(bool press, std::uint8_t key, std::uint32_t time);

 private:
  std::optional<std::uint32_t> opened_;
  // Keys pressed before the opening, and when each was let go (nothing while it is down).
  std::map<std::uint8_t, std::optional<std::uint32_t>> heldFromBefore_;
};

// Where the window's client area is on the screen, in the screen's own pixels (the toolkit's
// logical pixels round them at a fractional scale); nothing off X11.
std::optional<QRect> NativeGeometry(QWidget& window);
// The frame the window manager has put around the window, in the screen's pixels; nothing
// before it has said.
std::optional<QMargins> NativeFrame(QWidget& window);
// Asks the window manager to put the client area at `client`, in the screen's pixels.
void SetNativeGeometry(QWidget& window, const QRect& client);
// Asks for a client area of `size` screen pixels where it is; false off X11.
bool SetNativeSize(QWidget& window, QSize size);

// Where a pointer event that the toolkit is delivering to `window` happened, in the window's own
// device pixels. The toolkit hands positions over in logical pixels rounded to whole ones, which
// at a scale above 1 lands a device pixel off; the pointer events the X server sent say exactly.
// `timestamp` and `logical` are the toolkit event's; nothing off X11 or for an event not seen
// (TrackPointer starts the watch, before the first window is shown).
void TrackPointer();
std::optional<QPoint> NativePointerPosition(QWidget& window, std::uint32_t timestamp,
                                            QPointF logical, qreal ratio);
// The X server's time now: every input event it reported before this call carries a time at or
// before it, every later one a later time. Nothing off X11.
std::optional<std::uint32_t> ServerTime();

}  // namespace platform
