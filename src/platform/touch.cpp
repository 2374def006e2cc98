// A finger on the picture. A tap is a left click where the finger lifts; a finger held still for
// half a second is a long press, which the game takes for a right click on a card or a tap
// anywhere else (given once, with the release at the lift, so that the puzzle's hint shows as
// long as the finger stays); a second finger ends the touch with nothing done. What a touch gives
// is posted, as the window system's clicks are queued, so an action that runs meanwhile drops it.
#include <QGuiApplication>
#include <QStyleHints>
#include <QTouchEvent>
#include <cmath>

#include "platform/window_impl.h"

namespace platform {

void WindowImpl::TouchEvent(QTouchEvent& event) {
  event.accept();
  if (!widget || destroyed) return;
  if (!touchInput) {
    touchInput = true;
    ApplyCursor();
  }
  const auto post = [this](unsigned message, QPoint device) {
    Post(TMessage{message, 0, GamePoint(layout, device)});
  };
  const auto endHold = [&] {
    owner.KillTimer(kTouchHoldTimer);
    // A long press that clicked is released, wherever the finger went.
    if (touch.held && !touch.cancelled) post(WM_LBUTTONUP, touch.last);
  };
  if (event.type() == QEvent::TouchCancel) {
    endHold();
    touch = Touch{};
    return;
  }
  if (event.pointCount() != 1) {
    if (touch.down) {
      endHold();
      touch.cancelled = true;
    }
    return;
  }
  const QEventPoint& point = event.point(0);
  const QPoint at = DevicePixelAt(point.position(), widget->devicePixelRatioF());
  switch (event.type()) {
    case QEvent::TouchBegin:
      touch = Touch{};
      touch.down = true;
      touch.start = touch.last = at;
      owner.SetTimer(kTouchHoldTimer, kHoldMs);
      break;
    case QEvent::TouchUpdate: {
      if (!touch.down) break;
      touch.last = at;
      const double slop =
          QGuiApplication::styleHints()->startDragDistance() * widget->devicePixelRatioF();
      const QPoint away = at - touch.start;
      if (!touch.moved && std::hypot(away.x(), away.y()) > slop) {
        touch.moved = true;
        if (!touch.held) owner.KillTimer(kTouchHoldTimer);
      }
      if (point.state() != QEventPoint::Released) break;
      [[fallthrough]];
    }
    case QEvent::TouchEnd:
      if (!touch.down) break;
      touch.last = at;
      if (touch.held) {
        endHold();
      } else if (!touch.cancelled) {
        owner.KillTimer(kTouchHoldTimer);
        post(WM_LBUTTONDOWN, at);
        post(WM_LBUTTONUP, at);
      }
      touch = Touch{};
      break;
    default:
      break;
  }
}

void WindowImpl::TouchHeld() {
  owner.KillTimer(kTouchHoldTimer);
  if (!touch.down || touch.moved || touch.cancelled || touch.held) return;
  touch.held = true;
  Post(TMessage{WM_LONGPRESS, 0, GamePoint(layout, touch.start)});
}

void WindowImpl::MouseUsed() {
  if (!touchInput) return;
  touchInput = false;
  ApplyCursor();
}

void WindowImpl::ApplyCursor() {
  if (!widget) return;
  widget->setCursor(touchInput ? QCursor(Qt::BlankCursor) : pointerShape);
}

}  // namespace platform
