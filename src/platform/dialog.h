// Modal dialogs built from compiled-in templates, with controls that exchange their states with a
// packed transfer record: copied into the controls when the dialog opens, back only on OK.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types.h"

class TFrameWindow;
class QWidget;

namespace platform {

// ------------------------------------------------------------------------------------ templates

enum class ControlKind { Static, Frame, Edit, RadioButton, CheckBox, PushButton };

// Control styles; positions and sizes of a template are dialog units.
enum ControlFlag : unsigned {
  kGroup = 1u << 0,  // starts a group (radio buttons of one group exclude each other)
  kTabStop = 1u << 1,
  kDisabled = 1u << 2,
  kBorder = 1u << 3,
  kSunken = 1u << 4,       // static text with a sunken edge
  kAutoHScroll = 1u << 5,  // edit text may scroll sideways; without it typing stops when full
  kCentred = 1u << 6,
  kDefault = 1u << 7,  // the default push button (Enter presses it)
};

// Dialog styles.
enum DialogFlag : unsigned {
  kPopup = 1u << 0,
  kCaption = 1u << 1,
  kSystemMenu = 1u << 2,
  kModalFrame = 1u << 3,
};

constexpr int kNoId = -1;

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;
  unsigned flags;
};

struct DialogTemplate {
  int id;
  const char* caption;
  unsigned style;
  int x, y, width, height;  // origin relative to the owner's client area
  const ControlTemplate* controls;
  std::size_t controlCount;
};

// The compiled-in template of that resource id; null when there is none.
const DialogTemplate* FindDialogTemplate(int resourceId);

struct DialogImpl;

}  // namespace platform

// ------------------------------------------------------------------------------------- controls

// A control object stands for one control of the template (by id) and owns one member of the
// transfer record; the order of the control objects is the order of the record's members.
class TControl {
 public:
  explicit TControl(int id) : id_(id) {}
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;
  int Id() const { return id_; }

 protected:
  friend class TDialog;
  virtual platform::ControlKind Kind() const = 0;
  virtual std::size_t TransferSize() const = 0;
  // Record member -> control (at opening) and control -> record member (on OK).
  virtual void TransferIn(QWidget& widget, const std::byte* member) const = 0;
  virtual void TransferOut(const QWidget& widget, std::byte* member) const = 0;
  // Sets up a freshly built widget (limits, validators).
  virtual void Prepare(QWidget& widget, unsigned flags) const { (void)widget, (void)flags; }

 private:
  int id_;
};

// An edit box with a text length of N: a record member of N bytes (one byte per character,
// Latin-1, zero-terminated) and at most N - 1 characters typed.
class TEdit : public TControl {
 public:
  TEdit(int id, int textLength) : TControl(id), textLength_(textLength < 1 ? 1 : textLength) {}
  int TextLength() const { return textLength_; }

 protected:
  platform::ControlKind Kind() const override { return platform::ControlKind::Edit; }
  std::size_t TransferSize() const override { return std::size_t(textLength_); }
  void TransferIn(QWidget& widget, const std::byte* member) const override;
  void TransferOut(const QWidget& widget, std::byte* member) const override;
  void Prepare(QWidget& widget, unsigned flags) const override;

 private:
  int textLength_;
};

// Buttons with a state: a 32-bit record member, 1 = on, 0 = off.
class TButtonState : public TControl {
 protected:
  using TControl::TControl;
  std::size_t TransferSize() const override { return 4; }
  void TransferIn(QWidget& widget, const std::byte* member) const override;
  void TransferOut(const QWidget& widget, std::byte* member) const override;
};

class TRadioButton : public TButtonState {
 public:
  explicit TRadioButton(int id) : TButtonState(id) {}

 protected:
  platform::ControlKind Kind() const override { return platform::ControlKind::RadioButton; }
};

class TCheckBox : public TButtonState {
 public:
  explicit TCheckBox(int id) : TButtonState(id) {}

 protected:
  platform::ControlKind Kind() const override { return platform::ControlKind::CheckBox; }
};

// --------------------------------------------------------------------------------------- dialog

class TDialog {
 public:
  TDialog(TFrameWindow* parent, int resourceId);
  TDialog(const TDialog&) = delete;
  TDialog& operator=(const TDialog&) = delete;
  virtual ~TDialog();

  // Adds a control object; the dialog owns it.
  template <class Control, class... Args>
  Control& Add(Args&&... args) {
    auto control = std::make_unique<Control>(std::forward<Args>(args)...);
    Control& added = *control;
    controls_.push_back(std::move(control));
    return added;
  }

  // The record the controls exchange their states with. Its size must be the sum of the
  // controls' members, or the dialog is not created.
  template <class Record>
  void SetTransferBuffer(Record& record) {
    SetTransferBuffer(&record, sizeof(Record));
  }
  void SetTransferBuffer(void* buffer, std::size_t size);

  // Runs the dialog modally: IDOK when its OK button ended it, IDCANCEL for Escape or the close
  // box, -1 when it could not be created (no such template, a control it does not have, a record
  // that does not fit the controls).
  int Execute();
  int ResourceId() const { return resourceId_; }

  // ---- for the tests' modal scripts, while the dialog is up (false / empty otherwise)
  // Types `utf8` into the control key by key, as a keyboard would ('\b' is backspace).
  bool TypeText(int id, std::string_view utf8);
  // Puts `utf8` on the clipboard and pastes it at the end of the control's text with Ctrl+V.
  bool Paste(int id, std::string_view utf8);
  // Clicks the middle of the control with the left mouse button.
  bool Click(int id);
  bool Exists(int id) const;
  bool IsEnabled(int id) const;
  bool Checked(int id) const;
  bool IsDefault(int id) const;
  bool HasFocus(int id) const;
  std::string Text(int id) const;  // UTF-8
  std::string Caption() const;     // UTF-8
  // Geometry in pixels: the control relative to the client area, and the client area's size.
  TRect ControlRect(int id) const;
  TSize ClientSize() const;
  // The dialog-unit base: the dialog font's average character width, in quarter pixels (grown
  // where the template's texts would not fit), and its character height in pixels, both in the
  // toolkit's logical pixels.
  struct BaseUnits {
    int quarterCharWidth = 0;
    int charHeight = 0;
  };
  BaseUnits DialogBaseUnits() const;

 private:
  bool Build();
  QWidget* Widget(int id) const;

  TFrameWindow* parent_;
  int resourceId_;
  std::byte* buffer_ = nullptr;
  std::size_t bufferSize_ = 0;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::unique_ptr<platform::DialogImpl> impl_;
};
