// Printing through Qt's print support (CUPS on Linux), and the recording printer of the tests.
#include "platform/printer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cctype>

#include "platform/print_server.h"
#include "platform/spool.h"
#include "platform/types.h"

namespace platform {
namespace {

constexpr const char* kRecorderName = "Recorder";

struct PrintSetup {
  bool recording = false;
  test::RecordingPrinter recorder;
  std::optional<std::string> deviceEntry;
  std::vector<test::PrintedDocument> log;
};
PrintSetup& Setup() {
  static PrintSetup setup;
  return setup;
}

bool SameWord(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The profile entry separates its fields with commas, which a print queue's name may hold
// ("Office,2"): in the entry the name's commas, and the percent signs that mark them, are written
// as %2C and %25, and TPrintDC::Create reads them back.
std::string EntryName(const std::string& name) {
  std::string entry;
  for (const char c : name) {
    if (c == ',') {
      entry += "%2C";
    } else if (c == '%') {
      entry += "%25";
    } else {
      entry += c;
    }
  }
  return entry;
}

std::string QueueName(std::string_view entry) {
  std::string name;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (entry.substr(i, 3) == "%2C") {
      name += ',';
      i += 2;
    } else if (entry.substr(i, 3) == "%25") {
      name += '%';
      i += 2;
    } else {
      name += entry[i];
    }
  }
  return name;
}

}  // namespace

struct PrinterImpl {
  bool recording = false;
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  bool docOpen = false;
  bool pageOpen = false;
  int pagesEnded = 0;
  std::size_t logIndex = 0;  // the recorded document

  test::PrintedDocument* Recorded() {
    auto& log = Setup().log;
    return docOpen && recording && logIndex < log.size() ? &log[logIndex] : nullptr;
  }
};

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue) {
  if (!SameWord(section, "windows") || !SameWord(entry, "device")) return std::string(defaultValue);
  const PrintSetup& setup = Setup();
  if (setup.deviceEntry) return *setup.deviceEntry;
  if (setup.recording) return std::string(kRecorderName) + ",recorder,REC:";
  auto queue = std::make_shared<std::string>();
  const bool answered = AskPrintServer([queue] {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) *queue = printer.printerName().toLocal8Bit().toStdString();
  });
  if (!answered || queue->empty()) return std::string(defaultValue);
  const std::string name = EntryName(*queue);
  return name + ",cups," + "cups:/" + name;
}

}  // namespace platform

using platform::Setup;

TPrintDC::TPrintDC(std::unique_ptr<platform::PrinterImpl> impl) : impl_(std::move(impl)) {}

TPrintDC::~TPrintDC() {
  // Qt's print engines cannot cancel a job once drawing has begun: a document left open is ended.
  if (impl_->painter.isActive()) impl_->painter.end();
  if (!impl_->recording) platform::RemoveSpool();
}

std::unique_ptr<TPrintDC> TPrintDC::Create(std::string_view, std::string_view device,
                                           std::string_view) {
  if (device.empty()) return nullptr;
  auto impl = std::make_unique<platform::PrinterImpl>();
  if (Setup().recording) {
    if (device != platform::kRecorderName) return nullptr;
    impl->recording = true;
  } else {
    // Finding the queue and reading its driver's page sizes both ask the print server.
    const QString name = QString::fromLocal8Bit(QByteArray::fromStdString(platform::QueueName(device)));
    auto found = std::make_shared<std::unique_ptr<QPrinter>>();
    const bool answered = platform::AskPrintServer([found, name] {
      const QPrinterInfo info = QPrinterInfo::printerInfo(name);
      if (info.isNull()) return;
      auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
      if (printer->isValid()) *found = std::move(printer);
    });
    if (!answered || !*found) return nullptr;
    impl->printer = std::move(*found);
  }
  return std::unique_ptr<TPrintDC>(new TPrintDC(std::move(impl)));
}

