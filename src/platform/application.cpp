// The application object.
#include "platform/application.h"

#include <QApplication>
#include <QThreadPool>
#include <charconv>

#include "platform/settings.h"
#include "platform/window_impl.h"

namespace platform {
// Returns a reference, so the code below can replace the registered pointer as well as read it.
TFrameWindow*& MainWindowSlot();
}

namespace {
// The toolkit needs argc/argv that outlive it.
int toolkitArgc = 1;
char toolkitName[] = "zindys-quorble";
char* toolkitArgv[] = {toolkitName, nullptr};
}  // namespace

// Weak, so another definition linked into the program replaces this one without a clash.
[[gnu::weak]] void platform::StartupMark(const char*) {}

// Qt allows one application object per process: if one exists already, toolkit_ stays null and the
// destructor leaves that one alone.
TApplication::TApplication(std::string_view name) : name_(name) {
  if (!qApp) {
    toolkit_ = std::make_unique<QApplication>(toolkitArgc, toolkitArgv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  platform::StartupMark("toolkit");
  // The toolkit's shared threads (the help viewer and printing start several) end as soon as
  // their work is done, instead of idling on for half a minute.
  QThreadPool::globalInstance()->setExpiryTimeout(0);
  QCoreApplication::setApplicationName(QStringLiteral("zindys-quorble"));
  QGuiApplication::setDesktopFileName(QStringLiteral("zindys-quorble"));
}

// The window goes before the toolkit, since widgets must not outlive the QApplication. The slot is
// cleared only if it still names this object's window.
TApplication::~TApplication() {
  if (platform::MainWindowSlot() == mainWindow_.get()) platform::MainWindowSlot() = nullptr;
  mainWindow_.reset();
  toolkit_.reset();
}

// The slot only refers to the window; mainWindow_ owns it.
void TApplication::SetMainWindow(std::unique_ptr<TFrameWindow> window) {
  mainWindow_ = std::move(window);
  platform::MainWindowSlot() = mainWindow_.get();
}

int TApplication::Run() {
  InitMainWindow();
  platform::StartupMark("window");
  if (!mainWindow_ || !mainWindow_->Create()) return 1;
  platform::StartupMark("shown");
  // Repeated because the constructor skips it when the toolkit already existed.
  QApplication::setQuitOnLastWindowClosed(false);
  const int result = QApplication::exec();
  mainWindow_.reset();
  QThreadPool::globalInstance()->waitForDone();  // work still under way ends before we do
  platform::FinishSettings();
  return result;
}


namespace platform {

namespace {
// The limit of 8 is spelled out here and in the --scale error, so both texts must follow
// kMaxScale.
constexpr const char* kUsage =
    "Usage: zindys-quorble [--scale N] [--fullscreen | --windowed]\n"
    "  --scale N     show the game N times its classic size of 632 x 453 (1 to 8)\n"
    "  --fullscreen  start full screen (F11 switches)\n"
    "  --windowed    start in a window\n";
}  // namespace

// Later options override earlier ones: "--fullscreen --windowed" starts in a window.
bool ParseCommandLine(int argc, const char* const argv[], CommandLine& line) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      line.message = kUsage;
      return false;
    }
    if (arg == "--fullscreen") {
      line.options.fullScreen = true;
    } else if (arg == "--windowed") {
      line.options.fullScreen = false;
    } else if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
      std::string_view value;
      if (arg == "--scale") {
        // Steps past the number so the loop does not take it for an option. With nothing after
        // --scale, value stays empty and the parse below fails.
        if (i + 1 < argc) value = argv[++i];
      } else {
        value = arg.substr(8);
      }
      int scale = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
      // from_chars stops quietly at the first non-digit: "3x" yields 3 with end at the x, so only
      // the end check rejects it.
      if (error != std::errc() || end != value.data() + value.size() || scale < 1 ||
          scale > kMaxScale) {
        line.message = "zindys-quorble: --scale needs a whole number from 1 to 8\n" +
                       std::string(kUsage);
        line.failed = true;
        return false;
      }
      line.options.scale = scale;
    } else {
      line.message = "zindys-quorble: unknown option " + std::string(arg) + "\n" + kUsage;
      line.failed = true;
      return false;
    }
  }
  return true;
}

}  // namespace platform
