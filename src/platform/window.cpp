// The frame window on a Qt widget: messages, painting, timers, message boxes and the mouse flush.
#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/answer.h"
#include "platform/settings.h"
#include "platform/sound_libs.h"
#include "platform/resource_pixels.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window_impl.h"
#include "platform/x11.h"

namespace platform {

TFrameWindow*& MainWindowSlot() {
  static TFrameWindow* main = nullptr;
  return main;
}

std::vector<WindowImpl*>& LiveWindows() {
  static std::vector<WindowImpl*> windows;
  return windows;
}

int& PendingMessages() {
  static int pending = 0;
  return pending;
}

std::optional<TRect> FullScreenPicture() {
  for (WindowImpl* window : LiveWindows()) {
    QWidget* widget = window->widget;
    if (!widget || window->destroyed || !widget->isVisible() || !widget->isFullScreen()) continue;
    const QRect& p = window->layout.picture;
    const qreal ratio = widget->devicePixelRatioF();
    const QPoint origin = (QPointF(widget->mapToGlobal(QPoint(0, 0))) * ratio).toPoint();
    return TRect{origin.x() + p.left(), origin.y() + p.top(), origin.x() + p.left() + p.width(),
                 origin.y() + p.top() + p.height()};
  }
  return std::nullopt;
}

QWidget* GameWidget() {
  if (TFrameWindow* main = MainWindowSlot(); main && main->IsCreated()) {
    return main->Impl().widget;
  }
  for (WindowImpl* window : LiveWindows()) {
    if (window->widget && !window->destroyed) return window->widget;
  }
  return nullptr;
}

QEvent::Type MessageEvent::Kind() {
  static const auto kind = QEvent::Type(QEvent::registerEventType());
  return kind;
}

namespace {

bool IsMouseMessage(unsigned message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_LONGPRESS;
}

std::vector<TMessage> CharMessages(const QKeyEvent& event) {
  std::vector<TMessage> messages;
  // Only keys that type a character give one: not Delete (which Qt hands over as 0x7F), nor a
  // letter held with Alt or the logo key (a shortcut, which Qt hands over as the plain letter).
  if (event.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return messages;
  if (event.key() == Qt::Key_Delete) return messages;
  for (const QChar c : event.text()) {
    // The game reads one byte per character; characters beyond Latin-1 have no such byte.
    if (c.unicode() == 0 || c.unicode() == 0x7F || c.unicode() > 0xFF) continue;
    messages.push_back(TMessage{WM_CHAR, c.unicode(), {}});
  }
  return messages;
}

// The mouse and the finger: what a card-table action throws away when it was made meanwhile.
bool IsPointerInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

bool IsWindowKey(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_F11:
    case Qt::Key_F2:
    case Qt::Key_F9:
    case Qt::Key_M:
      return true;
    case Qt::Key_F10:
      return event.modifiers() & Qt::ShiftModifier;
    default:
      return false;
  }
}

// While a flush runs, mouse input is thrown away and every other message is held back, to be
// posted again in its order once the flush is over.
class FlushFilter : public QObject {
 public:
  bool active = false;
  std::vector<std::pair<QPointer<QObject>, TMessage>> held;
  // The window's own keys (full screen, its menu, the captions, the sound) pressed during the
  // action, to act once it is over.
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> keys;

  // The X server's time at the end of the last card-table action: the window system may hand
  // over input made before it at any time later, during the waits of the next action as well.
  std::optional<std::uint32_t> staleUntil;

  bool Stale(QObject* target, QEvent* event) const {
    if (!staleUntil || !dynamic_cast<SurfaceWidget*>(target)) return false;
    const auto time = std::uint32_t(static_cast<QInputEvent*>(event)->timestamp());
    return std::int32_t(time - *staleUntil) <= 0;
  }

  bool eventFilter(QObject* target, QEvent* event) override {
    if (IsPointerInput(event->type())) {
      // Only the game window's: a box that comes up during the flush (the close box was
      // pressed meanwhile) must keep the clicks on its buttons.
      return Stale(target, event) || (active && dynamic_cast<SurfaceWidget*>(target) != nullptr);
    }
    if (!active) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (auto* widget = dynamic_cast<SurfaceWidget*>(target)) {
          const auto& key = *static_cast<QKeyEvent*>(event);
          if (IsWindowKey(key)) {
            keys.emplace_back(widget, std::unique_ptr<QEvent>(key.clone()));
            return true;
          }
          if (event->type() == QEvent::KeyRelease) return false;
          for (const TMessage& m : CharMessages(key)) {
            held.emplace_back(widget->Impl().mailbox.get(), m);
          }
          return true;
        }
        return false;
      default:
        break;
    }
    if (event->type() == MessageEvent::Kind()) {
      const TMessage& m = static_cast<MessageEvent*>(event)->message;
      --PendingMessages();
      if (!IsMouseMessage(m.message)) held.emplace_back(target, m);
      return true;
    }
    return false;
  }
};

FlushFilter& Filter() {
  static FlushFilter* filter = [] {
    auto* f = new FlushFilter;
    qApp->installEventFilter(f);
    return f;
  }();
  return *filter;
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(QWidget* owner) : QMessageBox(owner) {}

void MessageBoxWindow::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);  // sizes the box for the screen it is on
  // The toolkit's box wraps a text wider than half its screen. In the logical pixels of a screen
  // scaled as one with the picture every screen is a small one, and the box would wrap lines
  // that the classic box, at scale 1 on a screen of 1024 pixels or more, shows whole: such a box
  // is unwrapped and sized anew.
  auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label || !label->wordWrap() || !layout()) return;
  label->setWordWrap(false);
  if (label->sizeHint().width() > kClassicWrapWidth) {
    label->setWordWrap(true);
    return;
  }
  layout()->activate();
  setFixedSize(layout()->totalSizeHint());
}

