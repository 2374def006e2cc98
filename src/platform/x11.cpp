// The X11 services of x11.h, on Qt's own xcb connection.
#include "platform/x11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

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
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, name, type, 8, 0, nullptr);
  }
  xcb_flush(c);
}

void WatchForOutsideDestruction(QWidget& window, std::function<void()> gone) {
  if (!X11Connection()) return;
  new DestructionWatch(window, std::move(gone));
}

}  // namespace platform
