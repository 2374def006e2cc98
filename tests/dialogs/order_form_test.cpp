// The order form: what makes it complete, what it keeps for the next time, and the dialog's
// failure. Printing goes to the recording printer.
#include <cstring>

#include "order_address.h"
#include "dialog_fixture.h"
#include "platform/printer.h"

namespace {

using platform::test::PrinterLog;

// Puts the recording printer in place of the real one for each test and empties its log, so a
// document found there was printed by that test. The real printer is put back before the base
// teardown.
class OrderForm : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    platform::test::UseRecordingPrinter(300);
    platform::test::ClearPrinterLog();
  }
  void TearDown() override {
    platform::test::UseRealPrinter();
    DialogTest::TearDown();
  }
  // Builds the smallest form that is accepted: an address, one title, one Windows version and one
  // region. The braces zero everything else, and the country is emptied because it may be left
  // blank. Tests change single fields from here.
  static TOrderForm CompleteForm() {
    TOrderForm form{};
    zq_test::FillAddress(form);
    std::strcpy(form.country, "");
    form.titleOrdered[1] = 1;
    form.windows95 = 1;
    form.northAmerica = 1;
    return form;
  }
};

// Copies the character arrays into strings, so that comparisons stop at the terminator and ignore
// leftover bytes behind it.
std::vector<std::string> Fields(const TOrderForm& f) {
  return {f.name, f.address, f.city, f.state, f.zipcode, f.country};
}

// One fixed text serves for every kind of gap; it does not single out the field that is missing.
const char* const kCompletion =
    "Please select Order Zindy's Quorble again,\n"
    "and enter all necessary information: \n\n"
    "Name,\nAddress,\nCity,\nState,\nZipcode,\nCountry IF NOT USA,\n"
    "Order Zindy's Quorble and other games,\n"
    "PA resident (if you are),\n"
    "North American resident OR Overseas resident,\n"
    "Win31 OR Win95\n";

