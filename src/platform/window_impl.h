// Inside of the frame window: the Qt widget that shows the surface, the message queue and the
// window timers. Private to the platform layer.
#pragma once

#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/window.h"

class QTimer;
class QTouchEvent;

namespace platform {

// Fills device pixels of a picture enlarged by a fraction: the surface as if enlarged
// nearest-neighbour to the next whole factor and reduced to the picture's size by averaging what
// each device pixel covers. A device pixel takes its colour from at most two game pixels across
// and two down, so edges stay sharp and every game pixel is as wide as its neighbours to within
// a pixel.
class PictureScaler {
 public:
  // Prepares for a picture of `size` device pixels.
  void Prepare(QSize size);
  // The pixels of `part` (device pixels of the picture, inside it) into `out`'s top left.
  void Render(const QImage& surface, const QRect& part, QImage& out) const;

 private:
  struct Tap {
    std::uint16_t first;   // the game pixel at the device pixel's start
    std::uint16_t weight;  // the share of the next game pixel, in 256ths
  };
  QSize size_;
  std::vector<Tap> columns_, rows_;
  mutable std::vector<std::uint32_t> lines_[2];  // game rows scaled across, reused row to row
};

// A message box of the window: the toolkit's, with its lines broken where the classic box, at
// scale 1 on a screen of 1024 pixels or more, breaks them: at 500 logical pixels and no sooner.
constexpr int kClassicWrapWidth = 500;
class MessageBoxWindow : public QMessageBox {
 public:
  explicit MessageBoxWindow(QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;
};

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
  // The device pixel of the widget under the pointer at the event.
  QPoint DevicePixel(const QMouseEvent& event);
  void Mouse(unsigned message, QMouseEvent* event);
  void PaintStrip(QPainter& painter);
  void PaintCues(QPainter& painter);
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
  // WM_ACTIVATE when the window becomes active or inactive, once per change.
  void Activated(bool active);
  void PushToScreen();
  // Repaints the device pixels that show the game pixels of `rect` (a mark drawn there).
  void UpdateOnScreen(const TRect& rect);
  // Repaints what the cues' rings cover.
  void UpdateCues();
  void OnVirtualTime(std::uint32_t now);
  // The picture's place follows the widget's size, the choice of whole pixels and whether
  // captions are shown.
  void Relayout();
  // The widget's size in device pixels, and the logical size of a device size.
  QSize DeviceSize() const;
  QSize Logical(QSize device) const;
  // The logical size nearest to a device size at the widget's ratio (LogicalSizeReaching), and
  // the device size it stands for.
  QSize LogicalReaching(QSize device, bool atLeast) const;
  QSize Reachable(QSize device, bool atLeast) const;
  void SetFullScreen(bool on);
  // Brings a window that left full screen back to where it was, once the window manager lets.
  void ContinueRestore();
  // Sizes a window that is not full screen or maximized to the picture at `scale`.
  void ShowAtScale(double scale);
  void SetWholePixelsOnly(bool on);
  // A window that no longer fits its screen's work area is made the largest that fits there.
  void FitIntoScreen();
  // Refits the window whenever its screen or the screen's work area changes.
  void WatchScreen();

  TFrameWindow& owner;
  QImage surface;
  QRegion dirty;
  std::unique_ptr<Mailbox> mailbox;
  QPointer<SurfaceWidget> widget;
  bool destroyed = false;
  std::optional<bool> active;  // unknown until the first change
  bool paintPending = false;
  const TCursor* cursor = nullptr;
  QCursor pointerShape{Qt::ArrowCursor};  // the shape `cursor` gives, shown unless touch hides it
  TRect focusMark{};
  std::vector<TRect> chosenMarks;
  std::vector<TRect> cueMarks;
  bool cuesShown = true;
  bool cuesPulsing = false;
  std::string captionText;
  bool captionsShown = true;
  Layout layout;
  PictureScaler scaler;
  QImage scaled;  // the device pixels being repainted, when the scale is a fraction
  bool wholePixelsOnly = false;
  // The scale of the window when it is neither full screen nor maximized, and where it was
  // (client area, logical pixels) before it went full screen.
  double windowScale = 1;
  std::optional<QRect> normalGeometry;
  std::optional<QRect> normalNative;  // the same in the screen's pixels, on X11
  struct Restore {
    std::optional<QRect> client;  // the screen's pixels; unset: the start's place, when framed
    QSize size;
    int attempts = 0;
  };
  std::optional<Restore> restore;
  std::vector<QMetaObject::Connection> screenWatch;

  struct Timer {
    unsigned periodMs = 0;
    std::uint32_t nextDue = 0;
    bool tickPending = false;
    QTimer* qtimer = nullptr;
  };
  std::map<unsigned, Timer> timers;

  // Touch (touch.cpp): one finger at a time; a tap clicks where the finger lifts, a finger held
  // still for kHoldMs is a long press, and a second finger ends the touch with nothing done.
  struct Touch {
    bool down = false;
    bool moved = false;      // further than a drag's start from where it began
    bool cancelled = false;  // a second finger came
    bool held = false;       // the long press was given
    QPoint start, last;      // device pixels of the widget
  };
  Touch touch;
  bool touchInput = false;
  void TouchEvent(QTouchEvent& event);
  void TouchHeld();
  // Shows the pointer's shape again once the mouse is used after a touch.
  void MouseUsed();
  void ApplyCursor();
  // Timers of the window's own, handled here and never handed to the game.
  static constexpr unsigned kTouchHoldTimer = 0xF001;
  static constexpr unsigned kCuePulseTimer = 0xF002;
  static constexpr unsigned kHoldMs = 500;
  static constexpr unsigned kPulseMs = 450;
  // How far outside its place a cue's ring reaches, in game pixels.
  static constexpr int kCueReach = 6;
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
