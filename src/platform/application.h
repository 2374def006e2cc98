// The application object: owns the toolkit, creates the main window and runs the message loop.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/window.h"

class QApplication;

class TApplication {
 public:
  explicit TApplication(std::string_view name);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  virtual ~TApplication();

  // Creates the main window (SetMainWindow); the framework then creates and shows it.
  virtual void InitMainWindow() {}

  // InitMainWindow, then the message loop until the main window is gone; the run's result.
  int Run();

  void SetMainWindow(std::unique_ptr<TFrameWindow> window);
  TFrameWindow* GetMainWindow() const { return mainWindow_.get(); }
  const std::string& Name() const { return name_; }

 private:
  std::unique_ptr<QApplication> toolkit_;  // ours unless a test made one already
  std::string name_;
  std::unique_ptr<TFrameWindow> mainWindow_;
};

// The program's entry, called by the platform's main() with the command line.
int OwlMain(int argc, char* argv[]);

namespace platform {

// The largest factor the picture may be asked to come up at, on the command line or in the settings.
constexpr int kMaxScale = 8;

// The command line: "--scale N" (N from 1 to 8), "--fullscreen", "--windowed", "--help". False
// with `message` set when the program is to stop at once: the usage for --help (`failed` false),
// or what is wrong (`failed` true).
struct CommandLine {
  DisplayOptions options;
  std::string message;
  bool failed = false;
};
bool ParseCommandLine(int argc, const char* const argv[], CommandLine& line);

// Passes a point of the start-up: "main", "toolkit" (made), "window" (constructed), "shown". The
// program's own definition does nothing; the start-up benchmark's build links one that records
// when each point was reached.
void StartupMark(const char* point);
}  // namespace platform
