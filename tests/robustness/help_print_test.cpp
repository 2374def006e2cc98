// Help and ordering when the desktop lets them down: a help document that is missing or broken,
// no printer, a printer that goes away once the job has started. The user is told plainly or the
// job ends quietly; the game goes on, and nothing is left held.
// The fixture first: Qt's headers define `slots`, a word the fixture uses.
#include "game_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/printer.h"

namespace {

namespace fs = std::filesystem;
using platform::test::ModalRecord;

constexpr TPoint kHelpButton{34, 423};

// Qt keeps hidden top-level windows in the list too, so the visibility test is what stops a closed
// viewer from being taken for an open one. The pointer is borrowed, and null means no viewer is on
// screen.
QTextBrowser* VisibleViewer() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* viewer = qobject_cast<QTextBrowser*>(w); viewer && viewer->isVisible()) return viewer;
  }
  return nullptr;
}

// Each test gets a game table and a scratch directory of its own. The modal script set in SetUp
// answers every box from inside the program's own modal calls, so one click on the help button
// runs the whole path through help or ordering before it returns, and shown_ then holds what the
// user saw, in order.
class HelpAndOrdering : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zq-help-print.XXXXXX";
    // mkdtemp writes the generated name over the X's, so the pattern has to be a writable array
    // and is read only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    table_ = std::make_unique<zq_test::GameTable>();
    // The help dialog makes the choice `helpChoice_`; the order form is filled in completely.
    platform::test::SetModalScript([this](const ModalRecord& r) {
      // Dialogs are recorded by number and message boxes as caption and text, for example "dialog
      // 104" or "printing: Turn on your printer and press ENTER". The expected lists in the tests
      // use this same form.
      shown_.push_back(r.kind == ModalRecord::Kind::Dialog ? "dialog " + std::to_string(r.resourceId)
                                                           : r.caption + ": " + r.text);
      if (r.kind == ModalRecord::Kind::Dialog && r.resourceId == 104) r.dialog->Click(helpChoice_);
      if (r.kind == ModalRecord::Kind::Dialog && r.resourceId == 102) FillIn(*r.dialog);
      return IDOK;
    });
  }
  // Help is closed first, while the window passed to WinHelp still exists. The printer and the
  // profile device are set outside the fixture object, so they must be put back or the next test
  // would inherit them.
  void TearDown() override {
    platform::WinHelp(table_->w, "tkw.hlp", HELP_QUIT, 2);
    // Objects given to deleteLater normally wait for an event loop to run; sending the event here
    // destroys them before the table goes.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    table_.reset();
    platform::test::UseRealPrinter();
    platform::test::SetProfileDevice(std::nullopt);
    platform::test::ClearPrinterLog();
    std::error_code ec;
    // remove_all deletes a symbolic link itself and does not follow it, so the link to /dev/zero
    // is harmless here. The error_code overload reports failure without throwing.
    fs::remove_all(dir_, ec);
  }

  // These numbers are controls within dialog 102. Field 102 below is unrelated to the dialog's own
  // number and to the help dialog's button 102.
  static void FillIn(TDialog& form) {
    const std::pair<int, const char*> fields[] = {{101, "Ann Lee"},     {102, "12 Elm Street"},
                                                  {103, "Springfield"}, {104, "PA"},
                                                  {105, "19001"}};
    for (const auto& [id, text] : fields) form.TypeText(id, text);
    form.Click(113);  // Windows 3.1
    form.Click(115);  // North America
  }

  // The child clicks the help button; then right-clicks a card, which Zindy must read out.
  void HelpButtonThenPlayOn() {
    // Cleared so that a test looping over cases compares only the boxes of the current one.
    shown_.clear();
    table_->Click(kHelpButton);
    // Marked after the help click, so only sounds caused by the right-click count.
    const std::size_t mark = table_->SoundMark();
    table_->Click(zq_test::GameTable::CardPlace(4), true);  // slot 4 fills first
    EXPECT_FALSE(table_->ClipsSince(mark).empty()) << "the game goes on";
    EXPECT_EQ(zq_test::BrokenInvariant(table_->w), "");
  }

  fs::path dir_;
  std::unique_ptr<zq_test::GameTable> table_;
  // The button clicked in dialog 104: 102 opens the help document, 101 leads to the order form.
  int helpChoice_ = 102;
  std::vector<std::string> shown_;
};

