// Inside of the frame window: the Qt widget that shows the surface, the message queue and the
// window timers. Private to the platform layer.
#pragma once

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

class QTimer;

namespace platform {

// The caption strip below the picture, at a factor of 1: its height and its text's pixel size.
// Both grow with the factor, as the picture does.
constexpr int kStripHeight = 24;
constexpr int kCaptionPixels = 16;

// The window frame the window system is expected to put around a window, before it has one.
inline const QMargins kFrameGuess{4, 30, 4, 4};
// The settings the window keeps: its factor (0: the largest that fits) and full screen (0 or 1).
constexpr std::string_view kScaleSetting = "scale";
constexpr std::string_view kFullScreenSetting = "fullScreen";

// Where the picture (and under it the caption strip, while captions are shown) lies in a widget:
// at the largest whole factor at which both fit, at least 1, centred together.
struct Layout {
  int factor = 1;
  QRect picture;
  QRect strip;  // empty while captions are hidden
};
Layout LayoutIn(QSize widget, bool strip);
// The client size of a window that shows the picture at `factor`.
QSize WindowSize(int factor, bool strip);
// The largest whole factor (at least 1) whose window, with `frame` around it, fits `area`.
int FittingFactor(QSize area, QMargins frame, bool strip);
// The application's font, grown by the factor, for the dialogs and boxes over a scaled picture.
QFont ScaledFont(int factor);
// The game pixel under a widget position; (-1, -1) off the picture, so that nothing there (the
// caption strip, the black around the picture) reaches the hit map.
TPoint GamePoint(const Layout& layout, QPointF position);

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
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Mouse(unsigned message, QMouseEvent* event);
  void PaintStrip(QPainter& painter);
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
  // The picture's place follows the widget's size, the factor and whether captions are shown.
  void Relayout();
  // Game pixels to widget pixels, at the current layout.
  QRect ToWidget(const QRect& game) const;
  void SetFullScreen(bool on);
  // Sizes a window that is not full screen or maximized to the picture at `factor`.
  void ShowAtFactor(int factor);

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
  Layout layout;
  int windowFactor = 1;  // the factor of the window when it is neither full screen nor maximized

  struct Timer {
    unsigned periodMs = 0;
    std::uint32_t nextDue = 0;
    bool tickPending = false;
    QTimer* qtimer = nullptr;
  };
  std::map<unsigned, Timer> timers;
};

// The window's menu, opened at `at` (widget pixels).
void ShowWindowMenu(WindowImpl& window, QPoint at);
// Every live window, for the virtual clock and the mouse flush.
std::vector<WindowImpl*>& LiveWindows();
// The picture of a full-screen window of ours, in screen pixels; nothing when none is full screen.
std::optional<TRect> FullScreenPicture();
// The window the pointer is confined to: the main window, or (in tests) the first one shown.
QWidget* GameWidget();
// Confines the pointer anew after the window's picture moved (system.cpp).
void RefreshCursorClip();
// The posted messages not yet delivered or dropped (for ProcessMessages).
int& PendingMessages();

}  // namespace platform
