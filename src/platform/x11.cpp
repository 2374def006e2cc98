// The X11 services of x11.h, on Qt's own xcb connection.
#include "platform/x11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

// Talks to the X server through the toolkit's own connection. Each public function starts from
// X11Connection() and gives up when that is null. The queries wait for a reply, which is allocated
// by xcb and freed here. The requests that change something get no reply, so they end with a
// flush. SetNativeGeometry builds on NativeFrame, while DestructionWatch listens to the event
// stream instead of asking.
xcb_atom_t Atom(xcb_connection_t* c, std::string_view name) {
  auto* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data()), nullptr);
  // A failed request gives a null reply, which becomes XCB_ATOM_NONE; ClearWindowTitle skips a
  // title property without an atom.
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Removes itself once it has reported the window's end, or when the widget goes first.
class DestructionWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  // The window is the watch's parent and so deletes it; the X id is kept because events name
  // windows by id.
  DestructionWatch(QWidget& window, std::function<void()> gone)
      : QObject(&window), window_(xcb_window_t(window.winId())), gone_(std::move(gone)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~DestructionWatch() override {
    // The application object can be gone before the last widget.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !gone_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client: 0x91 and 0x11 both count as destroy
    // notices.
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window != window_) return false;
    // Emptied before the call, so a second notice does nothing, and the local copy outlives the
    // watch if the callback deletes the window. No member may be touched after gone().
    auto gone = std::move(gone_);
    gone_ = nullptr;
    gone();
    return false;
  }

 private:
  xcb_window_t window_;
  std::function<void()> gone_;
};

}  // namespace

xcb_connection_t* X11Connection() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

void ClearWindowTitle(QWidget& window) {
  xcb_connection_t* c = X11Connection();
  if (!c) return;
  const auto id = xcb_window_t(window.winId());
  for (const xcb_atom_t name : {Atom(c, "_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
    if (name == XCB_ATOM_NONE) continue;
    const xcb_atom_t type =
        name == XCB_ATOM_WM_NAME ? xcb_atom_t(XCB_ATOM_STRING) : Atom(c, "UTF8_STRING");
    // Zero elements in replace mode leave the property present but empty.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, name, type, 8, 0, nullptr);
  }
  xcb_flush(c);
}

std::optional<QRect> NativeGeometry(QWidget& window) {
  xcb_connection_t* c = X11Connection();
  if (!c) return std::nullopt;
  const auto id = xcb_window_t(window.winId());
  auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  if (!geometry) return std::nullopt;
  // The geometry reply's position is relative to the parent, often the window manager's frame, so
  // the client's corner is translated to the root window instead.
  auto* at = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr);
  std::optional<QRect> rect;
  if (at) rect = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
  std::free(at);
  std::free(geometry);
  return rect;
}

std::optional<QMargins> NativeFrame(QWidget& window) {
  xcb_connection_t* c = X11Connection();
  if (!c) return std::nullopt;
  auto* reply = xcb_get_property_reply(
      c,
      xcb_get_property(c, 0, xcb_window_t(window.winId()), Atom(c, "_NET_FRAME_EXTENTS"),
                       XCB_ATOM_CARDINAL, 0, 4),
      nullptr);
  std::optional<QMargins> frame;
  // Four 32-bit values make 16 bytes; an absent property has format 0 and fails here.
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // QMargins takes left, top, right, bottom, so 4, 4, 30, 4 becomes (4, 30, 4, 4).
    frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
  }
  std::free(reply);
  return frame;
}

void SetNativeGeometry(QWidget& window, const QRect& client) {
  xcb_connection_t* c = X11Connection();
  if (!c) return;
  const auto id = xcb_window_t(window.winId());
  // The window manager reads the position by the window's gravity: the client area's own corner
  // for static gravity, the frame's for the others (the toolkit sets either).
  QPoint at = client.topLeft();
  auto* hints = xcb_get_property_reply(
      c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
      nullptr);
  constexpr std::uint32_t kGravityGiven = 1u << 9;
  constexpr std::uint32_t kStaticGravity = 10;
  bool staticGravity = false;
  if (hints && hints->format == 32 && xcb_get_property_value_length(hints) >= 18 * 4) {
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(hints));
    // The gravity is the last of the 18 fields and counts only when its flag is set in the first.
    staticGravity = (v[0] & kGravityGiven) && v[17] == kStaticGravity;
  }
  std::free(hints);
  if (!staticGravity) {
    // A client wanted at (104, 130) in a frame of left 4, top 30 is requested at (100, 100); with
    // no frame known the position stays.
    if (const auto frame = NativeFrame(window)) at -= QPoint(frame->left(), frame->top());
  }
  // The values must follow the order of the mask's bits: x, y, width, height.
  const std::uint32_t values[] = {std::uint32_t(at.x()), std::uint32_t(at.y()),
                                  std::uint32_t(client.width()), std::uint32_t(client.height())};
  xcb_configure_window(c, id,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
}

void WatchForOutsideDestruction(QWidget& window, std::function<void()> gone) {
  if (!X11Connection()) return;
  // Owned by the window, so nothing here keeps or deletes it.
  new DestructionWatch(window, std::move(gone));
}

}  // namespace platform
