// Dialogs on Qt widgets: a QDialog laid out from the template in dialog units of its font,
// Windows-style radio groups, edit limits, and the transfer of the record.
#include "platform/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform/window_impl.h"
#include "platform/x11.h"

namespace platform {

namespace {

// The dialog ends with the window system's results: OK's button gives IDOK, Escape and the
// close box IDCANCEL.
class ModalDialog : public QDialog {
 public:
  using QDialog::QDialog;
  void reject() override { done(IDCANCEL); }
};

// Only what fits one byte per character is typed: printable Latin-1. Without sideways
// scrolling, a character that would not be visible in the box is refused as well. A paste keeps
// what the box takes: line ends and tabs at its end go, refused characters are left out, and
// the rest is cut where the box is full.
class EditValidator : public QValidator {
 public:
  EditValidator(QLineEdit& edit, bool scrolls)
      : QValidator(&edit), edit_(edit), scrolls_(scrolls), before_(edit.text()) {
    // The box validates the text after the change: remember what it was before it.
    connect(&edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
  }

  State validate(QString& input, int& cursor) const override {
    if (Takes(input)) return Acceptable;
    // What was inserted lies between the part kept in front and the part kept behind.
    qsizetype front = 0;
    while (front < input.size() && front < before_.size() && input[front] == before_[front]) {
      ++front;
    }
    qsizetype back = 0;
    while (back < input.size() - front && back < before_.size() - front &&
           input[input.size() - 1 - back] == before_[before_.size() - 1 - back]) {
      ++back;
    }
    QString inserted = input.mid(front, input.size() - front - back);
    while (!inserted.isEmpty() && (inserted.back() == u'\n' || inserted.back() == u'\r' ||
                                   inserted.back() == u'\t')) {
      inserted.chop(1);
    }
    const QString head = input.left(front), tail = input.right(back);
    QString kept;
    for (const QChar c : inserted) {
      if (!Printable(c) || head.size() + kept.size() + tail.size() >= edit_.maxLength()) continue;
      if (Takes(head + kept + c + tail)) kept += c;
    }
    if (kept.isEmpty()) return Invalid;  // nothing of it fits: the change is refused, as a key
    input = head + kept + tail;
    cursor = int(front + kept.size());
    return Acceptable;
  }

 private:
  static bool Printable(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x20 && !(u >= 0x7F && u <= 0x9F) && u <= 0xFF;
  }
  bool Takes(const QString& text) const {
    if (!std::all_of(text.begin(), text.end(), Printable)) return false;
    // Only widening is stopped: a text that came in too wide can still be shortened.
    return scrolls_ || Width(text) <= Width(before_) || Fits(text);
  }
  bool Fits(const QString& text) const {
    QStyleOptionFrame option;
    option.initFrom(&edit_);
    option.rect = edit_.rect();
    option.lineWidth =
        edit_.hasFrame() ? edit_.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit_)
                         : 0;
    QRect inside = edit_.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit_);
    inside = inside.marginsRemoved(edit_.textMargins());
    constexpr int kLineEditMargin = 2;  // QLineEdit's own margin on either side of the text
    constexpr int kCaretWidth = 1;
    const int room = inside.width() - 2 * kLineEditMargin - kCaretWidth;
    return Width(text) <= room;
  }
  int Width(const QString& text) const {
    return QFontMetrics(edit_.font()).horizontalAdvance(text);
  }

  QLineEdit& edit_;
  bool scrolls_;
  QString before_;
};

// Windows' dialog base units: the average width of the 52 letters and the cell height.
QSize BaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return QSize((letters / 26 + 1) / 2, metrics.height());
}

// As in the old dialogs, the arrow keys move to the next (or previous) enabled button of the
// radio group, around at its ends, and turn that one on: Enter then runs the choice shown.
class RadioKeys : public QObject {
 public:
  RadioKeys(QAbstractButton& radio, const std::vector<QAbstractButton*>& mates)
      : QObject(&radio), radio_(radio), mates_(mates) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    int step = 0;
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Down:
      case Qt::Key_Right: step = 1; break;
      case Qt::Key_Up:
      case Qt::Key_Left: step = -1; break;
      default: return false;
    }
    const auto here = std::find(mates_.begin(), mates_.end(), &radio_);
    if (here == mates_.end()) return false;
    const int count = int(mates_.size());
    const int at = int(here - mates_.begin());
    for (int i = 1; i < count; ++i) {
      QAbstractButton* next = mates_[std::size_t(((at + step * i) % count + count) % count)];
      if (!next->isEnabled()) continue;
      next->setFocus(Qt::OtherFocusReason);
      for (QAbstractButton* other : mates_) other->setChecked(other == next);
      break;
    }
    return true;
  }

 private:
  QAbstractButton& radio_;
  const std::vector<QAbstractButton*>& mates_;
};

int MulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  return int((product >= 0 ? product + denominator / 2 : product - denominator / 2) / denominator);
}

QString Latin1(const char* text) { return QString::fromLatin1(text ? text : ""); }

}  // namespace

struct DialogImpl {
  const DialogTemplate* layout = nullptr;
  // The radio buttons of each group; declared before the dialog, whose widgets refer to them.
  std::map<int, std::vector<QAbstractButton*>> groups;
  std::unique_ptr<ModalDialog> dialog;  // owns every control widget
  std::map<int, QPointer<QWidget>> byId;
  // Horizontally a dialog unit is a quarter of the average character width, kept here in
  // quarter pixels; vertically an eighth of the character height.
  int quarterCharWidth = 0;
  int charHeight = 0;

  QRect Pixels(int x, int y, int w, int h) const {
    return QRect(MulDiv(x, quarterCharWidth, 16), MulDiv(y, charHeight, 8),
                 MulDiv(w, quarterCharWidth, 16), MulDiv(h, charHeight, 8));
  }
};

namespace {

QWidget* MakeControl(DialogImpl& impl, const ControlTemplate& c, int group) {
  QWidget* parent = impl.dialog.get();
  QWidget* widget = nullptr;
  switch (c.kind) {
    case ControlKind::Static: {
      auto* label = new QLabel(Latin1(c.text), parent);
      label->setAlignment(((c.flags & kCentred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                          Qt::AlignVCenter);
      if (c.flags & kSunken) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setIndent(3);
      }
      widget = label;
      break;
    }
    case ControlKind::Frame: {
      auto* frame = new QFrame(parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
      widget = frame;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(Latin1(c.text), parent);
      edit->setFrame(c.flags & kBorder);
      widget = edit;
      break;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(Latin1(c.text), parent);
      // Groups follow the template (not Qt's one-group-per-parent), and, as an automatic radio
      // button does, a click turns the button on and its group mates off, while the record may
      // open the dialog with several buttons of a group on.
      radio->setAutoExclusive(false);
      std::vector<QAbstractButton*>* mates = &impl.groups[group];
      mates->push_back(radio);
      QObject::connect(radio, &QAbstractButton::clicked, radio, [radio, mates] {
        for (QAbstractButton* other : *mates) other->setChecked(other == radio);
      });
      radio->installEventFilter(new RadioKeys(*radio, *mates));
      widget = radio;
      break;
    }
    case ControlKind::CheckBox:
      widget = new QCheckBox(Latin1(c.text), parent);
      break;
    case ControlKind::PushButton: {
      auto* button = new QPushButton(Latin1(c.text), parent);
      button->setAutoDefault(false);
      button->setDefault(c.flags & kDefault);
      const int id = c.id;
      ModalDialog* dialog = impl.dialog.get();
      QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id] { dialog->done(id); });
      widget = button;
      break;
    }
  }
  widget->setEnabled(!(c.flags & kDisabled));
  const bool focusable = c.kind == ControlKind::Edit || c.kind == ControlKind::RadioButton ||
                         c.kind == ControlKind::CheckBox || c.kind == ControlKind::PushButton;
  widget->setFocusPolicy(!focusable             ? Qt::NoFocus
                         : (c.flags & kTabStop) ? Qt::StrongFocus
                                                : Qt::ClickFocus);
  return widget;
}

// The width a control needs to show its whole text (0 for those without text).
int NeededWidth(const QWidget& widget, ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
      return static_cast<const QLabel&>(widget).text().isEmpty() ? 0 : widget.sizeHint().width();
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
      return widget.sizeHint().width();
    case ControlKind::PushButton: {
      // The style's minimum button width is no concern of a template's small OK button.
      constexpr int kButtonMargins = 8;
      return widget.fontMetrics().horizontalAdvance(
                 static_cast<const QPushButton&>(widget).text()) +
             kButtonMargins;
    }
    default:
      return 0;
  }
}

// The template was drawn for a font whose texts are narrower, for their average width, than
// ours, and for smaller button indicators: the horizontal base unit grows, the whole layout with
// it, until every text fits its control.
int QuarterCharWidth(int fontCharWidth,
                     const std::vector<std::pair<QWidget*, const ControlTemplate*>>& made) {
  const auto fits = [&](int quarters) {
    for (const auto& [widget, c] : made) {
      if (NeededWidth(*widget, c->kind) > MulDiv(c->width, quarters, 16)) return false;
    }
    return true;
  };
  int quarters = 4 * fontCharWidth;
  while (quarters < 8 * fontCharWidth && !fits(quarters)) ++quarters;
  return quarters;
}

}  // namespace

}  // namespace platform

