// Printing: the page is drawn into a PDF in memory, at the resolution and on the paper of the
// print queue that Qt's print support finds, and the finished document is handed to the print
// server on a thread of its own (print_job.cpp). Nothing is written to a file on the way. And the
// recording printer of the tests.
#include "platform/printer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cctype>

#include "platform/print_job.h"
#include "platform/print_server.h"
#include "platform/types.h"

namespace platform {
namespace {

constexpr const char* kRecorderName = "Recorder";

struct PrintSetup {
  bool recording = false;
  test::RecordingPrinter recorder;
  std::optional<std::string> deviceEntry;
  std::vector<test::PrintedDocument> log;
  bool answered = true;  // by the print server, at the last look for a printer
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

// What the print queue gives the page: its paper with the printable area, and its resolution.
struct QueuePage {
  QPageLayout layout;
  int resolution = 0;
};

struct PrinterImpl {
  bool recording = false;
  std::string queue;
  QueuePage page;
  std::string docName;
  QByteArray pdf;
  std::unique_ptr<QBuffer> buffer;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  bool docOpen = false;
  bool pageOpen = false;
  int pagesEnded = 0;
  TPrintDC::Failure failure = TPrintDC::Failure::None;
  std::size_t logIndex = 0;  // the recorded document

  test::PrintedDocument* Recorded() {
    auto& log = Setup().log;
    return docOpen && recording && logIndex < log.size() ? &log[logIndex] : nullptr;
  }
  QRect PaintRect() const { return page.layout.paintRectPixels(page.resolution); }
};

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue) {
  if (!SameWord(section, "windows") || !SameWord(entry, "device")) return std::string(defaultValue);
  PrintSetup& setup = Setup();
  setup.answered = true;
  if (setup.deviceEntry) return *setup.deviceEntry;
  if (setup.recording) {
    setup.answered = !setup.recorder.silentServer;
    if (!setup.answered) return std::string(defaultValue);
    return std::string(kRecorderName) + ",recorder,REC:";
  }
  auto queue = std::make_shared<std::string>();
  setup.answered = AskPrintServer([queue] {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) *queue = printer.printerName().toLocal8Bit().toStdString();
  });
  if (!setup.answered || queue->empty()) return std::string(defaultValue);
  const std::string name = EntryName(*queue);
  return name + ",cups," + "cups:/" + name;
}

bool PrintServerAnswered() { return Setup().answered; }

}  // namespace platform

using platform::Setup;

TPrintDC::TPrintDC(std::unique_ptr<platform::PrinterImpl> impl) : impl_(std::move(impl)) {}

TPrintDC::~TPrintDC() {
  // A document left open ends unprinted.
  if (impl_->painter.isActive()) impl_->painter.end();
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
    impl->queue = platform::QueueName(device);
    const QString name = QString::fromLocal8Bit(QByteArray::fromStdString(impl->queue));
    auto found = std::make_shared<std::optional<platform::QueuePage>>();
    const bool answered = platform::AskPrintServer([found, name] {
      const QPrinterInfo info = QPrinterInfo::printerInfo(name);
      if (info.isNull()) return;
      const QPrinter printer(info, QPrinter::HighResolution);
      if (printer.isValid()) *found = platform::QueuePage{printer.pageLayout(), printer.resolution()};
    });
    Setup().answered = Setup().answered && answered;
    if (!answered || !*found || (*found)->resolution <= 0) return nullptr;
    impl->page = **found;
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
  }
  p.docName = std::string(docName);
  p.docOpen = true;
  p.pagesEnded = 0;
  p.failure = Failure::None;
  return true;
}

bool TPrintDC::StartPage() {
  platform::PrinterImpl& p = *impl_;
  if (!p.docOpen || p.pageOpen) return false;
  if (p.recording) {
    if (Setup().recorder.failStartPage) return false;
    p.Recorded()->pages.emplace_back();
  } else if (!p.painter.isActive()) {
    p.pdf.clear();
    p.buffer = std::make_unique<QBuffer>(&p.pdf);
    if (!p.buffer->open(QIODevice::WriteOnly)) return false;
    p.writer = std::make_unique<QPdfWriter>(p.buffer.get());
    p.writer->setPageLayout(p.page.layout);
    p.writer->setResolution(p.page.resolution);
    p.writer->setTitle(QString::fromLatin1(p.docName.data(), qsizetype(p.docName.size())));
    p.writer->setCreator(QStringLiteral("Zindy's Quorble"));
    if (!p.painter.begin(p.writer.get())) return false;
  } else if (!p.writer->newPage()) {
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
  if (p.recording) {
    const auto& r = Setup().recorder;
    if (r.failAfterStart) {
      p.failure = Failure::PrinterGone;
    } else if (r.failSend != Failure::None && p.pagesEnded > 0) {
      p.failure = r.failSend;
    } else if (auto* doc = p.Recorded()) {
      doc->ended = true;
    }
    p.docOpen = false;
    return p.failure == Failure::None && p.pagesEnded > 0;
  }
  p.docOpen = false;
  if (!p.painter.isActive()) return false;  // no page was ever begun: nothing to print
  const bool drawn = p.painter.end();
  p.writer.reset();
  p.buffer.reset();
  // A PDF ends with its end-of-file marker: one without it was cut short on the way.
  const bool whole = drawn && p.pdf.size() > 0 && p.pdf.right(32).contains("%%EOF");
  if (!whole) {
    p.failure = Failure::CutShort;
  } else {
    p.failure = platform::SendPrintJob(p.queue, p.docName, p.pdf);
  }
  p.pdf.clear();
  return p.failure == Failure::None && p.pagesEnded > 0;
}

TPrintDC::Failure TPrintDC::LastFailure() const { return impl_->failure; }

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
    case LOGPIXELSY:
      return p.page.resolution;
    case HORZRES:
      return p.PaintRect().width();
    case VERTRES:
      return p.PaintRect().height();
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
