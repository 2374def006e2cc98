// The printed order, read from the recording printer: rows and amounts, positions from the
// printer's resolution and the line height, fonts, and every way the printer can fail.
#include <cmath>
#include <cstring>
#include <tuple>

#include "order_address.h"
#include "dialog_fixture.h"
#include "platform/printer.h"

namespace {

using platform::test::PrintedText;
using platform::test::PrinterLog;

// One expected text: its row, its column and what it says.
enum Column { kLabel, kValue, kAmount };
// The defaulted comparison covers row, column and text, so whole pages can be compared as vectors,
// including the order in which the texts were drawn.
struct Row {
  int row;
  Column column;
  std::string text;
  friend bool operator==(const Row&, const Row&) = default;
};
// Lets a failed comparison print readable rows. The column appears as its number, 0 to 2.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{" << r.row << ", " << r.column << ", \"" << r.text << "\"}";
}

// Calls PrintOrderForm directly and turns the recorded pixel positions back into rows and columns.
// UsePrinter sets the resolution and line height that X, Y and Page calculate with, so it has to
// run before them and again whenever a test changes the resolution.
class OrderPrint : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    platform::test::ClearPrinterLog();
    // The profile entry is kept outside the fixture, so it is reset both here and in TearDown;
    // otherwise a device name set by one test would reach the next.
    platform::test::SetProfileDevice(std::nullopt);
    // Needs window to create the font, so it must follow the base SetUp.
    UsePrinter(300, 300);
    zq_test::FillAddress(window->orderForm);
    window->orderForm.windows95 = 1;
    window->orderForm.northAmerica = 1;
  }
  void TearDown() override {
    platform::test::UseRealPrinter();
    platform::test::SetProfileDevice(std::nullopt);
    DialogTest::TearDown();
  }
  void UsePrinter(int dpiX, int dpiY) {
    // The parameters hide the members of the same name, hence the explicit this.
    this->dpiX = dpiX, this->dpiY = dpiY;
    platform::test::UseRecordingPrinter(platform::test::RecordingPrinter{dpiX, dpiY});
    // The line height is the character height of the regular font, a quarter inch.
    TScreenDC dc;
    // Uses the sizes expected of the printed fonts: at 300 by 300 dpi a width of 20 and a height
    // of 75. The height is then measured, because the font actually found may be slightly lower
    // than the one asked for.
    TFont regular = window->CreatePrintFont(dpiX / 15, dpiY / 4, false);
    const TFont* previous = dc.SelectObject(regular);
    lineHeight = dc.GetTextMetrics().height;
    // The old font goes back before regular is destroyed at the end of the scope, so the context
    // is not left holding a deleted font.
    dc.RestoreFont(previous);
  }
  // Takes title numbers from 1 to 5, while the array counts from 0: Titles({2}) sets
  // titleOrdered[1]. All five are cleared first, so nothing remains from an earlier call.
  void Titles(std::initializer_list<int> ticked) {
    for (int t = 0; t < 5; ++t) window->orderForm.titleOrdered[t] = 0;
    for (int t : ticked) window->orderForm.titleOrdered[t - 1] = 1;
  }
  // Column positions in inches, cut down to whole pixels: at 300 dpi 0.6 inch gives 180.
  int X(Column c) const {
    const double inches[] = {0.6, 1.6, 4.1};
    return int(inches[c] * dpiX);
  }
  // The top margin and the row offset are added before the result is cut to an integer. At 196 dpi
  // the margin is 170.52, so row 0 lies at 170.
  int Y(int row) const { return int(0.87 * dpiY + row * lineHeight); }

  // The printed page as rows; every text must lie exactly on a row and in a column.
  std::vector<Row> Page() const {
    std::vector<Row> rows;
    EXPECT_EQ(PrinterLog().size(), 1u);
    // The ASSERT macros cannot be used in a function that returns a value, so a wrong number of
    // documents or pages leaves with an empty list instead of reading past the end.
    if (PrinterLog().size() != 1 || PrinterLog()[0].pages.size() != 1) return rows;
    for (const PrintedText& t : PrinterLog()[0].pages[0].texts) {
      // Ends at 3 when no column has this x, which the next check reports.
      int column = 0;
      while (column < 3 && X(Column(column)) != t.x) ++column;
      EXPECT_LT(column, 3) << "x " << t.x << " of " << t.text;
      // Reverses Y. Rounding makes up for the fraction of a pixel that Y cuts off, and the next
      // line demands the exact pixel. With a line height of 75 at 300 dpi, y 411 gives (411 - 261)
      // / 75, which is row 2.
      const int row = int(std::lround((t.y - 0.87 * dpiY) / lineHeight));
      EXPECT_EQ(t.y, Y(row)) << t.text;
      rows.push_back(Row{row, Column(column), t.text});
    }
    return rows;
  }
  // The rows from the first title row down to the total.
  std::vector<Row> Money() const {
    const std::vector<Row> page = Page();
    // Stays -1 when the page has no total line, and then the range below is empty and so is the
    // result.
    int totalRow = -1;
    for (const Row& r : page) {
      if (r.text == "         Total:") totalRow = r.row;
    }
    std::vector<Row> money;
    for (const Row& r : page) {
      // Row 9 is where title 1 stands when it is ordered; without it the first title is on row 10.
      if (r.row >= 9 && r.row <= totalRow) money.push_back(r);
    }
    return money;
  }

  int dpiX = 0, dpiY = 0, lineHeight = 0;
};