namespace {

// Posts a window's first paint once the window system shows the window. Drawing reaches the
// screen only from then on, and the first paint of the game runs its greeting at once.
class FirstExposure : public QObject {
 public:
  FirstExposure(TFrameWindow& window, QObject* parent) : QObject(parent), window_(window) {}
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(target)->isExposed()) {
      target->removeEventFilter(this);
      deleteLater();
      window_.Invalidate();
    }
    return false;
  }

 private:
  TFrameWindow& window_;
};

}  // namespace

// ------------------------------------------------------------------------------- widget & mailbox

SurfaceWidget::SurfaceWidget(WindowImpl& impl) : impl_(impl) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_AcceptTouchEvents);
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
  // Everything below is in device pixels: at a whole factor every game pixel becomes a square
  // block, sampled nearest-neighbour, so the art stays crisp; at a fraction the scaler mixes the
  // device pixels that straddle two game pixels. Only the parts asked for are drawn: a card
  // flight repaints small pieces many times.
  const Layout& layout = impl_.layout;
  const qreal ratio = devicePixelRatioF();
  QRegion asked;
  for (const QRect& r : event->region()) asked += ToDevice(r, ratio);
  QPainter painter(this);
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  QRegion around(QRect(QPoint(0, 0), layout.area));
  around -= layout.picture;
  around -= layout.strip;
  for (const QRect& r : around.intersected(asked)) painter.fillRect(r, Qt::black);
  const QRect surfaceRect(0, 0, kSurfaceWidth, kSurfaceHeight);
  for (const QRect& r : asked.intersected(layout.picture)) {
    const QRect inPicture = r.translated(-layout.picture.topLeft());
    if (const int f = layout.whole) {
      const QRect source = QRect(QPoint(inPicture.left() / f, inPicture.top() / f),
                                 QPoint(inPicture.right() / f, inPicture.bottom() / f)) &
                           surfaceRect;
      painter.drawImage(DeviceRect(layout, source), impl_.surface, source);
      continue;
    }
    QImage& scaled = impl_.scaled;
    if (scaled.width() < r.width() || scaled.height() < r.height()) {
      scaled = QImage(std::max(scaled.width(), r.width()), std::max(scaled.height(), r.height()),
                      QImage::Format_RGB32);
    }
    impl_.scaler.Render(impl_.surface, inPicture, scaled);
    painter.drawImage(r.topLeft(), scaled, QRect(QPoint(0, 0), r.size()));
  }
  if (impl_.cuesShown && !impl_.cueMarks.empty()) PaintCues(painter);
  if (!impl_.focusMark.IsEmpty() || !impl_.chosenMarks.empty()) {
    painter.save();
    painter.setClipRect(layout.picture);
    painter.setBrush(Qt::NoBrush);
    // A band of `width` game pixels whose outer edge lies `inset` game pixels inside `r`.
    const double s = layout.scale;
    auto band = [&](const TRect& r, double inset, double width, const QColor& colour) {
      const QRectF outer = DeviceRect(layout, QRect(r.left, r.top, r.Width(), r.Height()));
      const double middle = (inset + width / 2) * s;
      painter.setPen(QPen(colour, width * s, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      painter.drawRect(outer.adjusted(middle, middle, -middle, -middle));
    };
    // Inside the place's own 2-pixel frame: white, then black.
    for (const TRect& chosen : impl_.chosenMarks) {
      band(chosen, 2, 2, Qt::white);
      band(chosen, 4, 1, Qt::black);
    }
    // Yellow between two black lines of 2 pixels: the yellow shows on the table, the cards and
    // dark pictures, the black on the yellow buttons and the white cards.
    if (!impl_.focusMark.IsEmpty()) {
      band(impl_.focusMark, 0, 7, Qt::black);
      band(impl_.focusMark, 2, 3, QColor(255, 255, 0));
    }
    painter.restore();
  }
  if (!layout.strip.isEmpty() && asked.intersects(layout.strip)) PaintStrip(painter);
}

void SurfaceWidget::PaintCues(QPainter& painter) {
  // A soft light ring with a faint dark edge, a little outside the place, that shows on the green
  // table and on the cards alike without hiding either; stronger for a moment after a click that
  // the game let pass.
  const Layout& layout = impl_.layout;
  const double s = layout.scale;
  painter.save();
  painter.setClipRect(layout.picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  const bool strong = impl_.cuesPulsing;
  const double width = (strong ? 5 : 3) * s;
  for (const TRect& place : impl_.cueMarks) {
    const TRect r = place.InflatedBy(WindowImpl::kCueReach - (strong ? 0 : 1));
    QRectF ring = DeviceRect(layout, QRect(r.left, r.top, r.Width(), r.Height()));
    ring.adjust(width / 2, width / 2, -width / 2, -width / 2);
    const double radius = 8 * s;
    painter.setPen(QPen(QColor(0, 0, 0, strong ? 140 : 70), width + 2 * s));
    painter.drawRoundedRect(ring, radius, radius);
    painter.setPen(QPen(strong ? QColor(255, 255, 150, 255) : QColor(255, 255, 255, 190), width));
    painter.drawRoundedRect(ring, radius, radius);
  }
  painter.restore();
}

void SurfaceWidget::PaintStrip(QPainter& painter) {
  const QRect& strip = impl_.layout.strip;
  painter.fillRect(strip, QColor(16, 24, 40));
  const QString text = QString::fromLatin1(impl_.captionText.data(),
                                           qsizetype(impl_.captionText.size()));
  if (text.isEmpty()) return;
  QFont font = QApplication::font();
  font.setPixelSize(std::max(1, int(std::lround(kCaptionPixels * impl_.layout.scale))));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const QRect room = strip.adjusted(strip.height() / 2, 0, -strip.height() / 2, 0);
  painter.drawText(room, Qt::AlignCenter,
                   QFontMetrics(font).elidedText(text, Qt::ElideRight, room.width()));
}

QPoint SurfaceWidget::DevicePixel(const QMouseEvent& event) {
  const qreal ratio = devicePixelRatioF();
  if (const auto native = NativePointerPosition(*this, std::uint32_t(event.timestamp()),
                                                event.position(), ratio)) {
    return *native;
  }
  return DevicePixelAt(event.position(), ratio);
}

void SurfaceWidget::Mouse(unsigned message, QMouseEvent* event) {
  impl_.Deliver(TMessage{message, 0, GamePoint(impl_.layout, DevicePixel(*event))});
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
  // The window's menu sits on what lies around the picture: the caption strip, the black.
  if (event->button() == Qt::RightButton && !impl_.layout.picture.contains(DevicePixel(*event))) {
    ShowWindowMenu(impl_, event->position().toPoint());
    return;
  }
  if (event->button() == Qt::LeftButton) Mouse(WM_LBUTTONDOWN, event);
  if (event->button() == Qt::RightButton) Mouse(WM_RBUTTONDOWN, event);
}

// The window class asks for no double clicks: a second click is a click like the first.
void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Mouse(WM_LBUTTONUP, event);
  if (event->button() == Qt::RightButton) Mouse(WM_RBUTTONUP, event);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
  // The pointer the window system moves along with a finger is no mouse.
  if (event->source() == Qt::MouseEventNotSynthesized &&
      event->pointingDevice()->type() == QInputDevice::DeviceType::Mouse) {
    impl_.MouseUsed();
  }
  Mouse(WM_MOUSEMOVE, event);
}

namespace {

// The keys the game may act on, as their virtual-key codes; 0 for any other key.
unsigned VirtualKey(const QKeyEvent& event) {
  const int key = event.key();
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return unsigned(key);  // Qt's codes for these are their ASCII upper case
  }
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_F1: return VK_F1;
    case Qt::Key_F2: return VK_F2;
    case Qt::Key_F9: return VK_F9;
    case Qt::Key_F11: return VK_F11;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    default: return 0;
  }
}

