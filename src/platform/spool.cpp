// Earlier runs made their spool folders "zindys-quorble-print.XXXXXX" in TMPDIR (or /tmp) and
// emptied them as the document ended. An empty one is left over for good and goes; one that still
// holds a file may belong to a run printing at this moment, and stays.
#include "platform/spool.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {

void RemoveStaleSpoolFolders() {
  namespace fs = std::filesystem;
  const char* base = std::getenv("TMPDIR");
  std::error_code ec;
  fs::directory_iterator entries(base && *base ? base : "/tmp", ec);
  for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
    const fs::path& path = entries->path();
    if (path.filename().string().rfind("zindys-quorble-print.", 0) != 0) continue;
    // rmdir takes only an empty folder, and only where the user may remove it.
    if (entries->is_directory(ec) && !entries->is_symlink(ec)) rmdir(path.c_str());
  }
}

}  // namespace platform