TEST_F(OrderPrint, ThisGameAloneInNorthAmericaFillsThePage) {
  Titles({2});
  window->PrintOrderForm();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"box:printing"}));
  EXPECT_EQ(Boxes()[0].text, "Turn on your printer and press ENTER");
  ASSERT_EQ(PrinterLog().size(), 1u);
  EXPECT_EQ(PrinterLog()[0].name, "Register");
  EXPECT_TRUE(PrinterLog()[0].ended);
  EXPECT_TRUE(PrinterLog()[0].pages.at(0).ended);
  // Row 9 is blank because title 1 is not ordered. The empty country is still drawn as a text of
  // its own, and a single title brings no discount line.
  const std::vector<Row> expected = {
      {0, kLabel, "Order form for Brindlecote Software, Inc."},
      {2, kLabel, "Name:  "},
      {2, kValue, "Ann Lee"},
      {3, kLabel, "Address:  "},
      {3, kValue, "12 Elm Street"},
      {4, kLabel, "City:  "},
      {4, kValue, "Springfield"},
      {5, kLabel, "State:  "},
      {5, kValue, "PA"},
      {6, kLabel, "Zipcode:  "},
      {6, kValue, "19001"},
      {7, kLabel, "Country:  "},
      {7, kValue, ""},
      {10, kLabel, "         Order Zindy's Quorble:  "},
      {10, kAmount, "$9.95"},
      {12, kLabel, "         Subtotal:  "},
      {12, kAmount, "$9.95"},
      {13, kLabel, "         North America shipping:  "},
      {13, kAmount, "$3.00"},
      {14, kLabel, "         Total:"},
      {14, kAmount, "$12.95"},
      {16, kLabel, "Please send me Windows 95 software"},
      {18, kLabel, "Please return with a check in U.S. funds drawn on a US bank to:"},
      {19, kLabel, "          Brindlecote Software, Inc."},
      {20, kLabel, "          P.O. Box 2417"},
      {21, kLabel, "          Fernhill, PA 19099"},
      {22, kLabel, "          USA"},
      {24, kLabel, "Zindy's Quorble <WIN3.1> V2.0 (Linux build)"},
  };
  EXPECT_EQ(Page(), expected);
}