std::uint32_t KeyParam(const QKeyEvent& event, unsigned vk) {
  const bool shift = event.modifiers() & Qt::ShiftModifier || event.key() == Qt::Key_Backtab;
  return vk | (shift ? KF_SHIFT : 0) | (event.isAutoRepeat() ? KF_REPEAT : 0);
}

}  // namespace

void SurfaceWidget::keyPressEvent(QKeyEvent* event) {
  // The window's own keys: full screen, and its menu from the keyboard.
  if (event->key() == Qt::Key_F11) {
    if (!event->isAutoRepeat()) impl_.SetFullScreen(!isFullScreen());
    return;
  }
  if (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier) {
    ShowWindowMenu(impl_, (QPointF(impl_.layout.picture.center()) / devicePixelRatioF()).toPoint());
    return;
  }
  if (const unsigned vk = VirtualKey(*event); vk != 0) {
    impl_.Deliver(TMessage{WM_KEYDOWN, KeyParam(*event, vk), {}});
  }
  for (const TMessage& m : CharMessages(*event)) impl_.Deliver(m);
}

void SurfaceWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat() || event->key() == Qt::Key_F11) return;
  if (const unsigned vk = VirtualKey(*event); vk != 0) {
    impl_.Deliver(TMessage{WM_KEYUP, KeyParam(*event, vk), {}});
  }
}

