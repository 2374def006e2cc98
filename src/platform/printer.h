// The printer: the system profile that names the default printer, and a device context on it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"

namespace platform {
struct PrinterImpl;

// The system profile. Section "windows", entry "device" is the default printer as
// "printer name,driver,port", from the print system's default printer; `defaultValue` when there
// is none (or for any other entry).
std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue);

// Whether the print server answered the questions of the last look for a printer (the profile's
// "device" entry, TPrintDC::Create): false when one of them went unanswered, so that a printer
// that was not found may be there after all.
bool PrintServerAnswered();
}  // namespace platform

// A device context on a printer: a document of pages. Drawing goes to the page that was started.
class TPrintDC : public TDC {
 public:
  // Null when there is no such printer (an empty name included).
  static std::unique_ptr<TPrintDC> Create(std::string_view driver, std::string_view device,
                                          std::string_view port);
  ~TPrintDC() override;

  // Each reports whether it worked. A document must be started before its pages, a page
  // before drawing; ending the document hands it to the print system.
  bool StartDoc(std::string_view docName);
  bool StartPage();
  bool EndPage();
  bool EndDoc();

  // Why a document that was drawn did not reach the printer; None while nothing went wrong and
  // when the document never began.
  enum class Failure {
    None,
    NotSent,      // the print server could not be reached or did not answer in time
    Refused,      // the printer does not take jobs, or threw this one away
    PrinterGone,  // the printer is no longer there
    Paused,       // the printer is paused: the job would wait for it, and was cancelled
    CutShort,     // the document could not be made whole
  };
  Failure LastFailure() const;

  int GetDeviceCaps(int index) const override;

 protected:
  QImage* Image() const override { return nullptr; }
  QPainter* Painter() const override;
  void OnTextOut(int x, int y, std::string_view text) override;

 private:
  explicit TPrintDC(std::unique_ptr<platform::PrinterImpl> impl);
  std::unique_ptr<platform::PrinterImpl> impl_;
};

namespace platform::test {

// In place of the print system: a printer named "Recorder" is the default, at `dpi` logical
// pixels per inch both ways, and its documents are recorded instead of printed. A step can be
// made to fail.
struct RecordingPrinter {
  int dpiX = 300;
  int dpiY = 300;
  bool failStartDoc = false;
  bool failStartPage = false;
  // The printer goes away once the page has started: nothing more reaches it, and ending the
  // page and the document fail.
  bool failAfterStart = false;
  // What the print system answers when the finished document is handed over.
  TPrintDC::Failure failSend = TPrintDC::Failure::None;
  // The print server never answers when asked for the default printer.
  bool silentServer = false;
};
void UseRecordingPrinter(int dpi);
void UseRecordingPrinter(RecordingPrinter printer);
void UseRealPrinter();
// Replaces the profile's "device" entry (nullopt: as the printer gives it).
void SetProfileDevice(std::optional<std::string> entry);

struct PrintedText {
  int x = 0;
  int y = 0;
  std::string text;  // Latin-1, as written
  TLogFont font;     // the font selected at the time (a default record when none was)
};
struct PrintedPage {
  std::vector<PrintedText> texts;
  bool ended = false;
};
struct PrintedDocument {
  std::string name;
  std::string device;
  std::vector<PrintedPage> pages;
  bool ended = false;
};
// Every document the recording printer was given, in order.
const std::vector<PrintedDocument>& PrinterLog();
void ClearPrinterLog();

}  // namespace platform::test
