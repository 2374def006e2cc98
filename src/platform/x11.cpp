// The X11 services of x11.h, on Qt's own xcb connection.
#include "platform/x11.h"

#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

xcb_atom_t Atom(xcb_connection_t* c, std::string_view name) {
  auto* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Removes itself once it has reported the window's end, or when the widget goes first.
class DestructionWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  DestructionWatch(QWidget& window, std::function<void()> gone)
      : QObject(&window), window_(xcb_window_t(window.winId())), gone_(std::move(gone)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~DestructionWatch() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !gone_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window != window_) return false;
    auto gone = std::move(gone_);
    gone_ = nullptr;
    gone();
    return false;
  }

 private:
  xcb_window_t window_;
  std::function<void()> gone_;
};

// Throws away the keys pressed before the box opened, whichever window the toolkit would hand
// them to: they were meant for what was on the screen then (a wait's Enter would close the box
// that the wait ends in, unseen). The opening is marked in the X server's own time, by a property
// changed on the box's window before it is mapped: every key that comes before the change's
// notification was pressed earlier, and so is every key stamped earlier than it (the toolkit
// hands over input that it held back during a wait ahead of the events that followed).
class KeyGate : public QObject, public QAbstractNativeEventFilter {
 public:
  KeyGate(QWidget& box, xcb_connection_t* c) : QObject(&box), window_(xcb_window_t(box.winId())) {
    marker_ = Atom(c, "_ZINDYS_QUORBLE_OPENED");
    const std::uint8_t opened = 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, marker_, XCB_ATOM_CARDINAL, 8, 1,
                        &opened);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~KeyGate() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & 0x7F;
    if (kind == XCB_PROPERTY_NOTIFY) {
      const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (change->window == window_ && change->atom == marker_) early_.Opened(change->time);
      return false;
    }
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    return early_.Drop(kind == XCB_KEY_PRESS, key->detail, key->time);  // true: never seen
  }

 private:
  xcb_window_t window_;
  xcb_atom_t marker_ = XCB_ATOM_NONE;
  EarlyKeys early_;
};

}  // namespace

bool EarlyKeys::Drop(bool press, std::uint8_t key, std::uint32_t time) {
  const bool early = !opened_ || std::int32_t(time - *opened_) < 0;
  const auto held = heldFromBefore_.find(key);
  if (!press) {
    if (!early && held == heldFromBefore_.end()) return false;
    heldFromBefore_[key] = time;
    return true;
  }
  if (early) {
    heldFromBefore_[key] = std::nullopt;
    return true;
  }
  if (held == heldFromBefore_.end()) return false;
  // Still down (repeats that the server tells as such), or released and pressed again in the
  // same instant: the server's way of repeating a held key otherwise.
  if (!held->second || *held->second == time) {
    held->second = std::nullopt;
    return true;
  }
  heldFromBefore_.erase(held);  // a new press
  return false;
}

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
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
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
    staticGravity = (v[0] & kGravityGiven) && v[17] == kStaticGravity;
  }
  std::free(hints);
  if (!staticGravity) {
    if (const auto frame = NativeFrame(window)) at -= QPoint(frame->left(), frame->top());
  }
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
  new DestructionWatch(window, std::move(gone));
}

void GuardModal(QDialog& box) {
  xcb_connection_t* c = X11Connection();
  if (!c) return;
  new KeyGate(box, c);
  // Later, from the box's own loop: the box may be on its way to the screen when it goes.
  WatchForOutsideDestruction(box, [&box] {
    QMetaObject::invokeMethod(&box, [&box] { box.reject(); }, Qt::QueuedConnection);
  });
}

}  // namespace platform