// The pipe and the endless device are there to catch a hang: opening a pipe for reading normally
// blocks until a writer comes, and /dev/zero never reaches an end. Garbage is still a readable
// document, so the viewer shows it without the "could not be found" text.
TEST_F(HelpAndOrdering, ABrokenHelpDocumentIsReportedInTheViewer) {
  struct Case {
    const char* what;
    // Receives the path of tkw.html; its parent directory exists already, the file does not.
    std::function<void(const fs::path&)> make;
    bool reported;
  } cases[] = {
      {"missing", [](const fs::path&) {}, true},
      {"empty", [](const fs::path& p) { std::ofstream{p}; }, true},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, true},
      {"a named pipe nobody writes to", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, true},
      {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, true},
      {"binary garbage",
       [](const fs::path& p) {
         std::ofstream out(p, std::ios::binary);
         // Gives the same bytes on each run: i = 0 gives 0, i = 1 gives 989, stored as 221. The
         // largest product, about 519 million, fits an int.
         for (int i = 0; i < 65536; ++i) out.put(char((i * 7919) >> 3));
       },
       false},
  };
  helpChoice_ = 102;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory per case, since a leftover file, pipe or link at the same path would get in
    // the way of the next one.
    const fs::path data = dir_ / std::to_string(n++);
    fs::create_directories(data / "help");
    c.make(data / "help" / "tkw.html");
    // The sounds directory stays in the list because HelpButtonThenPlayOn also expects clips to
    // play.
    platform::test::SetDataDirs({zq_test::SoundsDir(), data.string()});
    HelpButtonThenPlayOn();
    EXPECT_EQ(shown_, std::vector<std::string>{"dialog 104"});
    QTextBrowser* viewer = VisibleViewer();
    ASSERT_NE(viewer, nullptr) << "the viewer opens";
    EXPECT_EQ(viewer->toPlainText().contains("could not be found"), c.reported)
        << viewer->toPlainText().left(200).toStdString();
  }
}

// Whatever fails is told, with what to do: the printer not starting, or the finished order not
// reaching it.
TEST_F(HelpAndOrdering, APrinterThatFailsEndsWithAMessage) {
  const std::string failed = "Error: Printer initialization failed.\n";
  const std::string turnOn = "printing: Turn on your printer and press ENTER";
  const std::string notPrinted = "Error: The order could not be printed: ";
  using Failure = TPrintDC::Failure;
  // The printer's values are given by position, so a member added in the middle of
  // RecordingPrinter would shift them. A case whose list lacks turnOn fails before the user is
  // asked to turn the printer on.
  struct Case {
    const char* what;
    std::optional<std::string> device;
    platform::test::RecordingPrinter printer;
    std::vector<std::string> shown;
    bool printed;
  } cases[] = {
      {"a printer that works", std::nullopt, {}, {"dialog 104", "dialog 102", turnOn}, true},
      {"no printer at all", ",,", {}, {"dialog 104", "dialog 102", failed}, false},
      {"a printer that goes away once the job started", std::nullopt,
       platform::test::RecordingPrinter{300, 300, false, false, true},
       {"dialog 104", "dialog 102", turnOn,
        notPrinted + "the printer is no longer there.\n"
                     "Set up a default printer in your desktop's printer settings, then order again."},
       false},
      {"a printer that refuses the job", std::nullopt,
       platform::test::RecordingPrinter{300, 300, false, false, false, Failure::Refused},
       {"dialog 104", "dialog 102", turnOn,
        notPrinted + "the printer refused it.\nCheck in your desktop's printer settings that the "
                     "printer accepts jobs, then order again."},
       false},
      {"a print server that stops answering", std::nullopt,
       platform::test::RecordingPrinter{300, 300, false, false, false, Failure::NotSent},
       {"dialog 104", "dialog 102", turnOn,
        notPrinted + "the print server did not answer.\n"
                     "Check that printing works on this computer, then order again."},
       false},
      {"a print server that never answers when asked for the printer", std::nullopt,
       platform::test::RecordingPrinter{300, 300, false, false, false, Failure::None, true},
       {"dialog 104", "dialog 102",
        notPrinted + "the print server did not answer.\n"
                     "Check that printing works on this computer, then order again."},
       false},
      {"a paused printer, whose job would wait", std::nullopt,
       platform::test::RecordingPrinter{300, 300, false, false, false, Failure::Paused},
       {"dialog 104", "dialog 102", turnOn,
        notPrinted + "the printer is paused: resume it in your desktop's printer settings.\n"
                     "The printout was taken back off the printer; order again once it is "
                     "resumed."},
       false},
      {"a printout that could not be made whole", std::nullopt,
       platform::test::RecordingPrinter{300, 300, false, false, false, Failure::CutShort},
       {"dialog 104", "dialog 102", turnOn,
        notPrinted + "the printout could not be made in full.\n"
                     "Close other programs to free memory, then order again."},
       false},
  };
  helpChoice_ = 101;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::test::ClearPrinterLog();
    platform::test::UseRecordingPrinter(c.printer);
    platform::test::SetProfileDevice(c.device);
    // Taken after the printer is set up and before the click, so the comparison at the end covers
    // just this order.
    const auto live = platform::test::Live();
    HelpButtonThenPlayOn();
    // A failed start is reported by the first line of its message.
    for (std::string& line : shown_) {
      // rfind with position 0 matches only at the start of the line, and the whole line is then
      // replaced, so advice following the first sentence is not compared.
      if (line.rfind("Error: Printer initialization failed.", 0) == 0) line = failed;
    }
    EXPECT_EQ(shown_, c.shown);
    const auto& log = platform::test::PrinterLog();
    // Printed means exactly one job, ended, with one ended page that carries text. A job that was
    // started but broken off, or a second job, makes this false.
    const bool printed = log.size() == 1 && log[0].ended && log[0].pages.size() == 1 &&
                         log[0].pages[0].ended && !log[0].pages[0].texts.empty();
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(table_->w.printerDC, nullptr);
    EXPECT_EQ(platform::test::Live(), live) << "everything the job took is released";
  }
}

}  // namespace