// Tab must reach the game, not move Qt's focus between widgets.
bool SurfaceWidget::focusNextPrevChild(bool) { return false; }

void SurfaceWidget::closeEvent(QCloseEvent* event) {
  if (impl_.destroyed) return;
  if (HoldingMessages()) {  // asked in the middle of a handler: asked again once it is over
    event->ignore();
    QCoreApplication::postEvent(this, new QCloseEvent);
    return;
  }
  if (impl_.owner.CanClose()) {
    event->accept();
    impl_.owner.Destroy();
  } else {
    event->ignore();
  }
}

void SurfaceWidget::resizeEvent(QResizeEvent*) {
  impl_.Relayout();
  impl_.ContinueRestore();
}

void SurfaceWidget::moveEvent(QMoveEvent*) {
  RefreshCursorClip();
  impl_.ContinueRestore();
}

bool SurfaceWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      impl_.TouchEvent(*static_cast<QTouchEvent*>(event));
      return true;
    default:
      break;
  }
  if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show) {
    impl_.Relayout();
    impl_.ContinueRestore();
  }
  if (event->type() == QEvent::WindowActivate) {
    impl_.Activated(true);
  } else if (event->type() == QEvent::WindowDeactivate) {
    impl_.Activated(false);
  }
  return QWidget::event(event);
}

bool Mailbox::event(QEvent* event) {
  if (event->type() != MessageEvent::Kind()) return QObject::event(event);
  --PendingMessages();
  impl_.Deliver(static_cast<MessageEvent*>(event)->message);
  return true;
}

// ------------------------------------------------------------------------------------ window impl

WindowImpl::WindowImpl(TFrameWindow& o)
    : owner(o), surface(kSurfaceWidth, kSurfaceHeight, QImage::Format_RGB32),
      mailbox(std::make_unique<Mailbox>(*this)) {
  surface.fill(Qt::black);
  LiveWindows().push_back(this);
}

WindowImpl::~WindowImpl() {
  auto& windows = LiveWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  for (auto& [id, timer] : timers) delete timer.qtimer;
  delete widget.data();
}

void WindowImpl::Post(const TMessage& message, int priority) {
  ++PendingMessages();
  QCoreApplication::postEvent(mailbox.get(), new MessageEvent(message), priority);
}

void WindowImpl::Deliver(const TMessage& message) {
  if (destroyed) return;
  if (HoldingMessages()) {
    HoldMessage(*this, message);
    return;
  }
  if (message.message == WM_PAINT) {
    paintPending = false;
    TWindowDC dc(owner);
    TRect all{0, 0, kSurfaceWidth, kSurfaceHeight};
    owner.Paint(dc, true, all);
    return;
  }
  if (message.message == WM_TIMER) {
    auto it = timers.find(message.param);
    if (it == timers.end()) return;  // killed while its tick waited
    it->second.tickPending = false;
    if (message.param == kTouchHoldTimer) {
      TouchHeld();
      return;
    }
    if (message.param == kCuePulseTimer) {
      owner.KillTimer(kCuePulseTimer);
      cuesPulsing = false;
      UpdateCues();
      return;
    }
  }
  owner.Dispatch(message);
}

void WindowImpl::Activated(bool now) {
  if (active == now) return;
  active = now;
  // Sent, not posted: it reaches the window at once, even while a handler waits, so the pointer
  // is held or freed as the focus moves and not seconds later, when a long action is over.
  if (!destroyed) owner.Dispatch(TMessage{WM_ACTIVATE, now ? WA_ACTIVE : WA_INACTIVE, {}});
}

void WindowImpl::PushToScreen() {
  if (dirty.isEmpty()) return;
  if (widget && widget->isVisible() && !test::VirtualClock()) {
    const qreal ratio = widget->devicePixelRatioF();
    QRegion shown;
    for (const QRect& r : dirty) shown += ToLogical(DeviceRect(layout, r), ratio);
    widget->repaint(shown);
    FlushDisplay();
    // The sound libraries load once the first frame is on the screen: loading beside it would
    // slow it down, and hold memory it does not need. The first clip waits for them if it must.
    static const bool soundStarted = (sound::StartLoading(), true);
    (void)soundStarted;
  }
  dirty = QRegion();
}

void WindowImpl::UpdateCues() {
  for (const TRect& cue : cueMarks) UpdateOnScreen(cue.InflatedBy(kCueReach + 1));
}

void WindowImpl::UpdateOnScreen(const TRect& rect) {
  if (!widget || rect.IsEmpty()) return;
  const QRect game(rect.left, rect.top, rect.Width(), rect.Height());
  widget->update(ToLogical(DeviceRect(layout, game), widget->devicePixelRatioF()));
}