using platform::ControlKind;
using platform::DialogImpl;

// ------------------------------------------------------------------------------------- controls

void TEdit::Prepare(QWidget& widget, unsigned flags) const {
  auto& edit = static_cast<QLineEdit&>(widget);
  edit.setMaxLength(textLength_ - 1);
  edit.setValidator(new platform::EditValidator(edit, flags & platform::kAutoHScroll));
}

void TEdit::TransferIn(QWidget& widget, const std::byte* member) const {
  const char* text = reinterpret_cast<const char*>(member);
  const std::size_t length = strnlen(text, std::size_t(textLength_ - 1));
  // The record's text goes in as it stands, even one wider than the box: the validator would
  // cut it as if it were pasted.
  auto& edit = static_cast<QLineEdit&>(widget);
  const QValidator* validator = edit.validator();
  edit.setValidator(nullptr);
  edit.setText(QString::fromLatin1(text, qsizetype(length)));
  edit.setValidator(validator);
}

void TEdit::TransferOut(const QWidget& widget, std::byte* member) const {
  const QString text = static_cast<const QLineEdit&>(widget).text();
  std::memset(member, 0, std::size_t(textLength_));
  const qsizetype length = std::min<qsizetype>(text.size(), textLength_ - 1);
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t c = text[i].unicode();
    member[i] = std::byte(c > 0 && c <= 0xFF ? c : '?');
  }
}

void TButtonState::TransferIn(QWidget& widget, const std::byte* member) const {
  std::int32_t state;
  std::memcpy(&state, member, sizeof state);
  static_cast<QAbstractButton&>(widget).setChecked(state == 1);
}

void TButtonState::TransferOut(const QWidget& widget, std::byte* member) const {
  const std::int32_t state = static_cast<const QAbstractButton&>(widget).isChecked() ? 1 : 0;
  std::memcpy(member, &state, sizeof state);
}

// --------------------------------------------------------------------------------------- dialog

TDialog::TDialog(TFrameWindow* parent, int resourceId) : parent_(parent), resourceId_(resourceId) {}
TDialog::~TDialog() = default;

void TDialog::SetTransferBuffer(void* buffer, std::size_t size) {
  buffer_ = static_cast<std::byte*>(buffer);
  bufferSize_ = size;
}

bool TDialog::Build() {
  const platform::DialogTemplate* layout = platform::FindDialogTemplate(resourceId_);
  if (!layout || !qApp) return false;
  std::size_t members = 0;
  for (const auto& control : controls_) members += control->TransferSize();
  if (buffer_ && members != bufferSize_) return false;

  QWidget* owner = nullptr;
  // The dialog is scaled as one with everything the toolkit shows; over the picture it lies where
  // its template puts it on the game's pixels, wherever the picture is and however large.
  QPointF origin;
  double placeScale = 1;
  if (parent_ && parent_->IsCreated()) {
    owner = parent_->Impl().widget.data();
    const qreal ratio = owner->devicePixelRatioF();
    origin = QPointF(parent_->Impl().layout.picture.topLeft()) / ratio;
    placeScale = parent_->Impl().layout.scale / ratio;
  }
  auto impl = std::make_unique<DialogImpl>();
  impl->layout = layout;
  impl->dialog = std::make_unique<platform::ModalDialog>(owner);
  QDialog& dialog = *impl->dialog;
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(platform::Latin1(layout->caption));
  int group = 0;
  std::vector<std::pair<QWidget*, const platform::ControlTemplate*>> made;
  QWidget* firstStop = nullptr;
  for (std::size_t i = 0; i < layout->controlCount; ++i) {
    const platform::ControlTemplate& c = layout->controls[i];
    if (c.flags & platform::kGroup) ++group;
    QWidget* widget = platform::MakeControl(*impl, c, group);
    made.emplace_back(widget, &c);
    if (c.id != platform::kNoId) impl->byId[c.id] = widget;
    if (!firstStop && (c.flags & platform::kTabStop) && !(c.flags & platform::kDisabled)) {
      firstStop = widget;
    }
  }
  const QSize fontUnits = platform::BaseUnits(QApplication::font());
  impl->quarterCharWidth = platform::QuarterCharWidth(fontUnits.width(), made);
  impl->charHeight = fontUnits.height();
  for (const auto& [widget, c] : made) {
    widget->setGeometry(impl->Pixels(c->x, c->y, c->width, c->height));
  }
  const QRect frame = impl->Pixels(layout->x, layout->y, layout->width, layout->height);
  dialog.setFixedSize(frame.size());
  dialog.move(owner ? owner->mapToGlobal((origin + QPointF(frame.topLeft()) * placeScale).toPoint())
                    : frame.topLeft());

  for (const auto& control : controls_) {
    auto it = impl->byId.find(control->Id());
    if (it == impl->byId.end()) return false;
    const platform::ControlTemplate* c = nullptr;
    for (std::size_t i = 0; i < layout->controlCount; ++i) {
      if (layout->controls[i].id == control->Id()) c = &layout->controls[i];
    }
    if (!c || c->kind != control->Kind()) return false;
    control->Prepare(*it->second, c->flags);
  }
  if (firstStop) {
    firstStop->setFocus(Qt::TabFocusReason);
    // As in the old dialogs, the edit box that has the focus at opening has its text selected,
    // so typing replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(firstStop)) edit->selectAll();
  }
  impl_ = std::move(impl);
  return true;
}

