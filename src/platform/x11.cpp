// The X11 services of x11.h, on Qt's own xcb connection.
#include "platform/x11.h"

#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Calls back, from the message loop, each time the server reports a new size of the window:
// the toolkit may already have taken the size it asked for as done, and then says nothing when
// the window manager's answer makes it real.
class SizeWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  SizeWatch(QWidget& window, std::function<void()> resized)
      : QObject(&window), window_(xcb_window_t(window.winId())), resized_(std::move(resized)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~SizeWatch() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
    const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
    if (e->window != window_ || (e->width == width_ && e->height == height_)) return false;
    width_ = e->width;
    height_ = e->height;
    QMetaObject::invokeMethod(this, [this] { resized_(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  xcb_window_t window_;
  std::function<void()> resized_;
  std::uint16_t width_ = 0, height_ = 0;
};

// A pointer event of the X input extension (version 2) as it arrives, after the 32 bytes of a
// generic event xcb puts the full sequence number: the fields up to the position in the event
// window, 16.16 fixed point.
struct DeviceEvent {
  std::uint8_t responseType;
  std::uint8_t extension;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint16_t eventType;
  std::uint16_t deviceId;
  std::uint32_t time;
  std::uint32_t detail;
  std::uint32_t root;
  std::uint32_t event;
  std::uint32_t child;
  std::uint32_t fullSequence;
  std::int32_t rootX, rootY;
  std::int32_t eventX, eventY;
};
static_assert(offsetof(DeviceEvent, eventX) == 44);
constexpr std::uint16_t kXIButtonPress = 4, kXIButtonRelease = 5, kXIMotion = 6;

// The latest pointer events, as the server reported them, until the toolkit delivers them.
class PointerRecord : public QAbstractNativeEventFilter {
 public:
  struct Event {
    xcb_window_t window = 0;
    std::uint32_t time = 0;
    double x = 0, y = 0;
  };

  explicit PointerRecord(xcb_connection_t* c) {
    auto* reply = xcb_query_extension_reply(
        c, xcb_query_extension(c, std::uint16_t(std::strlen("XInputExtension")), "XInputExtension"),
        nullptr);
    if (reply && reply->present) inputOpcode_ = reply->major_opcode;
    std::free(reply);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_MOTION_NOTIFY: {
        // The three share their layout.
        const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
        Add(Event{e->event, e->time, double(e->event_x), double(e->event_y)});
        break;
      }
      case XCB_GE_GENERIC: {
        const auto* e = reinterpret_cast<const DeviceEvent*>(event);
        if (inputOpcode_ == 0 || e->extension != inputOpcode_) break;
        if (e->eventType != kXIButtonPress && e->eventType != kXIButtonRelease &&
            e->eventType != kXIMotion) {
          break;
        }
        Add(Event{e->event, e->time, e->eventX / 65536.0, e->eventY / 65536.0});
        break;
      }
      default:
        break;
    }
    return false;
  }

  std::optional<QPoint> Find(xcb_window_t window, std::uint32_t time, QPointF logical,
                             qreal ratio) const {
    // The newest first: motion the toolkit compressed away left older events of the same time.
    for (std::size_t i = 0; i < events_.size(); ++i) {
      const Event& e = events_[(next_ + events_.size() - 1 - i) % events_.size()];
      if (e.window != window || e.time != time) continue;
      // The toolkit's position is the native one in logical pixels, rounded.
      if (std::abs(e.x / ratio - logical.x()) > 1 || std::abs(e.y / ratio - logical.y()) > 1) {
        continue;
      }
      return QPoint(int(std::floor(e.x)), int(std::floor(e.y)));
    }
    return std::nullopt;
  }

 private:
  void Add(const Event& event) {
    events_[next_] = event;
    next_ = (next_ + 1) % events_.size();
  }
  std::uint8_t inputOpcode_ = 0;
  std::array<Event, 64> events_{};
  std::size_t next_ = 0;
};

PointerRecord* ThePointerRecord() {
  static PointerRecord* record = [] {
    xcb_connection_t* c = X11Connection();
    return c ? new PointerRecord(c) : nullptr;
  }();
  return record;
}

// A connection of our own, with a window nobody sees: a property changed on it comes back as an
// event stamped with the server's time. The toolkit's connection cannot be waited on for it.
class ClockConnection {
 public:
  ClockConnection() {
    const char* display = std::getenv("DISPLAY");
    c_ = xcb_connect(display, nullptr);
    if (!c_ || xcb_connection_has_error(c_)) return;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return;
    window_ = xcb_generate_id(c_);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, 0, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    atom_ = Atom(c_, "_ZINDYS_QUORBLE_CLOCK");
    ready_ = atom_ != XCB_ATOM_NONE && !xcb_connection_has_error(c_);
  }
  ~ClockConnection() {
    if (c_) xcb_disconnect(c_);
  }
  ClockConnection(const ClockConnection&) = delete;
  ClockConnection& operator=(const ClockConnection&) = delete;

  std::optional<std::uint32_t> Now() {
    if (!ready_) return std::nullopt;
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, atom_, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c_);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
      const bool ours = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                        reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atom_;
      const std::uint32_t time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
      std::free(event);
      if (ours) return time;
    }
    ready_ = false;  // the server is gone
    return std::nullopt;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t atom_ = XCB_ATOM_NONE;
  bool ready_ = false;
};

// At a fractional scale the toolkit asks the window manager for sizes in steps of a logical
// pixel (two screen pixels at 2.2), from a base of nothing: the window manager then gives even
// sizes only, and a size asked for comes out a pixel smaller. The picture is laid out for any
// size: the steps are taken out of the window's size hints before a size is asked for.
void AllowEverySize(xcb_connection_t* c, xcb_window_t id) {
  constexpr std::uint32_t kBaseSize = 1u << 8, kResizeSteps = 1u << 6;
  auto* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
      nullptr);
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 18 * 4) {
    std::array<std::uint32_t, 18> hints{};
    std::memcpy(hints.data(), xcb_get_property_value(reply), sizeof hints);
    if (hints[0] & kResizeSteps) {
      hints[0] &= ~(kResizeSteps | kBaseSize);
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                          XCB_ATOM_WM_SIZE_HINTS, 32, std::uint32_t(hints.size()), hints.data());
    }
  }
  std::free(reply);
}

}  // namespace

