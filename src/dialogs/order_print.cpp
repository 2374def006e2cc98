// The mail-in order on the default printer: the address, one row per title, the totals, and
// where to send it. Rows and columns follow the printer's resolution.
#include <string>
#include <string_view>
#include <utility>

#include "app/quorble_window.h"
#include "platform/printer.h"

namespace {

// Runs one print job from the filled-in orderForm. PrintOrderForm has StartPrinter open the
// default printer, lets PrintOrderPage draw only if that worked, and calls EndPrinter either way.
// They share printerDC, which StartPrinter fills and EndPrinter closes and clears, so
// PrintOrderPage may run only between the two. Prices, tax and shipping are added as whole cents
// and become text only in Money; SalesTax works on the subtotal after any discount, without
// shipping.
struct Title {
  const char* label;
  const char* amount;
  int priceCents;
};
// The order must match orderForm.titleOrdered, since PrintOrderPage indexes both with the same t.
// The amount is printed as it stands while priceCents feeds the sum, so the two must change
// together.
constexpr Title kTitles[] = {
    {"         Order Zindy's Plimsett:  ", "$13.95", 1395},
    {"         Order Zindy's Quorble:  ", "$9.95", 995},
    {"         Order Zindy's Tarrowby:  ", "$9.95", 995},
    {"         Order Odo Otter's Number Lotto:  ", "$9.95", 995},
    {"         Order Wren's Counting Corner:  ", "$14.95", 1495},
};

constexpr const char* kSellerLines[] = {
    "          Brindlecote Software, Inc.",
    "          P.O. Box 2417",
    "          Fernhill, PA 19099",
    "          USA",
};
constexpr const char* kBuildLine = "Zindy's Quorble <WIN3.1> V2.0 (Linux build)";

constexpr const char* kPrinterFailed[] = {
    "Printer initialization failed.\n",
    "Be sure you have a printer set up as the\n",
    "default printer in your desktop's printer\n",
    "settings.\n",
};

// What went wrong once the page had been drawn, and what the family can do about it.
struct NotPrinted {
  TPrintDC::Failure failure;
  const char* what;
  const char* todo;
};
constexpr NotPrinted kNotPrinted[] = {
    {TPrintDC::Failure::NotSent, "the print server did not answer.",
     "Check that printing works on this computer, then order again."},
    {TPrintDC::Failure::Refused, "the printer refused it.",
     "Check in your desktop's printer settings that the printer accepts jobs, then order again."},
    {TPrintDC::Failure::PrinterGone, "the printer is no longer there.",
     "Set up a default printer in your desktop's printer settings, then order again."},
    {TPrintDC::Failure::CutShort, "the printout could not be made in full.",
     "Close other programs to free memory, then order again."},
    {TPrintDC::Failure::Paused,
     "the printer is paused: resume it in your desktop's printer settings.",
     "The printout was taken back off the printer; order again once it is resumed."},
};

void ReportNotPrinted(TQuorbleWindow& window, TPrintDC::Failure failure) {
  for (const NotPrinted& n : kNotPrinted) {
    if (n.failure != failure) continue;
    window.MessageBox(std::string("The order could not be printed: ") + n.what + "\n" + n.todo,
                      "Error", MB_OK | MB_ICONEXCLAMATION);
  }
}

// Cents as dollars after the sign, with a point before the last two digits and no leading zero:
// 60 -> "$.60". Built in one string: GCC 12 warns falsely on a literal joined to a temporary string.
std::string Money(long cents, std::string_view sign = "$") {
  std::string text(sign);
  if (cents >= 100) text += std::to_string(cents / 100);
  // Needs cents of zero or more, as a negative remainder would not give digits. 1395 gives
  // "$13.95", 5 gives "$.05" and 0 gives "$.00".
  const long rest = cents % 100;
  text += '.';
  text += char('0' + rest / 10);
  text += char('0' + rest % 10);
  return text;
}

// Pennsylvania's 6% by its bracket table: whole dollars exactly, the cents by bracket.
long SalesTax(long subtotal) {
  constexpr struct {
    int upToCents;
    int taxCents;
  } kBrackets[] = {{10, 0}, {17, 1}, {34, 2}, {50, 3}, {67, 4}, {84, 5}, {99, 6}};
  // For 1912 cents the dollars give 6 * 19 = 114; the 12 left over falls in the bracket up to 17,
  // which adds 1, for a tax of 115.
  long tax = 6 * (subtotal / 100);
  for (const auto& bracket : kBrackets) {
    if (subtotal % 100 <= bracket.upToCents) return tax + bracket.taxCents;
  }
  return tax;
}

}  // namespace

TFont TQuorbleWindow::CreatePrintFont(int width, int height, bool underlined) {
  TLogFont record;
  record.height = height;
  record.width = width;
  record.weight = 400;
  record.italic = false;
  record.underline = underlined;
  record.strikeOut = false;
  record.charSet = 0;          // ANSI
  record.quality = 2;          // proof quality
  record.pitchAndFamily = 18;  // variable pitch, roman family
  record.faceName = "Times New Roman";
  return TFont::Create(record);
}

void TQuorbleWindow::PrintOrderForm() {
  if (StartPrinter() > 0) PrintOrderPage();
  EndPrinter();
}

