// The setup dialog of the opening: the player's name and the two levels.
#include "app/quorble_window.h"
#include "platform/dialog.h"

namespace {
constexpr int kSetupDialog = 101;
constexpr int kNameEdit = 101;
// The math levels (there is no control 107), then the playing levels: the record's order.
constexpr int kLevelButtons[] = {102, 103, 104, 105, 106, 108, 109, 110, 111, 112, 113};
}  // namespace

class TOneNameDialog : public TDialog {
 public:
  TOneNameDialog(TFrameWindow* parent, int resourceId, TSetupRecord& record)
      : TDialog(parent, resourceId) {
    Add<TEdit>(kNameEdit, int(sizeof record.playerName));
    for (int id : kLevelButtons) Add<TRadioButton>(id);
    SetTransferBuffer(record);
  }
};

void TQuorbleWindow::RunSetupDialog() {
  TOneNameDialog dialog(this, kSetupDialog, setupRecord);
  if (dialog.Execute() != IDOK) {
    MessageBox("error executing TOneNameDialog", "RunDialogs", MB_OK);
    return;
  }
  char& first = setupRecord.playerName[0];
  if (first >= 'a' && first <= 'z') first = char(first - 'a' + 'A');
}
