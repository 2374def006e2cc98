// The program's main(): checks that there is a display to show the game on, then hands over to
// OwlMain. Kept apart so that test programs, which have a main of their own, never link it.
#include <QString>
#include <QtGlobal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/application.h"
#include "platform/learning_store.h"
#include "platform/spool.h"
#include "platform/window.h"

namespace {

constexpr const char* kNoDesktop =
    "Zindy's Quorble needs a graphical desktop, and none was found "
    "(DISPLAY or WAYLAND_DISPLAY is not set, or the display cannot be reached).\n";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Started with standard input, output or error closed, the next file opened (the X connection)
// would take its number, and any diagnostic line would go into the display's socket. Each one
// closed is opened on /dev/null; taken in order, open() hands out the lowest free number.
void OpenMissingStandardFiles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);  // a thread took the number first
  }
}

// The first four numbers of a CARDINAL property of the root window: the work area of the first
// desktop in _NET_WORKAREA.
std::vector<std::uint32_t> RootCardinals(xcb_connection_t* c, xcb_window_t root, const char* name) {
  std::vector<std::uint32_t> values;
  auto* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr);
  if (!atom) return values;
  auto* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  std::free(atom);
  if (!reply) return values;
  if (reply->format == 32) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

// The toolkit draws every dialog, box and control at the scale the picture comes up at, so that
// each looks like its classic size enlarged, radio buttons, icons and line breaks alike; the
// toolkit's own scaling from the screen's resolution would add a second scale beside it. A
// scale the user chose for the toolkit stands.
void ScaleToolkitWithThePicture(xcb_connection_t* c, int screenNumber) {
  for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                           "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"}) {
    if (std::getenv(name)) return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return;
  const xcb_screen_t& screen = *screens.data;
  int areaWidth = screen.width_in_pixels, areaHeight = screen.height_in_pixels;
  if (const auto area = RootCardinals(c, screen.root, "_NET_WORKAREA"); area.size() == 4) {
    areaWidth = int(area[2]);
    areaHeight = int(area[3]);
  }
  const double scale = platform::StartingPictureScale(
      screen.width_in_pixels, screen.height_in_pixels, areaWidth, areaHeight);
  char value[32];
  std::snprintf(value, sizeof value, "%.6f", scale);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  setenv("QT_SCALE_FACTOR", value, 1);
}

// The pictures are drawn in RGB: on a display of fewer bits a pixel the toolkit's painting fails
// (and its line edits crash). Nothing of the toolkit may start there.
constexpr int kLeastDepth = 16;
std::string ShallowDisplayText(int depth) {
  return "Zindy's Quorble needs a display of at least 16 bits a pixel (thousands of colours); "
         "this one has " +
         std::to_string(depth) +
         ".\nChoose 16 bits or more in the display settings, then start the game again.\n";
}

// A plain box drawn with the X server's own font and lines, which work at any depth, until a
// click on OK, a key or the close box ends it.
void ShowX11Box(xcb_connection_t* c, xcb_screen_t* screen, const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    // Each line at most 60 characters, broken at a blank.
    std::string line = text.substr(start, end - start);
    while (line.size() > 60) {
      const std::size_t cut = line.rfind(' ', 60);
      const std::size_t at = cut == std::string::npos ? 60 : cut;
      lines.push_back(line.substr(0, at));
      line = line.substr(at + (cut == std::string::npos ? 0 : 1));
    }
    lines.push_back(line);
    start = end + 1;
  }
  constexpr int kLine = 16, kMargin = 16, kWidth = 60 * 6 + 2 * kMargin;
  const int height = kMargin * 2 + int(lines.size()) * kLine + 40;
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {screen->white_pixel,
                                  XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS |
                                      XCB_EVENT_MASK_BUTTON_PRESS};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, kWidth,
                    std::uint16_t(height), 1, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const std::string title = "Zindy's Quorble";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      std::uint32_t(title.size()), title.data());
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  };
  const xcb_atom_t protocols = atom("WM_PROTOCOLS"), deleteWindow = atom("WM_DELETE_WINDOW");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                      &deleteWindow);
  const xcb_font_t font = xcb_generate_id(c);
  xcb_open_font(c, font, 5, "fixed");
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t gcValues[] = {screen->black_pixel, screen->white_pixel, font};
  xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, gcValues);
  xcb_map_window(c, window);
  xcb_flush(c);
  const xcb_rectangle_t ok{std::int16_t(kWidth / 2 - 30), std::int16_t(height - kMargin - 24), 60,
                           24};
  bool done = false;
  while (!done) {
    xcb_generic_event_t* event = xcb_wait_for_event(c);
    if (!event) break;  // the display went away
    switch (event->response_type & 0x7F) {
      case XCB_EXPOSE:
        for (std::size_t i = 0; i < lines.size(); ++i) {
          xcb_image_text_8(c, std::uint8_t(lines[i].size()), window, gc, kMargin,
                           std::int16_t(kMargin + 12 + int(i) * kLine), lines[i].c_str());
        }
        xcb_poly_rectangle(c, window, gc, 1, &ok);
        xcb_image_text_8(c, 2, window, gc, std::int16_t(ok.x + 24), std::int16_t(ok.y + 16), "OK");
        xcb_flush(c);
        break;
      case XCB_KEY_PRESS:
        done = true;
        break;
      case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
        done = press->event_x >= ok.x && press->event_x < ok.x + ok.width &&
               press->event_y >= ok.y && press->event_y < ok.y + ok.height;
        break;
      }
      case XCB_CLIENT_MESSAGE:
        done = reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow;
        break;
      default:
        break;
    }
    std::free(event);
  }
  xcb_destroy_window(c, window);
  xcb_flush(c);
}

