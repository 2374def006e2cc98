// The window's menu (a right click around the picture, or Shift+F10): one table of entries, each
// a command, a choice that is on or off, or a submenu filled as the menu opens.
#include <QMenu>
#include <QScreen>
#include <algorithm>

#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/window_impl.h"
#include "platform/x11.h"

namespace platform {
namespace {

struct MenuEntry {
  const char* text;
  int key;                                          // the key shown beside it; 0 for none
  bool (*checked)(const WindowImpl&);               // null: not a choice
  void (*chosen)(WindowImpl&, bool on);             // null: a submenu
  bool (*enabled)(const WindowImpl&);               // null: always
  void (*fill)(WindowImpl&, QMenu& submenu);        // null: not a submenu
};

bool FullScreen(const WindowImpl& w) { return w.widget && w.widget->isFullScreen(); }
bool Windowed(const WindowImpl& w) { return !FullScreen(w); }

bool WholePixels(const WindowImpl& w) { return w.wholePixelsOnly; }

// The cues are the game's to keep, like the sound.
bool Cues(const WindowImpl& w) { return w.cuesShown; }
void ToggleCues(WindowImpl& w, bool) { w.Deliver(TMessage{WM_COMMAND, CM_CUES, {}}); }

// The sound is the game's to keep and to tell: the menu only hands it the command.
bool Sound(const WindowImpl&) { return SoundOn(); }
void ToggleSound(WindowImpl& w, bool) { w.Deliver(TMessage{WM_COMMAND, CM_SOUND, {}}); }
void FillVolumes(WindowImpl& w, QMenu& volumes) {
  for (const int percent : kVolumeLevelsPercent) {
    QAction* item = volumes.addAction(QStringLiteral("%1%").arg(percent));
    item->setCheckable(true);
    item->setChecked(percent == SoundVolume());
    QObject::connect(item, &QAction::triggered, &volumes, [&w, percent] {
      w.Deliver(TMessage{WM_COMMAND, CM_VOLUME + std::uint32_t(percent), {}});
    });
  }
}

void ShowLearned(WindowImpl& w, bool) { w.Deliver(TMessage{WM_COMMAND, CM_LEARNED, {}}); }

// The window's own sizes: the largest that fits the screen's work area, and every whole factor
// that fits it.
void FillSizes(WindowImpl& w, QMenu& sizes) {
  QWidget& widget = *w.widget;
  const qreal ratio = widget.devicePixelRatioF();
  const QRect frame = widget.frameGeometry(), inside = widget.geometry();
  // The window manager's own word on its frame, where it gives one: the toolkit's logical pixels
  // can be a pixel off it, and the largest size a pixel too large.
  const QMargins margins = NativeFrame(widget).value_or(
      QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
               frame.right() - inside.right(), frame.bottom() - inside.bottom()) * ratio);
  const QSize area = QSizeF(QSizeF(widget.screen()->availableGeometry().size()) * ratio).toSize();
  const int fit = FittingFactor(area, margins, w.captionsShown);
  const double largest = FittingScale(area, margins, w.captionsShown, w.wholePixelsOnly);
  const int chosen = ReadSetting(kScaleSetting, 0);
  for (int factor = 0; factor <= std::max(fit, 1); ++factor) {
    const QSize size = QSize(kSurfaceWidth, kSurfaceHeight) * factor;
    QAction* item = sizes.addAction(
        factor == 0
            ? QStringLiteral("The largest that fits the screen")
            : QStringLiteral("%1 x (%2 x %3)").arg(factor).arg(size.width()).arg(size.height()));
    item->setCheckable(true);
    item->setChecked(factor == chosen);
    QObject::connect(item, &QAction::triggered, &sizes, [&w, factor, largest] {
      WriteSetting(kScaleSetting, factor);
      w.ShowAtScale(factor == 0 ? largest : factor);
    });
  }
}

const MenuEntry kMenu[] = {
    {"Full screen", Qt::Key_F11, FullScreen, [](WindowImpl& w, bool on) { w.SetFullScreen(on); },
     nullptr, nullptr},
    {"Picture size", 0, nullptr, nullptr, Windowed, FillSizes},
    {"Whole pixels only", 0, WholePixels,
     [](WindowImpl& w, bool on) { w.SetWholePixelsOnly(on); }, nullptr, nullptr},
    {"Show where to click", 0, Cues, ToggleCues, nullptr, nullptr},
    {"Sound", Qt::Key_M, Sound, ToggleSound, nullptr, nullptr},
    {"Volume (+ and -)", 0, nullptr, nullptr, nullptr, FillVolumes},
    {"For grown-ups: what has been learned", Qt::Key_F9, nullptr, ShowLearned, nullptr, nullptr},
};

}  // namespace

void ShowWindowMenu(WindowImpl& window, QPoint at) {
  QWidget* widget = window.widget;
  if (!widget) return;
  auto* menu = new QMenu(widget);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuEntry& entry : kMenu) {
    const QString text = QString::fromLatin1(entry.text);
    if (entry.fill) {
      QMenu* submenu = menu->addMenu(text);
      submenu->setEnabled(!entry.enabled || entry.enabled(window));
      entry.fill(window, *submenu);
      continue;
    }
    QAction* action = menu->addAction(text);
    if (entry.key) action->setShortcut(QKeySequence(entry.key));
    action->setEnabled(!entry.enabled || entry.enabled(window));
    if (entry.checked) {
      action->setCheckable(true);
      action->setChecked(entry.checked(window));
    }
    const auto chosen = entry.chosen;
    QObject::connect(action, &QAction::triggered, widget,
                     [&window, chosen](bool on) { chosen(window, on); });
  }
  menu->popup(widget->mapToGlobal(at));
}

}  // namespace platform
