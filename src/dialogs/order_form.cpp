// The order form: the postal address, the titles, tax, platform and shipping region. A complete
// form is printed as a mail-in order.
#include <string>

#include "app/quorble_window.h"
#include "platform/dialog.h"

namespace {
constexpr int kOrderDialog = 102;

constexpr const char* kCompletionMessage[] = {
    "Please select Order Zindy's Quorble again,\n",
    "and enter all necessary information: \n\n",
    "Name,\n",
    "Address,\n",
    "City,\n",
    "State,\n",
    "Zipcode,\n",
    "Country IF NOT USA,\n",
    "Order Zindy's Quorble and other games,\n",
    "PA resident (if you are),\n",
    "North American resident OR Overseas resident,\n",
    "Win31 OR Win95\n",
};

bool Complete(const TOrderForm& form) {
  if (form.paResident == 1 && form.overseas == 1) return false;  // the tax is for Pennsylvania
  // The country may stay empty: it is asked for only outside the USA.
  for (const char* field : {form.name, form.address, form.city, form.state, form.zipcode}) {
    if (field[0] == 0) return false;
  }
  bool anyTitle = false;
  for (int t = 0; t < 5; ++t) anyTitle = anyTitle || form.titleOrdered[t] == 1;
  return anyTitle && (form.windows31 == 1 || form.windows95 == 1) &&
         (form.northAmerica == 1 || form.overseas == 1);
}
}  // namespace

class TRegisterDialog : public TDialog {
 public:
  TRegisterDialog(TFrameWindow* parent, int resourceId, TOrderForm& record)
      : TDialog(parent, resourceId) {
    Add<TEdit>(101, int(sizeof record.name));
    Add<TEdit>(102, int(sizeof record.address));
    Add<TEdit>(103, int(sizeof record.city));
    Add<TEdit>(104, int(sizeof record.state));
    Add<TEdit>(105, int(sizeof record.zipcode));
    Add<TEdit>(106, int(sizeof record.country));
    for (int id = 107; id <= 111; ++id) Add<TCheckBox>(id);
    for (int id = 112; id <= 116; ++id) Add<TRadioButton>(id);
    SetTransferBuffer(record);
  }
};

void TQuorbleWindow::RunOrderForm() {
  std::string completion;
  for (const char* piece : kCompletionMessage) completion += piece;

  TRegisterDialog dialog(this, kOrderDialog, orderForm);
  if (dialog.Execute() == IDOK) {
    if (Complete(orderForm)) {
      PrintOrderForm();
    } else {
      MessageBox(completion, "Please complete form", MB_OK);
    }
  } else {
    MessageBox("Error in dialog", "Error", MB_OK);
  }
  // The tax button is alone in its group: once on, the form could not switch it off again.
  orderForm.paResident = 0;
}