QSize WindowImpl::DeviceSize() const {
  if (!widget) return {};
  // At a fractional scale the toolkit's backing store, a whole number of logical pixels, can be
  // a pixel larger than the window itself: the picture is centred in what the screen shows.
  if (widget->testAttribute(Qt::WA_WState_Created)) {
    if (const auto native = NativeGeometry(*widget)) return native->size();
  }
  return QSizeF(QSizeF(widget->size()) * widget->devicePixelRatioF()).toSize();
}

QSize WindowImpl::Logical(QSize device) const {
  const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
  return QSizeF(QSizeF(device) / ratio).toSize();
}

QSize WindowImpl::LogicalReaching(QSize device, bool atLeast) const {
  return LogicalSizeReaching(device, widget ? widget->devicePixelRatioF() : 1.0, atLeast);
}

QSize WindowImpl::Reachable(QSize device, bool atLeast) const {
  const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
  return LogicalSizeReaching(device, ratio, atLeast) * ratio;
}

void WindowImpl::Relayout() {
  if (!widget) return;
  const QSize area = DeviceSize();
  layout = LayoutIn(area, captionsShown, wholePixelsOnly);
  layout.area = area;
  if (!layout.whole) scaler.Prepare(layout.picture.size());
  if (!(widget->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized))) {
    windowScale = layout.scale;
  }
  widget->update();
  RefreshCursorClip();
}

void WindowImpl::SetFullScreen(bool on) {
  WriteSetting(kFullScreenSetting, on ? 1 : 0);
  if (!widget || destroyed || on == widget->isFullScreen()) return;
  if (on) {
    // Where the window was, to come back to exactly; a maximized one comes back maximized.
    if (!(widget->windowState() & Qt::WindowMaximized)) {
      normalGeometry = widget->geometry();
      normalNative = NativeGeometry(*widget);
    }
    restore.reset();
    widget->showFullScreen();
    return;
  }
  const double scale = windowScale;  // leaving full screen relays the picture out at once
  widget->showNormal();
  if (widget->windowState() & Qt::WindowMaximized) return;
  if (X11Connection()) {
    // The toolkit's logical pixels cannot say every place and size of the screen's at a
    // fractional scale: the window manager is asked for the screen's pixels, once it has framed
    // the window again. A window that started full screen goes where it would have started.
    restore = Restore{normalNative, WindowSize(scale, captionsShown), 0};
    ContinueRestore();
  } else if (normalGeometry) {
    widget->setGeometry(*normalGeometry);
  } else {
    ShowAtScale(scale);
    if (const QScreen* screen = widget->screen()) widget->move(screen->availableGeometry().topLeft());
  }
}

void WindowImpl::ContinueRestore() {
  constexpr int kAttempts = 3;
  if (!restore || !widget || widget->isFullScreen()) return;
  const std::optional<QMargins> frame = NativeFrame(*widget);
  if (!frame || frame->isNull()) return;  // not framed again yet
  if (!restore->client) {
    const QScreen* screen = widget->screen();
    if (!screen) return;
    const qreal ratio = widget->devicePixelRatioF();
    const QPoint corner = (QPointF(screen->availableGeometry().topLeft()) * ratio).toPoint();
    restore->client = QRect(corner + QPoint(frame->left(), frame->top()), restore->size);
  }
  if (NativeGeometry(*widget) == restore->client || ++restore->attempts > kAttempts) {
    restore.reset();
    return;
  }
  SetNativeGeometry(*widget, *restore->client);
}

void WindowImpl::ShowAtScale(double scale) {
  windowScale = scale;
  if (!widget || widget->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) return;
  widget->setMinimumSize(Logical(WindowSize(1, captionsShown)));
  // A whole factor's picture is given room for all of it; a fraction's window stays inside the
  // size the scale was chosen for (the largest that fits the screen).
  const QSize logical = LogicalReaching(WindowSize(scale, captionsShown), scale == std::floor(scale));
  widget->resize(logical);
  // The window manager may keep to the size steps the toolkit asks for (a scale's worth of
  // pixels): the size is asked for again without them.
  if (widget->isVisible()) SetNativeSize(*widget, logical * widget->devicePixelRatioF());
}

void WindowImpl::SetWholePixelsOnly(bool on) {
  WriteSetting(kWholePixelsSetting, on ? 1 : 0);
  if (wholePixelsOnly == on) return;
  wholePixelsOnly = on;
  Relayout();
  // A window at its picture's size shrinks to the whole factor its picture now has.
  if (on && widget && !(widget->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized))) {
    ShowAtScale(layout.scale);
  }
}

void WindowImpl::WatchScreen() {
  QWindow* handle = widget ? widget->windowHandle() : nullptr;
  if (!handle) return;
  const auto follow = [this](QScreen* screen) {
    for (const auto& connection : screenWatch) QObject::disconnect(connection);
    screenWatch.clear();
    if (!screen) return;
    for (const auto changed : {&QScreen::availableGeometryChanged, &QScreen::geometryChanged}) {
      screenWatch.push_back(QObject::connect(screen, changed, widget, [this] { FitIntoScreen(); }));
    }
  };
  follow(handle->screen());
  QObject::connect(handle, &QWindow::screenChanged, widget, follow);
}

