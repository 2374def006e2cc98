// The spool folder: CUPS creates its temporary files in $TMPDIR, so for the moment the document
// is opened TMPDIR names a folder of ours, and the file that appears there is the spool file.
#include "platform/spool.h"

#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace platform {
namespace {

// Written before the signal handlers are installed and read by them: plain buffers, no allocation.
char folder[4096];
char file[sizeof folder + 1 + 256];  // the folder, a slash and a file name of at most 255 bytes

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[3];
bool handling = false;

void RemoveNow() {  // async-signal-safe
  if (file[0]) unlink(file);
  if (folder[0]) rmdir(folder);
  file[0] = folder[0] = 0;
}

void OnSignal(int signal) {
  RemoveNow();
  // Then the signal does what it did before: by default, end the program.
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
  }
  raise(signal);
}

void Handle(bool on) {
  if (on == handling) return;
  handling = on;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (on) {
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      sigaction(kSignals[i], &action, &previous[i]);
    } else {
      sigaction(kSignals[i], &previous[i], nullptr);
    }
  }
}

// The one file in the folder, once the print system has made it.
void FindFile() {
  DIR* dir = opendir(folder);
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    std::snprintf(file, sizeof file, "%s/%s", folder, entry->d_name);
    break;
  }
  closedir(dir);
}

}  // namespace

bool OpenWithOwnSpool(const std::function<bool()>& open) {
  RemoveSpool();
  const char* base = std::getenv("TMPDIR");
  std::snprintf(folder, sizeof folder, "%s/zindys-quorble-print.XXXXXX",
                base && *base ? base : "/tmp");
  if (!mkdtemp(folder)) {
    folder[0] = 0;
    return open();
  }
  static const bool atExit = std::atexit(RemoveSpool) == 0;
  (void)atExit;
  Handle(true);
  const std::optional<std::string> tmpdir = base ? std::optional<std::string>(base) : std::nullopt;
  setenv("TMPDIR", folder, 1);
  const bool opened = open();
  if (tmpdir) {
    setenv("TMPDIR", tmpdir->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  FindFile();
  return opened;
}

void RemoveSpool() {
  RemoveNow();
  Handle(false);
}

}  // namespace platform