bool TPrintDC::StartDoc(std::string_view docName) {
  platform::PrinterImpl& p = *impl_;
  if (p.docOpen) return false;
  if (p.recording) {
    if (Setup().recorder.failStartDoc) return false;
    auto& log = Setup().log;
    log.push_back(
        platform::test::PrintedDocument{std::string(docName), platform::kRecorderName, {}, false});
    p.logIndex = log.size() - 1;
  } else {
    if (!p.printer->isValid()) return false;
    p.printer->setDocName(QString::fromLatin1(docName.data(), qsizetype(docName.size())));
  }
  p.docOpen = true;
  return true;
}

bool TPrintDC::StartPage() {
  platform::PrinterImpl& p = *impl_;
  if (!p.docOpen || p.pageOpen) return false;
  if (p.recording) {
    if (Setup().recorder.failStartPage) return false;
    p.Recorded()->pages.emplace_back();
  } else if (!p.painter.isActive()) {
    // Drawing begins with the first page, so a document that never got one prints nothing.
    if (!platform::OpenWithOwnSpool([&p] { return p.painter.begin(p.printer.get()); })) {
      platform::RemoveSpool();
      return false;
    }
  } else if (!p.printer->newPage()) {
    return false;
  }
  p.pageOpen = true;
  return true;
}

bool TPrintDC::EndPage() {
  platform::PrinterImpl& p = *impl_;
  if (!p.pageOpen) return false;
  if (p.recording && Setup().recorder.failAfterStart) {
    p.pageOpen = false;
    return false;
  }
  if (auto* doc = p.Recorded()) doc->pages.back().ended = true;
  p.pageOpen = false;
  ++p.pagesEnded;
  return true;
}

bool TPrintDC::EndDoc() {
  platform::PrinterImpl& p = *impl_;
  if (!p.docOpen) return false;
  if (p.pageOpen) EndPage();
  bool printed = true;
  if (p.recording && Setup().recorder.failAfterStart) {
    printed = false;
  } else if (auto* doc = p.Recorded()) {
    doc->ended = true;
  } else if (!p.recording) {
    printed = p.painter.isActive() && p.painter.end();
    platform::RemoveSpool();  // handed to the print system, which has read it
  }
  p.docOpen = false;
  return printed && p.pagesEnded > 0;
}

int TPrintDC::GetDeviceCaps(int index) const {
  const platform::PrinterImpl& p = *impl_;
  if (p.recording) {
    const auto& r = Setup().recorder;
    switch (index) {
      case LOGPIXELSX:
        return r.dpiX;
      case LOGPIXELSY:
        return r.dpiY;
      case HORZRES:
        return r.dpiX * 8;  // the printable area of a letter sheet
      case VERTRES:
        return r.dpiY * 21 / 2;
      default:
        return 0;
    }
  }
  switch (index) {
    case LOGPIXELSX:
      return p.printer->logicalDpiX();
    case LOGPIXELSY:
      return p.printer->logicalDpiY();
    case HORZRES:
      return p.printer->width();
    case VERTRES:
      return p.printer->height();
    default:
      return 0;
  }
}

QPainter* TPrintDC::Painter() const {
  return impl_->pageOpen && !impl_->recording ? &impl_->painter : nullptr;
}

void TPrintDC::OnTextOut(int x, int y, std::string_view text) {
  platform::PrinterImpl& p = *impl_;
  if (!p.pageOpen || (p.recording && Setup().recorder.failAfterStart)) return;
  if (auto* doc = p.Recorded()) {
    const TFont* font = CurrentFont();
    doc->pages.back().texts.push_back(
        platform::test::PrintedText{x, y, std::string(text), font ? font->Record() : TLogFont{}});
  }
}

// ------------------------------------------------------------------------------------- test seam

namespace platform::test {

void UseRecordingPrinter(int dpi) { UseRecordingPrinter(RecordingPrinter{dpi, dpi}); }

void UseRecordingPrinter(RecordingPrinter printer) {
  Setup().recording = true;
  Setup().recorder = printer;
}

void UseRealPrinter() {
  Setup().recording = false;
  Setup().recorder = RecordingPrinter{};
}

void SetProfileDevice(std::optional<std::string> entry) { Setup().deviceEntry = std::move(entry); }

const std::vector<PrintedDocument>& PrinterLog() { return Setup().log; }
void ClearPrinterLog() { Setup().log.clear(); }

}  // namespace platform::test