void WindowImpl::FitIntoScreen() {
  if (!widget || destroyed || widget->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) {
    return;
  }
  const QScreen* screen = widget->screen();
  if (!screen) return;
  const qreal ratio = widget->devicePixelRatioF();
  const QRect area = ToDevice(screen->availableGeometry(), ratio);
  const QRect logicalFrame = widget->frameGeometry(), inside = widget->geometry();
  QMargins frame = QMargins(inside.left() - logicalFrame.left(), inside.top() - logicalFrame.top(),
                            logicalFrame.right() - inside.right(),
                            logicalFrame.bottom() - inside.bottom()) * ratio;
  QRect client = ToDevice(inside, ratio);
  if (const auto native = NativeGeometry(*widget)) client = *native;
  if (const auto native = NativeFrame(*widget)) frame = *native;
  if (area.contains(client.marginsAdded(frame))) return;
  QSize size = client.size();
  if (size.grownBy(frame).width() > area.width() || size.grownBy(frame).height() > area.height()) {
    windowScale = FittingScale(area.size(), frame, captionsShown, wholePixelsOnly);
    size = Reachable(WindowSize(windowScale, captionsShown), false);
  }
  // Wholly inside the work area, moved no further than it must be.
  const QPoint corner(
      std::clamp(client.left() - frame.left(), area.left(),
                 std::max(area.left(), area.right() + 1 - size.grownBy(frame).width())),
      std::clamp(client.top() - frame.top(), area.top(),
                 std::max(area.top(), area.bottom() + 1 - size.grownBy(frame).height())));
  const QRect target(corner + QPoint(frame.left(), frame.top()), size);
  if (X11Connection()) {
    restore = Restore{target, size, 0};
    ContinueRestore();
  } else {
    widget->resize(Logical(size));
    widget->move(ToLogical(QRect(corner, size), ratio).topLeft());
  }
}

void WindowImpl::OnVirtualTime(std::uint32_t now) {
  for (auto& [id, timer] : timers) {
    if (std::int32_t(now - timer.nextDue) < 0) continue;
    // Ticks missed while nothing ran are not queued up: at most one is pending.
    while (std::int32_t(now - timer.nextDue) >= 0) timer.nextDue += timer.periodMs;
    if (!timer.tickPending) {
      timer.tickPending = true;
      Post(TMessage{WM_TIMER, id, {}});
    }
  }
}

}  // namespace platform

using platform::WindowImpl;

// ----------------------------------------------------------------------------------- frame window

TFrameWindow::TFrameWindow(TFrameWindow*, std::string_view title)
    : title_(title), impl_(std::make_unique<WindowImpl>(*this)) {}

TFrameWindow::~TFrameWindow() {
  if (platform::MainWindowSlot() == this) platform::MainWindowSlot() = nullptr;
}

void TFrameWindow::Paint(TDC&, bool, TRect&) {}
void TFrameWindow::SetupWindow() {}
bool TFrameWindow::CanClose() { return true; }
const char* TFrameWindow::GetClassName() { return "TFrameWindow"; }
void TFrameWindow::GetWindowClass(TWindowClass& windowClass) {
  windowClass.className = GetClassName();
}
bool TFrameWindow::Find(const TMessage&) { return false; }

bool TFrameWindow::Create() {
  if (impl_->widget) return true;
  if (!qApp) return false;
  TWindowClass windowClass;
  GetWindowClass(windowClass);
  auto* widget = new platform::SurfaceWidget(*impl_);
  impl_->widget = widget;
  widget->setObjectName(QString::fromStdString(windowClass.className));
  widget->setWindowTitle(QString::fromStdString(title_));
  if (!windowClass.iconName.empty()) {
    widget->setWindowIcon(
        QIcon(QPixmap::fromImage(platform::ResourceImage(windowClass.iconName, ".png"))));
  }
  // The largest picture that fits the screen's work area, or the factor asked for where it fits.
  impl_->wholePixelsOnly = platform::ReadSetting(platform::kWholePixelsSetting, 0) == 1;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  const QSize area = screen ? QSizeF(QSizeF(screen->availableGeometry().size()) * ratio).toSize()
                            : platform::WindowSize(1, impl_->captionsShown);
  impl_->windowScale = platform::StartingWindowScale(area.width(), area.height());
  const bool fullScreen = platform::StartsFullScreen(area);
  widget->setMinimumSize(impl_->Logical(platform::WindowSize(1, impl_->captionsShown)));
  widget->resize(impl_->Logical(platform::WindowSize(impl_->windowScale, impl_->captionsShown)));
  widget->move(Attr.x, Attr.y);
  SetupWindow();
  if (fullScreen) {
    widget->showFullScreen();
  } else {
    widget->show();
  }
  impl_->Relayout();
  impl_->WatchScreen();
  platform::TrackPointer();
  platform::WindowImpl* shownImpl = impl_.get();
  platform::WatchForNativeResize(*widget, [shownImpl] {
    shownImpl->Relayout();
    shownImpl->ContinueRestore();
    // A size of our own choosing (whole pixels, the menu's sizes) is judged as the window manager
    // framed it: wholly on the work area, or moved and refitted until it is.
    if (!shownImpl->restore) shownImpl->FitIntoScreen();
  });
  // Gone from the screen without a close request: the frame's owner closes as after a confirmed
  // quit, with no questions, and the program ends.
  platform::WatchForOutsideDestruction(*widget, [this] {
    Dispatch(TMessage{WM_DESTROY, 0, {}});
    Destroy();
  });
  // A dialog that takes the focus before this window was ever active (the setup dialog, shown at
  // the first paint) never deactivates it: the focus moving to any other window does.
  platform::WindowImpl* impl = impl_.get();
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, widget, [impl](QWindow* focus) {
    if (focus) impl->Activated(impl->widget && focus == impl->widget->windowHandle());
  });
  QWindow* handle = widget->windowHandle();
  if (handle && !handle->isExposed()) {
    handle->installEventFilter(new platform::FirstExposure(*this, widget));
  } else {
    Invalidate();
  }
  return true;
}

