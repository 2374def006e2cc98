// startup_probe [--marks] [--cpus LIST] ROUNDS PROGRAM... : launches the programs in turn, one launch
// each per round (A B C A B C ...), and times each launch from exec to the moment the table
// background's pixels show on the X screen where the window really is: the window of the surface's
// size is found when it is created, and its client area is located on the root window at every look,
// so a window manager's frame or placement is followed. For every pair of programs it prints the
// median of the per-round ratios with their spread; the last program is the yardstick.
//
// --marks: the programs are bench builds that report their start-up points (platform::StartupMark) on
// the file descriptor named by ZQ_STARTUP_MARKS_FD; the phases between them are printed as medians.
// --cpus LIST: every launch runs on those CPUs only (as taskset -c LIST would run it).
#include <QGuiApplication>
#include <QImage>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 632, kHeight = 453, kStripAllowance = 64;
constexpr const char* kPhases[][3] = {
    {"exec", "main", "exec to main"},
    {"main", "toolkit", "QApplication"},
    {"toolkit", "window", "window constructor"},
    {"window", "shown", "show()"},
    {"shown", "exposed", "show() to expose"},
    {"exposed", "screen", "expose to first paint on screen"},
    {"exec", "screen", "total"},
};

struct Probe {
  int x, y;
  std::uint32_t rgb;
};

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const std::size_t lo = std::size_t(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

class Screen {
 public:
  Screen() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
  }
  ~Screen() { xcb_disconnect(c_); }
  bool Ok() const { return !xcb_connection_has_error(c_); }

  // The newest top-level window of the picture's size created since the last call, or 0.
  xcb_window_t NewSurfaceWindow() {
    xcb_window_t found = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      if ((e->response_type & 0x7F) == XCB_CREATE_NOTIFY) {
        auto* create = reinterpret_cast<xcb_create_notify_event_t*>(e);
        // The game's window may hold its caption strip below the picture, which sits at the
        // client area's top left.
        if (create->width == kWidth && create->height >= kHeight &&
            create->height <= kHeight + kStripAllowance) {
          found = create->window;
        }
      }
      std::free(e);
    }
    return found;
  }

  // Whether every probe shows its colour at its place in the client area of `window`.
  bool Shows(xcb_window_t window, const std::vector<Probe>& probes) {
    auto where = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    if (!where) {
      last_ = "the window is gone";
      return false;
    }
    const int x0 = where->dst_x, y0 = where->dst_y;
    std::free(where);
    std::vector<xcb_get_image_cookie_t> cookies;
    for (const Probe& p : probes) {
      cookies.push_back(xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(x0 + p.x),
                                      std::int16_t(y0 + p.y), 1, 1, ~0u));
    }
    bool all = true;
    for (std::size_t i = 0; i < probes.size(); ++i) {
      xcb_get_image_reply_t* reply = xcb_get_image_reply(c_, cookies[i], nullptr);
      std::uint32_t pixel = 0;
      if (reply && xcb_get_image_data_length(reply) >= 4) {
        const std::uint8_t* d = xcb_get_image_data(reply);
        pixel = d[0] | (d[1] << 8) | (d[2] << 16);
      }
      std::free(reply);
      if (i == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "client area at (%d, %d), #%06x where #%06x belongs", x0,
                      y0, pixel, probes[0].rgb);
        last_ = text;
      }
      all = all && pixel == probes[i].rgb;
    }
    return all;
  }
  // What the last look saw, for a launch that never showed.
  const std::string& Last() const { return last_; }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  std::string last_;
};

struct Launch {
  double screenMs = -1;                 // exec to the background on the screen
  double peakMb = -1;                   // the program's peak resident memory by then
  std::string failure;
  std::map<std::string, double> marks;  // point -> ms on the monotonic clock
};

// The lines "point nanoseconds" the child wrote, the first being the probe's own "exec".
void ReadMarks(int fd, Launch& launch) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    char name[32];
    long long ns = 0;
    if (std::sscanf(text.c_str() + start, "%31s %lld", name, &ns) == 2 && !launch.marks.count(name)) {
      launch.marks[name] = double(ns) / 1e6;
    }
    start = end + 1;
  }
}

void WriteMark(int fd, const char* point) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s %lld\n", point,
                              (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
  (void)!write(fd, line, std::size_t(n));
}

// VmHWM of /proc/PID/status; -1 when it cannot be read.
double PeakResidentMb(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  char line[256];
  double mb = -1;
  while (std::fgets(line, sizeof line, file)) {
    long kb = 0;
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) mb = double(kb) / 1024;
  }
  std::fclose(file);
  return mb;
}

Launch Run(Screen& screen, const char* program, const std::vector<Probe>& probes, bool marks,
           const cpu_set_t* cpus) {
  screen.NewSurfaceWindow();  // forget windows of earlier launches
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(2);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    if (cpus) sched_setaffinity(0, sizeof *cpus, cpus);
    if (marks) {
      setenv("ZQ_STARTUP_MARKS_FD", std::to_string(pipeFds[1]).c_str(), 1);
    } else {
      fcntl(pipeFds[1], F_SETFD, FD_CLOEXEC);
    }
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    WriteMark(pipeFds[1], "exec");
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);  // a process the program started may hold the other end
  Launch launch;
  xcb_window_t window = 0;
  const double start = NowMs();
  while (NowMs() - start < 10000) {
    if (xcb_window_t w = screen.NewSurfaceWindow()) window = w;
    if (window && screen.Shows(window, probes)) {
      launch.screenMs = NowMs();
      launch.peakMb = PeakResidentMb(child);
      break;
    }
    usleep(250);  // looking costs the X server work too: leave it time for the program
  }
  if (launch.screenMs < 0) {
    launch.failure = window ? screen.Last() : "no window of the picture's size was created";
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  ReadMarks(pipeFds[0], launch);
  close(pipeFds[0]);
  if (launch.screenMs >= 0) {
    launch.marks["screen"] = launch.screenMs;
    launch.screenMs -= launch.marks["exec"];
  }
  usleep(150000);  // the window manager unframes, the root repaints
  return launch;
}

}  // namespace