TEST_F(OrderPrint, DiscountTaxAndShippingFollowTheTitlesAndTheRegion) {
  // The rows follow a few rules. Row 9 belongs to title 1 and the other ordered titles are packed
  // from row 10. Two or more titles take 20% off: $23.90 becomes $19.12. Shipping rises by a
  // dollar with each further title, from $3.00 to $4.00 in North America and from $6.00 for two to
  // $9.00 for five overseas. For titles 1 and 2 with tax the total is 19.12 + 1.15 + 4.00 = 24.27.
  struct Case {
    const char* what;
    std::initializer_list<int> titles;
    bool tax;
    bool overseas;
    std::vector<Row> rows;
  } cases[] = {
      {"this game with the tax",
       {2},
       true,
       false,
       {{10, kLabel, "         Order Zindy's Quorble:  "},
        {10, kAmount, "$9.95"},
        {12, kLabel, "         Subtotal:  "},
        {12, kAmount, "$9.95"},
        {13, kLabel, "         PA resident include 6% sales tax:  "},
        {13, kAmount, "$ .60"},
        {14, kLabel, "         North America shipping:  "},
        {14, kAmount, "$3.00"},
        {15, kLabel, "         Total:"},
        {15, kAmount, "$13.55"}}},
      {"titles 1 and 2, tax, North America",
       {1, 2},
       true,
       false,
       {{9, kLabel, "         Order Zindy's Plimsett:  "},
        {9, kAmount, "$13.95"},
        {10, kLabel, "         Order Zindy's Quorble:  "},
        {10, kAmount, "$9.95"},
        {12, kLabel, "         Subtotal:  "},
        {12, kAmount, "$23.90"},
        {13, kLabel, "         Discounted subtotal:  "},
        {13, kAmount, "$19.12"},
        {14, kLabel, "         PA resident include 6% sales tax:  "},
        {14, kAmount, "$ 1.15"},
        {15, kLabel, "         North America shipping:  "},
        {15, kAmount, "$4.00"},
        {16, kLabel, "         Total:"},
        {16, kAmount, "$24.27"}}},
      {"all five, tax, overseas",
       {1, 2, 3, 4, 5},
       true,
       true,
       {{9, kLabel, "         Order Zindy's Plimsett:  "},
        {9, kAmount, "$13.95"},
        {10, kLabel, "         Order Zindy's Quorble:  "},
        {10, kAmount, "$9.95"},
        {11, kLabel, "         Order Zindy's Tarrowby:  "},
        {11, kAmount, "$9.95"},
        {12, kLabel, "         Order Odo Otter's Number Lotto:  "},
        {12, kAmount, "$9.95"},
        {13, kLabel, "         Order Wren's Counting Corner:  "},
        {13, kAmount, "$14.95"},
        {15, kLabel, "         Subtotal:  "},
        {15, kAmount, "$58.75"},
        {16, kLabel, "         Discounted subtotal:  "},
        {16, kAmount, "$47.00"},
        {17, kLabel, "         PA resident include 6% sales tax:  "},
        {17, kAmount, "$ 2.82"},
        {18, kLabel, "         Overseas shipping:  "},
        {18, kAmount, "$9.00"},
        {19, kLabel, "         Total:"},
        {19, kAmount, "$58.82"}}},
      {"two titles after the first, overseas, no tax",
       {3, 5},
       false,
       true,
       {{10, kLabel, "         Order Zindy's Tarrowby:  "},
        {10, kAmount, "$9.95"},
        {11, kLabel, "         Order Wren's Counting Corner:  "},
        {11, kAmount, "$14.95"},
        {13, kLabel, "         Subtotal:  "},
        {13, kAmount, "$24.90"},
        {14, kLabel, "         Discounted subtotal:  "},
        {14, kAmount, "$19.92"},
        {15, kLabel, "         Overseas shipping:  "},
        {15, kAmount, "$6.00"},
        {16, kLabel, "         Total:"},
        {16, kAmount, "$25.92"}}},
      {"the first title alone, tax",
       {1},
       true,
       false,
       {{9, kLabel, "         Order Zindy's Plimsett:  "},
        {9, kAmount, "$13.95"},
        {11, kLabel, "         Subtotal:  "},
        {11, kAmount, "$13.95"},
        {12, kLabel, "         PA resident include 6% sales tax:  "},
        {12, kAmount, "$ .84"},
        {13, kLabel, "         North America shipping:  "},
        {13, kAmount, "$3.00"},
        {14, kLabel, "         Total:"},
        {14, kAmount, "$17.79"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Page accepts exactly one document in the log, so the previous round's has to go.
    platform::test::ClearPrinterLog();
    Titles(c.titles);
    window->orderForm.paResident = c.tax;
    window->orderForm.northAmerica = !c.overseas;
    window->orderForm.overseas = c.overseas;
    window->PrintOrderForm();
    EXPECT_EQ(Money(), c.rows);
    const std::vector<Row> page = Page();
    ASSERT_FALSE(page.empty());
    // The closing block has a fixed height: a total on row 14 puts the build line on row 24, and
    // longer orders push both down together.
    EXPECT_EQ(page.back().row, c.rows.back().row + 10) << "the build line closes the page";
  }
}

// The tax is 6 cents for each whole dollar plus an amount looked up for the remaining cents, not a
// rounded 6%. For $27.88 that is 27 * 6 = 162, plus 6 for the 88 cents, so $1.68, where plain
// rounding of 1.6728 would give $1.67.
TEST_F(OrderPrint, TheSalesTaxTakesTheCentsByTheirBracket) {
  struct Case {
    std::initializer_list<int> titles;
    const char* subtotal;  // after the discount
    const char* tax;
  } cases[] = {
      {{2}, "$9.95", "$ .60"},             // 54 + 6 for 95 cents
      {{1, 2, 3, 4}, "$35.04", "$ 2.10"},  // 4 cents: nothing added
      {{1, 5}, "$23.12", "$ 1.39"},        // 12 cents: 1
      {{2, 3, 4, 5}, "$35.84", "$ 2.15"},  // 84 cents: 5
      {{3, 4, 5}, "$27.88", "$ 1.68"},     // 88 cents: 6
      {{1, 2, 3, 4, 5}, "$47.00", "$ 2.82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtotal);
    platform::test::ClearPrinterLog();
    Titles(c.titles);
    window->orderForm.paResident = 1;
    window->PrintOrderForm();
    std::vector<std::string> amounts;
    for (const Row& r : Money()) {
      if (r.column == kAmount) amounts.push_back(r.text);
    }
    // Guards the subtractions below, which would wrap around on an unsigned size.
    ASSERT_GE(amounts.size(), 4u);
    // Counted from the end, the amounts are total, shipping, tax and the subtotal the tax is based
    // on. This holds with and without a discount line, whereas positions from the front shift with
    // the number of titles.
    EXPECT_EQ(amounts[amounts.size() - 4], c.subtotal);
    EXPECT_EQ(amounts[amounts.size() - 3], c.tax);
  }
}

// Adds a parameter to the fixture: the horizontal and the vertical resolution, in that order.
class OrderPrintResolution : public OrderPrint,
                             public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(OrderPrintResolution, RowsColumnsAndFontsFollowThePrintersResolution) {
  const auto [x, y] = GetParam();
  // Replaces the 300 by 300 printer from SetUp and measures the line height anew, before anything
  // is printed or compared.
  UsePrinter(x, y);
  EXPECT_LE(lineHeight, y / 4);
  EXPECT_GE(lineHeight, y / 4 - 3);
  Titles({1, 2, 3});
  window->orderForm.paResident = 1;
  // Taken after UsePrinter has released its own font and context, so a difference afterwards comes
  // from PrintOrderForm.
  const auto before = platform::test::Live();
  window->PrintOrderForm();
  EXPECT_EQ(platform::test::Live(), before) << "the printer context and both fonts are gone";
  EXPECT_EQ(window->printerDC, nullptr);

  ASSERT_EQ(PrinterLog().size(), 1u);
  ASSERT_EQ(PrinterLog()[0].pages.size(), 1u);
  const auto& texts = PrinterLog()[0].pages[0].texts;
  ASSERT_EQ(texts.size(), 36u);  // 1 + 6 * 2 address, 3 * 2 titles, 5 * 2 totals, 7 closing
  for (const PrintedText& t : texts) {
    SCOPED_TRACE(t.text);
    // The column decides the font: whatever is not in the label column must be underlined.
    const bool label = t.x == X(kLabel);
    EXPECT_TRUE(label || t.x == X(kValue) || t.x == X(kAmount));
    const int row = int(std::lround((t.y - 0.87 * y) / lineHeight));
    EXPECT_EQ(t.y, int(0.87 * y + row * lineHeight));
    EXPECT_EQ(t.font.underline, !label) << "labels regular, values and amounts underlined";
    // Integer division on both sides of the font: 203 by 196 dpi asks for a height of 49 and a
    // width of 13.
    EXPECT_EQ(t.font.height, y / 4);
    EXPECT_EQ(t.font.width, x / 15);
    EXPECT_EQ(t.font.faceName, "Times New Roman");
    EXPECT_EQ(t.font.weight, 400);
    EXPECT_FALSE(t.font.italic);
    EXPECT_FALSE(t.font.strikeOut);
    EXPECT_EQ(t.font.charSet, 0);
    EXPECT_EQ(t.font.quality, 2);
    EXPECT_EQ(t.font.pitchAndFamily, 18);
  }
  // The checks above use the same formulas as the helpers, so these plain numbers pin the formulas
  // themselves at one resolution.
  if (x == 300 && y == 300) {
    EXPECT_EQ(X(kLabel), 180);
    EXPECT_EQ(X(kValue), 480);
    EXPECT_EQ(X(kAmount), 1230);
    EXPECT_EQ(texts[0].y, 261);
  }
}

// The pairs with unequal values reveal swapped axes, and 203 by 196 does not divide evenly, which
// brings out differences in rounding.
INSTANTIATE_TEST_SUITE_P(Resolutions, OrderPrintResolution,
                         testing::Values(std::make_tuple(300, 300), std::make_tuple(600, 600),
                                         std::make_tuple(96, 96), std::make_tuple(1200, 600),
                                         std::make_tuple(203, 196)));

TEST_F(OrderPrint, APrinterThatCannotStartIsReportedAndNothingIsPrinted) {
  const std::string failed =
      "Printer initialization failed.\nBe sure you have a printer set up as the\n"
      "default printer in your desktop's printer\nsettings.\n";
  // The first five cases spoil the profile entry and leave the printer able to print. The last two
  // keep the usual entry and make the recording printer refuse, first the job and then the page.
  struct Case {
    const char* what;
    std::optional<std::string> device;
    platform::test::RecordingPrinter printer;
  } cases[] = {
      {"no default printer", ",,", {}},
      {"an entry without commas", "Recorder", {}},
      {"an entry with one comma", "Recorder,recorder", {}},
      {"an empty printer name", ",recorder,REC:", {}},
      {"a printer that is not there", "Elsewhere,recorder,REC:", {}},
      {"the job does not start", std::nullopt, {300, 300, true, false}},
      {"the page does not start", std::nullopt, {300, 300, false, true}},
  };
  Titles({2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::test::ClearModalLog();
    platform::test::ClearPrinterLog();
    platform::test::SetProfileDevice(c.device);
    platform::test::UseRecordingPrinter(c.printer);
    // Counted once the failing printer is in place, so the comparison at the end covers just the
    // failed attempt.
    const auto before = platform::test::Live();
    window->PrintOrderForm();
    // The error box is the only one: the request to turn on the printer must not appear when the
    // start has failed.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"box:Error"}));
    EXPECT_EQ(Boxes()[0].text, failed);
    EXPECT_EQ(Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    // Where no document was begun the log is empty and there is nothing to check. A job whose page
    // does not start has been opened already, so it must be ended without pages.
    for (const auto& document : PrinterLog()) {
      EXPECT_TRUE(document.pages.empty());
      EXPECT_TRUE(document.ended) << "what was begun is ended";
    }
    EXPECT_EQ(window->printerDC, nullptr);
    EXPECT_EQ(platform::test::Live(), before);
  }
}

// The recorder supplies its own entry of three parts, and an unknown key returns the default
// passed in. For the real printer just the form is checked, since the names depend on the machine;
// the default ",," also has the two commas.
TEST_F(OrderPrint, TheProfileNamesTheDefaultPrinter) {
  EXPECT_EQ(platform::GetProfileString("windows", "device", ",,"), "Recorder,recorder,REC:");
  EXPECT_EQ(platform::GetProfileString("windows", "other", "x"), "x");
  platform::test::UseRealPrinter();
  const std::string real = platform::GetProfileString("windows", "device", ",,");
  EXPECT_GE(std::count(real.begin(), real.end(), ','), 2);
}

TEST_F(OrderPrint, TheWaitForThePrinterComesBeforeTheFirstText) {
  Titles({2});
  // Starts at a value other than 0, so the test also fails if the prompt never appears.
  std::size_t textsWhenAsked = 99;
  platform::test::SetModalScript([&](const platform::test::ModalRecord&) {
    // Runs while the prompt is up. Both at calls throw if the document or its page has not been
    // started by then, so the test also fixes that the page begins before the user is asked.
    textsWhenAsked = PrinterLog().at(0).pages.at(0).texts.size();
    return IDOK;
  });
  window->PrintOrderForm();
  EXPECT_EQ(textsWhenAsked, 0u);
}

}  // namespace
