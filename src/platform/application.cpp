// The application object.
#include "platform/application.h"

#include <QApplication>

#include "platform/window_impl.h"

namespace platform {
TFrameWindow*& MainWindowSlot();
}

namespace {
// The toolkit needs argc/argv that outlive it.
int toolkitArgc = 1;
char toolkitName[] = "zindys-quorble";
char* toolkitArgv[] = {toolkitName, nullptr};
}  // namespace

TApplication::TApplication(std::string_view name) : name_(name) {
  if (!qApp) {
    toolkit_ = std::make_unique<QApplication>(toolkitArgc, toolkitArgv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  QCoreApplication::setApplicationName(QStringLiteral("zindys-quorble"));
  QGuiApplication::setDesktopFileName(QStringLiteral("zindys-quorble"));
}

TApplication::~TApplication() {
  if (platform::MainWindowSlot() == mainWindow_.get()) platform::MainWindowSlot() = nullptr;
  mainWindow_.reset();
  toolkit_.reset();
}

void TApplication::SetMainWindow(std::unique_ptr<TFrameWindow> window) {
  mainWindow_ = std::move(window);
  platform::MainWindowSlot() = mainWindow_.get();
}

int TApplication::Run() {
  InitMainWindow();
  if (!mainWindow_ || !mainWindow_->Create()) return 1;
  QApplication::setQuitOnLastWindowClosed(false);
  const int result = QApplication::exec();
  mainWindow_.reset();
  return result;
}