int TDialog::Execute() {
  impl_.reset();
  if (!Build()) {
    impl_.reset();
    return -1;
  }
  if (buffer_) {
    std::size_t offset = 0;
    for (const auto& control : controls_) {
      control->TransferIn(*Widget(control->Id()), buffer_ + offset);
      offset += control->TransferSize();
    }
  }
  QDialog& dialog = *impl_->dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  platform::GuardModal(dialog);
  dialog.show();
  if (QWidget* focus = dialog.focusWidget()) {
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
  }

  platform::test::ModalRecord record;
  record.kind = platform::test::ModalRecord::Kind::Dialog;
  record.caption = platform::Latin1(impl_->layout->caption).toStdString();
  record.resourceId = resourceId_;
  record.dialog = this;
  record.tick = platform::GetTickCount();
  int result = platform::test::RunModalScript(record);
  if (result < 0) {
    result = dialog.exec();
    if (result != IDOK) result = IDCANCEL;
  }
  if (result == IDOK && buffer_) {
    std::size_t offset = 0;
    for (const auto& control : controls_) {
      control->TransferOut(*Widget(control->Id()), buffer_ + offset);
      offset += control->TransferSize();
    }
  }
  impl_.reset();
  return result;
}

// ----------------------------------------------------------------------------------- test access

QWidget* TDialog::Widget(int id) const {
  if (!impl_) return nullptr;
  auto it = impl_->byId.find(id);
  return it == impl_->byId.end() ? nullptr : it->second.data();
}

bool TDialog::TypeText(int id, std::string_view utf8) {
  QWidget* widget = Widget(id);
  if (!widget) return false;
  const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    QString key = text.mid(i, text[i].isHighSurrogate() ? 2 : 1);
    if (key.size() == 2) ++i;
    const bool backspace = key == QStringLiteral("\b");
    const int code = backspace ? Qt::Key_Backspace : Qt::Key_unknown;
    if (backspace) key.clear();
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, key);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
  return true;
}

bool TDialog::Paste(int id, std::string_view utf8) {
  auto* edit = qobject_cast<QLineEdit*>(Widget(id));
  if (!edit) return false;
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
  edit->end(false);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
  QApplication::sendEvent(edit, &press);
  QApplication::sendEvent(edit, &release);
  return true;
}

bool TDialog::Click(int id) {
  QWidget* widget = Widget(id);
  if (!widget) return false;
  const QPointF middle = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(middle);
  QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
  return true;
}

bool TDialog::Exists(int id) const { return Widget(id) != nullptr; }

bool TDialog::IsEnabled(int id) const {
  const QWidget* widget = Widget(id);
  return widget && widget->isEnabled();
}

bool TDialog::Checked(int id) const {
  const auto* button = qobject_cast<const QAbstractButton*>(Widget(id));
  return button && button->isChecked();
}

bool TDialog::IsDefault(int id) const {
  const auto* button = qobject_cast<const QPushButton*>(Widget(id));
  return button && button->isDefault();
}

bool TDialog::HasFocus(int id) const {
  const QWidget* widget = Widget(id);
  return widget && impl_->dialog->focusWidget() == widget;
}

std::string TDialog::Text(int id) const {
  const QWidget* widget = Widget(id);
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text().toStdString();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return button->text().toStdString();
  }
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdString();
  return {};
}

std::string TDialog::Caption() const {
  return impl_ ? impl_->dialog->windowTitle().toStdString() : std::string();
}

TRect TDialog::ControlRect(int id) const {
  const QWidget* widget = Widget(id);
  if (!widget) return {};
  const QRect g = widget->geometry();
  return TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

TSize TDialog::ClientSize() const {
  if (!impl_) return {};
  return TSize{impl_->dialog->width(), impl_->dialog->height()};
}

TDialog::BaseUnits TDialog::DialogBaseUnits() const {
  if (!impl_) return {};
  return BaseUnits{impl_->quarterCharWidth, impl_->charHeight};
}
