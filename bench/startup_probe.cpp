// startup_probe RUNS COMMAND...: starts the command RUNS times and, for each run, measures the time
// from exec to the moment the table background's pixels at a few places first show on the X
// screen (read straight from the root window). Prints the median in milliseconds.
#include <QGuiApplication>
#include <QImage>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Probe {
  int x, y;
  std::uint32_t rgb;
};

std::uint32_t RootPixel(xcb_connection_t* c, xcb_window_t root, int x, int y) {
  auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(y), 1,
                              1, ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr);
  if (!reply) return 0;
  std::uint32_t pixel = 0;
  const std::uint8_t* data = xcb_get_image_data(reply);
  if (xcb_get_image_data_length(reply) >= 4) pixel = data[0] | (data[1] << 8) | (data[2] << 16);
  std::free(reply);
  return pixel;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_probe RUNS COMMAND...\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  unsetenv("QT_QPA_PLATFORM");
  const QImage table = QImage(QStringLiteral(":/res/BITMAP_1.bmp")).convertToFormat(QImage::Format_RGB32);
  if (table.isNull()) {
    std::fprintf(stderr, "startup_probe: no table background compiled in\n");
    return 2;
  }
  // Places far apart, whose colours differ from an empty black or white window. The window's
  // client area may be offset by its frame: find it from the first probe's colour afterwards.
  std::vector<Probe> probes;
  for (QPoint p : {QPoint(20, 20), QPoint(200, 120), QPoint(600, 430), QPoint(150, 300)}) {
    probes.push_back({p.x(), p.y(), table.pixel(p) & 0xFFFFFFu});
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "startup_probe: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const int runs = std::atoi(argv[1]);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      execvp(argv[2], argv + 2);
      _exit(127);
    }
    double elapsed = -1;
    while (true) {
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (ms > 10000) break;
      bool all = true;
      for (const Probe& p : probes) all = all && RootPixel(c, root, p.x, p.y) == p.rgb;
      if (all) {
        elapsed = ms;
        break;
      }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    usleep(200000);
    if (elapsed < 0) {
      std::fprintf(stderr, "startup_probe: the background never showed\n");
      return 1;
    }
    times.push_back(elapsed);
  }
  std::sort(times.begin(), times.end());
  std::printf("%.1f\n", times[times.size() / 2]);
  return 0;
}