bool TFrameWindow::IsCreated() const { return impl_->widget && !impl_->destroyed; }

void TFrameWindow::Destroy() {
  if (impl_->destroyed) return;
  impl_->destroyed = true;
  for (auto& [id, timer] : impl_->timers) delete timer.qtimer;
  impl_->timers.clear();
  if (impl_->widget) {
    impl_->widget->hide();
    impl_->widget->deleteLater();
  }
  if (platform::MainWindowSlot() == this) QCoreApplication::exit(0);
}

bool TFrameWindow::SetTimer(unsigned id, unsigned periodMs) {
  if (impl_->destroyed || periodMs == 0) return false;
  auto& timer = impl_->timers[id];
  timer.periodMs = periodMs;
  timer.nextDue = platform::GetTickCount() + periodMs;
  if (platform::test::VirtualClock()) {
    delete timer.qtimer;
    timer.qtimer = nullptr;
    return true;
  }
  if (!timer.qtimer) {
    timer.qtimer = new QTimer;
    timer.qtimer->setTimerType(Qt::CoarseTimer);
    WindowImpl* impl = impl_.get();
    QObject::connect(timer.qtimer, &QTimer::timeout, [impl, id] {
      auto it = impl->timers.find(id);
      if (it == impl->timers.end() || it->second.tickPending) return;
      it->second.tickPending = true;
      impl->Post(TMessage{WM_TIMER, id, {}});
    });
  }
  timer.qtimer->start(int(periodMs));
  return true;
}

bool TFrameWindow::KillTimer(unsigned id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return false;
  delete it->second.qtimer;
  impl_->timers.erase(it);
  return true;
}

bool TFrameWindow::TimerRunning(unsigned id) const { return impl_->timers.count(id) != 0; }

