// The help button's dialog and two of its actions: the help document and the about box. The
// about text is kept here too, shared with the hidden message.
#include <cstring>
#include <string>

#include "app/quorble_window.h"
#include "dialogs/secret_text.h"
#include "platform/dialog.h"

namespace {
constexpr int kHelpDialog = 104;
constexpr int kChoiceButtons[] = {101, 102, 103};  // order, help, about
constexpr const char* kHelpFile = "tkw.hlp";

// Its first 38 characters are also the hidden message, so they read well on their own.
constexpr auto kAboutText = secret::Lowered<43>("Zindy's Quorble V2.0, made with purrs! :-)");
constexpr auto kKeyWord = secret::Lowered<6>("tabby");
}  // namespace

class THelpDialog : public TDialog {
 public:
  THelpDialog(TFrameWindow* parent, int resourceId, THelpChoice& record)
      : TDialog(parent, resourceId) {
    for (int id : kChoiceButtons) Add<TRadioButton>(id);
    SetTransferBuffer(record);
  }
};

void TQuorbleWindow::StoreSecrets() {
  static_assert(sizeof aboutText == kAboutText.size() && sizeof keyWord == kKeyWord.size());
  std::memcpy(aboutText, kAboutText.data(), sizeof aboutText);
  std::memcpy(keyWord, kKeyWord.data(), sizeof keyWord);
}

void TQuorbleWindow::RunHelpDialog() {
  THelpDialog dialog(this, kHelpDialog, helpChoice);
  if (dialog.Execute() != IDOK) {
    MessageBox("Error running Help Dialog", "ERROR", MB_OK);
    return;
  }
  if (helpChoice.order == 1) {
    RunOrderForm();
  } else if (helpChoice.help == 1) {
    ShowHelpFile();
  } else if (helpChoice.about == 1) {
    ShowAbout();
  }
}

void TQuorbleWindow::ShowHelpFile() { platform::WinHelp(*this, kHelpFile, HELP_CONTENTS, 3); }

void TQuorbleWindow::ShowAbout() {
  secret::Raise(aboutText, sizeof aboutText);
  const char* plain = reinterpret_cast<const char*>(aboutText);
  const std::string text(plain, strnlen(plain, sizeof aboutText));
  MessageBox(text, "About", MB_OK);
  secret::Lower(aboutText, sizeof aboutText);
}