int TQuorbleWindow::StartPrinter() {
  // "printer name,driver,port"; an entry without both commas names no printer.
  const std::string device = platform::GetProfileString("windows", "device", ",,");
  const auto first = device.find(',');
  const auto second = first == std::string::npos ? first : device.find(',', first + 1);
  if (second != std::string::npos) {
    printerDC = TPrintDC::Create(device.substr(first + 1, second - first - 1),
                                 device.substr(0, first), device.substr(second + 1));
  }
  if (printerDC && printerDC->StartDoc("Register") && printerDC->StartPage()) return 1;

  // A print server that never answered may well have a printer: the family is told what
  // happened, not sent to set one up.
  if (!platform::PrintServerAnswered()) {
    ReportNotPrinted(*this, TPrintDC::Failure::NotSent);
    return 0;
  }
  std::string message;
  for (const char* piece : kPrinterFailed) message += piece;
  MessageBox(message, "Error", MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

void TQuorbleWindow::EndPrinter() {
  if (!printerDC) return;
  printerDC->EndPage();  // each fails harmlessly when it was not begun
  printerDC->EndDoc();
  const TPrintDC::Failure failure = printerDC->LastFailure();
  printerDC.reset();
  ReportNotPrinted(*this, failure);
}

void TQuorbleWindow::PrintOrderPage() {
  MessageBox("Turn on your printer and press ENTER", "printing", MB_OK);
  TPrintDC& dc = *printerDC;
  const int dpiX = dc.GetDeviceCaps(LOGPIXELSX);
  const int dpiY = dc.GetDeviceCaps(LOGPIXELSY);
  TFont regular = CreatePrintFont(dpiX / 15, dpiY / 4, false);
  TFont underlined = CreatePrintFont(dpiX / 15, dpiY / 4, true);
  // The regular font is selected before the metrics are read, so that lineHeight belongs to the
  // font the rows are printed in.
  const TFont* previous = dc.SelectObject(regular);
  const int lineHeight = dc.GetTextMetrics().height;

  const int labelX = int(0.6 * dpiX), valueX = int(1.6 * dpiX), amountX = int(4.1 * dpiX);
  auto write = [&](const TFont& font, int x, int row, std::string_view text) {
    dc.SelectObject(font);
    dc.TextOut(x, int(0.87 * dpiY + row * lineHeight), text);
  };
  auto label = [&](int row, std::string_view text) { write(regular, labelX, row, text); };
  auto amount = [&](int row, std::string_view text) { write(underlined, amountX, row, text); };

  label(0, "Order form for Brindlecote Software, Inc.");
  const std::pair<const char*, const char*> address[] = {
      {"Name:  ", orderForm.name},       {"Address:  ", orderForm.address},
      {"City:  ", orderForm.city},       {"State:  ", orderForm.state},
      {"Zipcode:  ", orderForm.zipcode}, {"Country:  ", orderForm.country},
  };
  int row = 2;
  for (const auto& [caption, field] : address) {
    label(row, caption);
    write(underlined, valueX, row, field);
    ++row;
  }

  // Title 1 sits on row 9; every later title ticked moves one row down first.
  row = 9;
  int titles = 0;
  long subtotal = 0;
  for (int t = 0; t < 5; ++t) {
    if (orderForm.titleOrdered[t] != 1) continue;
    // Titles 1 and 3 take rows 9 and 10; title 3 alone takes row 10 and leaves row 9 blank.
    if (t > 0) ++row;
    label(row, kTitles[t].label);
    amount(row, kTitles[t].amount);
    ++titles;
    subtotal += kTitles[t].priceCents;
  }

  row += 2;
  label(row, "         Subtotal:  ");
  amount(row, Money(subtotal));
  if (titles >= 2) {
    // Each price is a multiple of 5 cents, so the division leaves no remainder: 1395 + 995 = 2390
    // becomes 1912. A price that is not would have its fraction of a cent cut off.
    subtotal = subtotal * 4 / 5;  // 20% off, exact for these prices
    ++row;
    label(row, "         Discounted subtotal:  ");
    amount(row, Money(subtotal));
  }
  ++row;
  long tax = 0;
  if (orderForm.paResident == 1) {
    tax = SalesTax(subtotal);
    label(row, "         PA resident include 6% sales tax:  ");
    amount(row, Money(tax, "$ "));
    ++row;
  }
  long shipping = 0;
  if (orderForm.northAmerica == 1) {
    label(row, "         North America shipping:  ");
    // Two titles cost 100 * (2 + 2) = 400 cents here and 600 overseas. If both regions are set,
    // North America wins.
    shipping = 100L * (titles + 2);
    amount(row, Money(shipping));
  } else if (orderForm.overseas == 1) {
    label(row, "         Overseas shipping:  ");
    shipping = 100L * (titles + 4);
    amount(row, Money(shipping));
  }
  // Moves on even when no shipping was printed, which leaves a blank row above the total. 1912
  // with 115 tax and 400 shipping comes to 2427, "$24.27".
  ++row;
  label(row, "         Total:");
  amount(row, Money(subtotal + tax + shipping));

  const int total = row;
  // Any value but 1 in windows31 selects the Windows 95 line; windows95 itself is not read.
  label(total + 2, orderForm.windows31 == 1 ? "Please send me Windows 3.1 software"
                                            : "Please send me Windows 95 software");
  label(total + 4, "Please return with a check in U.S. funds drawn on a US bank to:");
  for (int i = 0; i < 4; ++i) label(total + 5 + i, kSellerLines[i]);
  label(total + 10, kBuildLine);

  // Both fonts are locals that end with this function, so the earlier font must be back in the DC
  // before they go.
  dc.RestoreFont(previous);
}