int main(int argc, char** argv) {
  bool marks = false;
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  bool pinned = false;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--marks") == 0) {
      marks = true;
    } else if (std::strcmp(argv[arg], "--cpus") == 0 && arg + 1 < argc) {
      // "0,1" or "0-3,6": the syntax of taskset -c.
      const std::string list = argv[++arg];
      for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, end - at);
        const std::size_t dash = item.find('-');
        const int first = std::atoi(item.c_str());
        const int last = dash == std::string::npos ? first : std::atoi(item.c_str() + dash + 1);
        for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &cpus);
        at = end + 1;
      }
      pinned = true;
    } else {
      break;
    }
  }
  if (argc - arg < 3) {
    std::fprintf(stderr, "usage: startup_probe [--marks] [--cpus LIST] ROUNDS PROGRAM... YARDSTICK\n");
    return 2;
  }
  int rounds = std::atoi(argv[arg]);
  std::vector<const char*> programs(argv + arg + 1, argv + argc);

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  unsetenv("QT_QPA_PLATFORM");
  const QImage table =
      QImage(QStringLiteral(":/res/BITMAP_1.bmp")).convertToFormat(QImage::Format_RGB32);
  if (table.isNull()) {
    std::fprintf(stderr, "startup_probe: no table background compiled in\n");
    return 2;
  }
  // Places far apart, whose colours differ from an empty black or white window.
  std::vector<Probe> probes;
  for (QPoint p : {QPoint(20, 20), QPoint(200, 120), QPoint(600, 430), QPoint(150, 300)}) {
    probes.push_back({p.x(), p.y(), table.pixel(p) & 0xFFFFFFu});
  }
  Screen screen;
  if (!screen.Ok()) {
    std::fprintf(stderr, "startup_probe: no X display\n");
    return 2;
  }

  // The first round only warms the display, the window manager and the file cache up. A round in
  // which a launch never shows is reported and left out; most rounds must show.
  for (const char* program : programs) Run(screen, program, probes, marks, pinned ? &cpus : nullptr);
  std::vector<std::vector<Launch>> launches(programs.size());
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<Launch> these;
    for (const char* program : programs) {
      these.push_back(Run(screen, program, probes, marks, pinned ? &cpus : nullptr));
      if (!these.back().failure.empty()) {
        std::fprintf(stderr, "startup_probe: %s (round %d) never showed the background: %s\n",
                     program, round + 1, these.back().failure.c_str());
      }
    }
    if (std::any_of(these.begin(), these.end(), [](const Launch& l) { return !l.failure.empty(); })) {
      ++failed;
      continue;
    }
    for (std::size_t p = 0; p < programs.size(); ++p) launches[p].push_back(std::move(these[p]));
  }
  if (failed * 4 > rounds) {
    std::fprintf(stderr, "startup_probe: %d of %d rounds failed\n", failed, rounds);
    return 1;
  }
  if (failed) std::printf("%d of %d rounds left out: a launch never showed\n", failed, rounds);
  rounds -= failed;

  auto name = [&](std::size_t p) {
    const char* slash = std::strrchr(programs[p], '/');
    return slash ? slash + 1 : programs[p];
  };
  const std::size_t yardstick = programs.size() - 1;
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::vector<double> ms;
    for (const Launch& l : launches[p]) ms.push_back(l.screenMs);
    std::vector<double> mb;
    for (const Launch& l : launches[p]) mb.push_back(l.peakMb);
    std::printf("%s: median %.1f ms (quartiles %.1f-%.1f) over %d launches; peak memory at the first "
                "frame %.1f MB\n", name(p), Median(ms), Quantile(ms, 0.25), Quantile(ms, 0.75), rounds,
                Median(mb));
  }
  for (std::size_t p = 0; p < yardstick; ++p) {
    for (std::size_t q = p + 1; q < programs.size(); ++q) {
      std::vector<double> ratios;
      for (int r = 0; r < rounds; ++r) ratios.push_back(launches[p][r].screenMs / launches[q][r].screenMs);
      const long over = std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.15; });
      std::printf("ratio %s / %s: median %.3f, quartiles %.3f-%.3f, range %.3f-%.3f, %ld of %d rounds over 1.15\n",
                  name(p), name(q), Median(ratios), Quantile(ratios, 0.25), Quantile(ratios, 0.75),
                  Quantile(ratios, 0), Quantile(ratios, 1), over, rounds);
    }
  }
  if (!marks) return 0;
  std::printf("%-34s", "phase (median ms)");
  for (std::size_t p = 0; p < programs.size(); ++p) std::printf(" %16s", name(p));
  std::printf("\n");
  for (const auto& phase : kPhases) {
    std::printf("%-34s", phase[2]);
    for (std::size_t p = 0; p < programs.size(); ++p) {
      std::vector<double> ms;
      for (const Launch& l : launches[p]) {
        if (l.marks.count(phase[0]) && l.marks.count(phase[1])) {
          ms.push_back(l.marks.at(phase[1]) - l.marks.at(phase[0]));
        }
      }
      if (ms.empty()) {
        std::printf(" %16s", "-");
      } else {
        std::printf(" %16.1f", Median(ms));
      }
    }
    std::printf("\n");
  }
  return 0;
}