// Each case starts from the complete form and changes one aspect, so a refusal can be traced to
// that change. A PA resident with overseas shipping is refused although every group is filled in,
// because the two contradict each other; either one alone is fine.
TEST_F(OrderForm, AFormIsPrintedOnlyWhenItIsComplete) {
  struct Case {
    const char* what;
    void (*change)(TOrderForm&);
    bool printed;
  } cases[] = {
      {"complete", [](TOrderForm&) {}, true},
      {"PA resident shipping overseas",
       [](TOrderForm& f) { f.paResident = 1, f.northAmerica = 0, f.overseas = 1; }, false},
      {"PA resident in North America", [](TOrderForm& f) { f.paResident = 1; }, true},
      {"overseas", [](TOrderForm& f) { f.northAmerica = 0, f.overseas = 1; }, true},
      {"no name", [](TOrderForm& f) { f.name[0] = 0; }, false},
      {"no address", [](TOrderForm& f) { f.address[0] = 0; }, false},
      {"no city", [](TOrderForm& f) { f.city[0] = 0; }, false},
      {"no state", [](TOrderForm& f) { f.state[0] = 0; }, false},
      {"no zipcode", [](TOrderForm& f) { f.zipcode[0] = 0; }, false},
      {"a country", [](TOrderForm& f) { std::strcpy(f.country, "Canada"); }, true},
      {"no title", [](TOrderForm& f) { f.titleOrdered[1] = 0; }, false},
      {"another title only", [](TOrderForm& f) { f.titleOrdered[1] = 0, f.titleOrdered[4] = 1; },
       true},
      {"no platform", [](TOrderForm& f) { f.windows95 = 0; }, false},
      {"Windows 3.1", [](TOrderForm& f) { f.windows95 = 0, f.windows31 = 1; }, true},
      {"no region", [](TOrderForm& f) { f.northAmerica = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::test::ClearModalLog();
    platform::test::ClearPrinterLog();
    // The whole form is replaced each round, which also undoes what the previous round changed or
    // reset.
    window->orderForm = CompleteForm();
    c.change(window->orderForm);
    // The copy must be taken before the run, as it is the reference for what the run may not
    // alter.
    const TOrderForm entered = window->orderForm;
    window->RunOrderForm();
    if (c.printed) {
      EXPECT_EQ(Shown(), (std::vector<std::string>{"dialog:102", "box:printing"}));
      ASSERT_EQ(PrinterLog().size(), 1u);
      EXPECT_EQ(PrinterLog()[0].pages.size(), 1u);
    } else {
      EXPECT_EQ(Shown(), (std::vector<std::string>{"dialog:102", "box:Please complete form"}));
      EXPECT_EQ(Boxes()[0].text, kCompletion);
      // A refused form must not even begin a document.
      EXPECT_TRUE(PrinterLog().empty());
    }
    // Everything entered stays for the next run, except the tax button.
    const TOrderForm& now = window->orderForm;
    EXPECT_EQ(Fields(now), Fields(entered));
    // Holds for refused forms as well: the case of the PA resident shipping overseas enters with 1
    // and comes out with 0.
    EXPECT_EQ(int(now.paResident), 0);
    EXPECT_EQ(std::memcmp(now.titleOrdered, entered.titleOrdered, sizeof now.titleOrdered), 0);
    EXPECT_EQ((std::vector<int>{now.windows31, now.windows95, now.northAmerica, now.overseas}),
              (std::vector<int>{entered.windows31, entered.windows95, entered.northAmerica,
                                entered.overseas}));
  }
}

TEST_F(OrderForm, TheFormFilledInByHandIsPrintedAndReopensWithItsEntriesButNotTheTax) {
  EXPECT_EQ(int(window->orderForm.titleOrdered[1]), 1) << "this game is ticked at first";
  // Control 101 has the focus when the dialog opens, so the name is typed without a click; the
  // other fields are clicked first. Button 108 is left out of the clicks because it is already
  // ticked.
  OnDialog(102, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "Registration Screen");
    EXPECT_TRUE(d.Checked(108));
    EXPECT_TRUE(d.HasFocus(101));
    d.TypeText(101, "Ann Lee");
    const std::pair<int, const char*> fields[] = {
        {102, "12 Elm Street"}, {103, "Springfield"}, {104, "PA"}, {105, "19001"}};
    for (const auto& [id, text] : fields) {
      d.Click(id);
      d.TypeText(id, text);
    }
    for (int id : {107, 112, 114, 115}) d.Click(id);
    return IDOK;
  });
  window->RunOrderForm();
  ASSERT_EQ(PrinterLog().size(), 1u);
  EXPECT_EQ(int(window->orderForm.paResident), 0);

  // The second run checks what was stored by the first. Of the four buttons clicked, 112 has gone
  // off and the other three are still on, together with 108. Cancelling this time must leave the
  // stored city in place.
  OnDialog(102, [](TDialog& d) {
    EXPECT_EQ(d.Text(101), "Ann Lee");
    EXPECT_EQ(d.Text(105), "19001");
    EXPECT_EQ(d.Text(106), "");
    EXPECT_FALSE(d.Checked(112)) << "the sales-tax button is off again";
    for (int id : {107, 108, 114, 115}) EXPECT_TRUE(d.Checked(id)) << id;
    for (int id : {109, 110, 111, 113, 116}) EXPECT_FALSE(d.Checked(id)) << id;
    return IDCANCEL;
  });
  window->RunOrderForm();
  EXPECT_STREQ(window->orderForm.city, "Springfield");
}

// Text typed into a cancelled dialog never reaches orderForm, so the name is still the one from
// CompleteForm. The tax flag is the exception: it is set beforehand to show that cancelling clears
// it too.
TEST_F(OrderForm, ClosingTheFormWithoutOkIsReportedAndPrintsNothing) {
  window->orderForm = CompleteForm();
  window->orderForm.paResident = 1;
  OnDialog(102, [](TDialog& d) {
    d.TypeText(101, "Someone Else");
    return IDCANCEL;
  });
  window->RunOrderForm();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"dialog:102", "box:Error"}));
  EXPECT_EQ(Boxes()[0].text, "Error in dialog");
  EXPECT_TRUE(PrinterLog().empty());
  EXPECT_STREQ(window->orderForm.name, "Ann Lee");
  EXPECT_EQ(int(window->orderForm.paResident), 0);
}

// Neither dialog is scripted here, so the help dialog goes through with its opening choice and the
// order form with the fields set above. The log proves the order: help, form, then the printing
// prompt.
TEST_F(OrderForm, IsReachedThroughTheHelpDialogsFirstChoice) {
  window->orderForm = CompleteForm();
  window->RunHelpDialog();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"dialog:104", "dialog:102", "box:printing"}));
  EXPECT_EQ(PrinterLog().size(), 1u);
}

}  // namespace