// Whether the X server answers; one with too few bits a pixel is told of plainly, and the
// program ends (`shallow` set).
bool X11Reachable(bool& shallow) {
  if (Env("DISPLAY").empty()) return false;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  const bool ok = connection && !xcb_connection_has_error(connection);
  if (ok) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen && screen->root_depth < kLeastDepth) {
      shallow = true;
      const std::string text = ShallowDisplayText(screen->root_depth);
      std::fputs(text.c_str(), stderr);
      ShowX11Box(connection, screen, text);
    } else {
      // Qt takes the first platform that answers, in this order: this one.
      ScaleToolkitWithThePicture(connection, screenNumber);
    }
  }
  if (connection) xcb_disconnect(connection);
  return ok;
}

// The compositor's socket, found as libwayland finds it: WAYLAND_DISPLAY (default "wayland-0"),
// relative to XDG_RUNTIME_DIR unless it is a path.
bool WaylandReachable() {
  if (!Env("WAYLAND_SOCKET").empty()) return true;  // handed over by the compositor itself
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  std::string path = name;
  if (name.front() != '/') {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = runtime + "/" + name;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Qt aborts when none of the platforms it tries can reach its display; tell the user plainly
// instead. Qt tries the platforms of QT_QPA_PLATFORM in turn ("wayland;xcb", options after ':'),
// or Wayland and then X11 when it is unset; X11 alone in an X11 session.
bool DisplayReachable(bool& shallow) {
  std::vector<std::string> platforms;
  std::string list = Env("QT_QPA_PLATFORM");
  if (list.empty()) {
    if (Env("XDG_SESSION_TYPE") != "x11") platforms.push_back("wayland");
    platforms.push_back("xcb");
  } else {
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t end = std::min(list.find(';', start), list.size());
      std::string entry = list.substr(start, end - start);
      entry = entry.substr(0, entry.find(':'));
      if (!entry.empty()) platforms.push_back(entry);
      start = end + 1;
    }
  }
  for (const std::string& platform : platforms) {
    if (platform == "xcb") {
      if (X11Reachable(shallow)) return true;
    } else if (platform.rfind("wayland", 0) == 0) {
      if (WaylandReachable()) return true;
    } else {
      return true;  // offscreen, vnc, eglfs ...: nothing for us to check
    }
  }
  return false;
}

// Should Qt still fail to start its platform (a compositor that went away meanwhile, a missing
// platform plugin, a QT_QPA_PLATFORM naming none), say so plainly instead of aborting with a core
// dump; Qt has printed its own reasons just before.
QtMessageHandler qtHandler = nullptr;
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && message.contains(QStringLiteral("platform plugin"))) {
    std::fputs("Zindy's Quorble could not open its window on this desktop.\n", stderr);
    std::_Exit(2);
  }
  if (qtHandler) {
    qtHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  OpenMissingStandardFiles();
  platform::StartupMark("main");
  platform::CommandLine line;
  if (!platform::ParseCommandLine(argc, argv, line)) {
    std::fputs(line.message.c_str(), line.failed ? stderr : stdout);
    return line.failed ? 2 : 0;
  }
  platform::SetDisplayOptions(line.options);
  bool shallow = false;
  const bool reachable = DisplayReachable(shallow);
  if (shallow) return 1;
  if (!reachable) {
    std::fputs(kNoDesktop, stderr);
    return 2;
  }
  qtHandler = qInstallMessageHandler(OnQtMessage);
  platform::RemoveStaleSpoolFolders();
  platform::KeepLearningRecords();
  return OwlMain(argc, argv);
}
