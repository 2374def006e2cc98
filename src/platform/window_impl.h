// Inside of the frame window: the Qt widget that shows the surface, the message queue and the
// window timers. Private to the platform layer.
#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/window.h"

class QTimer;

namespace platform {

// A window message travelling through Qt's event queue.
class MessageEvent : public QEvent {
 public:
  static QEvent::Type Kind();
  explicit MessageEvent(const TMessage& m) : QEvent(Kind()), message(m) {}
  TMessage message;
};

class SurfaceWidget : public QWidget {
 public:
  explicit SurfaceWidget(WindowImpl& impl);
  WindowImpl& Impl() const { return impl_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Mouse(unsigned message, QMouseEvent* event);
  WindowImpl& impl_;
};

// Receives the posted messages of one window, whether or not it is on the screen yet.
class Mailbox : public QObject {
 public:
  explicit Mailbox(WindowImpl& impl) : impl_(impl) {}
  bool event(QEvent* event) override;

 private:
  WindowImpl& impl_;
};

class WindowImpl {
 public:
  explicit WindowImpl(TFrameWindow& owner);
  ~WindowImpl();

  void Post(const TMessage& message, int priority = Qt::NormalEventPriority);
  void Deliver(const TMessage& message);
  void PushToScreen();
  void OnVirtualTime(std::uint32_t now);

  TFrameWindow& owner;
  QImage surface;
  QRegion dirty;
  std::unique_ptr<Mailbox> mailbox;
  QPointer<SurfaceWidget> widget;
  bool destroyed = false;
  bool paintPending = false;
  const TCursor* cursor = nullptr;
  TRect focusMark{};
  std::string captionText;
  bool captionsShown = true;

  struct Timer {
    unsigned periodMs = 0;
    std::uint32_t nextDue = 0;
    bool tickPending = false;
    QTimer* qtimer = nullptr;
  };
  std::map<unsigned, Timer> timers;
};

// Every live window, for the virtual clock and the mouse flush.
std::vector<WindowImpl*>& LiveWindows();
// The posted messages not yet delivered or dropped (for ProcessMessages).
int& PendingMessages();

}  // namespace platform
