// The program's main(): checks that there is a display to show the game on, then hands over to
// OwlMain. Kept apart so that test programs, which have a main of their own, never link it.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

#include "platform/application.h"

namespace {
// Qt aborts when it cannot reach the display; tell the user plainly instead.
bool DisplayReachable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::string_view(platform).rfind("xcb", 0) != 0) return true;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland && !(platform && *platform)) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = connection && !xcb_connection_has_error(connection);
  if (connection) xcb_disconnect(connection);
  return ok;
}
}  // namespace

int main(int argc, char* argv[]) {
  if (!DisplayReachable()) {
    std::fprintf(stderr,
                 "Zindy's Quorble needs a graphical desktop, and none was found "
                 "(DISPLAY or WAYLAND_DISPLAY is not set, or the display cannot be reached).\n");
    return 2;
  }
  return OwlMain(argc, argv);
}