void TrackPointer() { ThePointerRecord(); }

std::optional<QPoint> NativePointerPosition(QWidget& window, std::uint32_t timestamp,
                                            QPointF logical, qreal ratio) {
  const PointerRecord* record = ThePointerRecord();
  if (!record || !window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  return record->Find(xcb_window_t(window.winId()), timestamp, logical, ratio);
}

std::optional<std::uint32_t> ServerTime() {
  if (!X11Connection()) return std::nullopt;
  static ClockConnection clock;
  return clock.Now();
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
  AllowEverySize(c, id);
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

bool SetNativeSize(QWidget& window, QSize size) {
  xcb_connection_t* c = X11Connection();
  if (!c || size.isEmpty()) return false;
  AllowEverySize(c, xcb_window_t(window.winId()));
  const std::uint32_t values[] = {std::uint32_t(size.width()), std::uint32_t(size.height())};
  xcb_configure_window(c, xcb_window_t(window.winId()),
                       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(c);
  return true;
}

void WatchForOutsideDestruction(QWidget& window, std::function<void()> gone) {
  if (!X11Connection()) return;
  // Owned by the window, so nothing here keeps or deletes it.
  new DestructionWatch(window, std::move(gone));
}

void WatchForNativeResize(QWidget& window, std::function<void()> resized) {
  if (!X11Connection()) return;
  new SizeWatch(window, std::move(resized));
}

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