int TFrameWindow::MessageBox(std::string_view text, std::string_view caption, unsigned type) {
  platform::test::ModalRecord record;
  record.kind = platform::test::ModalRecord::Kind::MessageBox;
  record.text = std::string(text);
  record.caption = std::string(caption);
  record.type = type;
  record.tick = platform::GetTickCount();
  if (const int answer = platform::test::RunModalScript(record); answer >= 0) return answer;

  const bool yesNo = (type & 0xF) == MB_YESNO;
  // The window was destroyed by another program: nobody is left to answer its boxes.
  if (impl_->destroyed) return yesNo ? IDNO : IDOK;
  platform::MessageBoxWindow box(impl_->widget && !impl_->destroyed ? impl_->widget.data()
                                                                 : nullptr);
  box.setWindowTitle(QString::fromLatin1(caption.data(), qsizetype(caption.size())));
  box.setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
  box.setIcon((type & 0xF0) == MB_ICONEXCLAMATION ? QMessageBox::Warning : QMessageBox::NoIcon);
  box.setStandardButtons(yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  if (caption.empty()) platform::ClearWindowTitle(box);
  platform::GuardModal(box);
  const int result = box.exec();
  if (yesNo) return result == QMessageBox::Yes ? IDYES : IDNO;
  return IDOK;
}

void TFrameWindow::SetCursor(const TCursor& cursor) {
  if (!cursor || impl_->cursor == &cursor) return;
  impl_->cursor = &cursor;
  impl_->pointerShape = cursor.GetShape() == TCursor::Shape::Custom
                            ? *std::static_pointer_cast<QCursor>(cursor.image_)
                            : QCursor(Qt::ArrowCursor);
  impl_->ApplyCursor();
}

const TCursor* TFrameWindow::CurrentCursor() const { return impl_->cursor; }

void TFrameWindow::Invalidate() {
  if (impl_->paintPending || impl_->destroyed) return;
  impl_->paintPending = true;
  impl_->Post(TMessage{WM_PAINT, 0, {}}, Qt::LowEventPriority);
}

void TFrameWindow::RemoveQueuedMouseMessages() {
  auto& filter = platform::Filter();
  if (filter.active) return;
  // What the server time says is stale stays so however late it comes; the sweep below takes
  // what is queued already, on every platform, and what the game posted itself.
  if (const auto now = platform::ServerTime()) filter.staleUntil = now;
  filter.active = true;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  filter.active = false;
  auto held = std::move(filter.held);
  filter.held.clear();
  auto keys = std::move(filter.keys);
  filter.keys.clear();
  for (auto& [target, key] : keys) {
    if (target) QCoreApplication::postEvent(target, key.release());
  }
  for (auto& [target, message] : held) {
    if (!target) continue;
    ++platform::PendingMessages();
    QCoreApplication::postEvent(target, new platform::MessageEvent(message),
                                message.message == WM_PAINT ? Qt::LowEventPriority
                                                            : Qt::NormalEventPriority);
  }
}

void TFrameWindow::Dispatch(const TMessage& message) { Find(message); }

void TFrameWindow::SetFocusMark(const TRect& rect) {
  const TRect shown = rect.IsEmpty() ? TRect{} : rect;
  if (impl_->focusMark == shown) return;
  // Only the places left and taken are drawn again: at a fractional scale on a large screen the
  // whole picture is costly, and the mark moves at every key.
  impl_->UpdateOnScreen(impl_->focusMark);
  impl_->focusMark = shown;
  impl_->UpdateOnScreen(shown);
}

const TRect& TFrameWindow::FocusMark() const { return impl_->focusMark; }

void TFrameWindow::SetChosenMark(const TRect& rect, bool chosen) {
  auto& marks = impl_->chosenMarks;
  const auto it = std::find(marks.begin(), marks.end(), rect);
  if (chosen == (it != marks.end())) return;
  if (chosen) {
    marks.push_back(rect);
  } else {
    marks.erase(it);
  }
  impl_->UpdateOnScreen(rect);
}

void TFrameWindow::ClearChosenMarks() {
  for (const TRect& rect : impl_->chosenMarks) impl_->UpdateOnScreen(rect);
  impl_->chosenMarks.clear();
}

const std::vector<TRect>& TFrameWindow::ChosenMarks() const { return impl_->chosenMarks; }

void TFrameWindow::SetCueMarks(std::vector<TRect> places) {
  if (impl_->cueMarks == places) return;
  impl_->UpdateCues();
  impl_->cueMarks = std::move(places);
  impl_->UpdateCues();
}

const std::vector<TRect>& TFrameWindow::CueMarks() const { return impl_->cueMarks; }

void TFrameWindow::PulseCues() {
  if (impl_->cueMarks.empty() || !impl_->cuesShown) return;
  impl_->cuesPulsing = true;
  SetTimer(platform::WindowImpl::kCuePulseTimer, platform::WindowImpl::kPulseMs);
  impl_->UpdateCues();
}

bool TFrameWindow::CuesPulsing() const { return impl_->cuesPulsing; }

void TFrameWindow::SetCuesShown(bool shown) {
  if (impl_->cuesShown == shown) return;
  impl_->cuesShown = shown;
  impl_->UpdateCues();
}

bool TFrameWindow::CuesShown() const { return impl_->cuesShown; }

bool TFrameWindow::TouchInput() const { return impl_->touchInput; }

void TFrameWindow::SetCaptionText(std::string_view text) {
  if (impl_->captionText == text) return;
  impl_->captionText = std::string(text);
  if (impl_->widget) {
    impl_->widget->update(
        platform::ToLogical(impl_->layout.strip, impl_->widget->devicePixelRatioF()));
  }
}

const std::string& TFrameWindow::CaptionText() const { return impl_->captionText; }

void TFrameWindow::SetCaptionsShown(bool shown) {
  if (impl_->captionsShown == shown) return;
  impl_->captionsShown = shown;
  // A window at its picture's size grows or shrinks by the strip; a maximized or full-screen one
  // keeps its size and places the picture anew.
  impl_->ShowAtScale(impl_->windowScale);
  impl_->Relayout();
}

bool TFrameWindow::CaptionsShown() const { return impl_->captionsShown; }

void TFrameWindow::SetFullScreen(bool on) { impl_->SetFullScreen(on); }

bool TFrameWindow::IsFullScreen() const {
  return impl_->widget && !impl_->destroyed && impl_->widget->isFullScreen();
}

double TFrameWindow::PictureScale() const { return impl_->layout.scale; }

std::uint32_t TFrameWindow::SurfacePixel(int x, int y) const {
  if (!impl_->surface.valid(x, y)) return 0;
  return impl_->surface.pixel(x, y) & 0xFFFFFF;
}

QImage& TFrameWindow::Surface() const { return impl_->surface; }

void TFrameWindow::SurfaceChanged(const TRect& rect) {
  impl_->dirty += QRect(rect.left, rect.top, rect.Width(), rect.Height());
}
