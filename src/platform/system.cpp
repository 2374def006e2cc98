// The tick counter (real or virtual), busy-wait idling, pointer confinement and data-file lookup.
#include "platform/system.h"

#include <QGuiApplication>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/answer.h"
#include "platform/testing.h"
#include "platform/wayland.h"
#include "platform/window_impl.h"
#include "platform/x11.h"

namespace platform {
namespace {

// How long a wait goes at most without answering the window system: an uncovered part is drawn
// again within a few frames and a ping answered at once, while Zindy's half-second blink, a wait
// every ten seconds of an idle table, wakes the program a dozen times and not twenty.
constexpr int kAnswerEveryMs = 40;

struct Clock {
  bool virtualTime = false;
  std::uint32_t now = 0;
};
Clock& TheClock() {
  static Clock clock;
  return clock;
}

// An end-to-end test may run the real program's clock faster (ZQ_TICK_RATE=20: twenty ticks a
// millisecond), so that a whole game played through the window system takes seconds; unset, a
// tick is a millisecond.
int TickRate() {
  static const int rate = [] {
    const char* value = std::getenv("ZQ_TICK_RATE");
    const int r = value ? std::atoi(value) : 1;
    return r >= 1 && r <= 1000 ? r : 1;
  }();
  return rate;
}

std::uint32_t RealTicks() {
  using namespace std::chrono;
  const auto us = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  return std::uint32_t(us * TickRate() / 1000);
}

void VirtualTimePassed() {
  const std::uint32_t now = TheClock().now;
  for (WindowImpl* window : LiveWindows()) window->OnVirtualTime(now);
}

std::function<void()>& IdleHook() {
  static std::function<void()> hook;
  return hook;
}

std::vector<std::string>& TestDataDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

// ---- pointer confinement through XFixes pointer barriers (X11 only; elsewhere the compositor's)

struct Barriers {
  xcb_connection_t* connection = nullptr;
  std::vector<xcb_xfixes_barrier_t> ids;
};
Barriers& TheBarriers() {
  static Barriers barriers;
  return barriers;
}
// What the game asked for, and where the pointer is held now (on the picture in full screen).
struct Clip {
  std::optional<TRect> requested;
  std::optional<TRect> applied;
  bool anyApplied = false;
};
Clip& ClipState() {
  static Clip clip;
  return clip;
}

void RemoveBarriers() {
  Barriers& b = TheBarriers();
  if (b.connection && b.connection == X11Connection()) {
    for (xcb_xfixes_barrier_t id : b.ids) xcb_xfixes_delete_pointer_barrier(b.connection, id);
    xcb_flush(b.connection);
  }
  b.ids.clear();
  b.connection = nullptr;
}

void AddBarriers(const TRect& r) {
  xcb_connection_t* c = X11Connection();
  if (!c) return;
  static bool versionChecked = false;
  static bool barriersSupported = false;
  if (!versionChecked) {
    versionChecked = true;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (ext && ext->present) {
      auto* reply = xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr);
      barriersSupported = reply && reply->major_version >= 5;
      std::free(reply);
    }
  }
  if (!barriersSupported) return;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return;
  const int w = screen->width_in_pixels, h = screen->height_in_pixels;
  // One-way barriers: a pointer outside the rectangle may come in, none inside gets out.
  struct Edge {
    int x1, y1, x2, y2;
    std::uint32_t pass;
  };
  const Edge edges[] = {
      {r.left, 0, r.left, h, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X},
      {r.right, 0, r.right, h, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X},
      {0, r.top, w, r.top, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y},
      {0, r.bottom, w, r.bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y},
  };
  Barriers& b = TheBarriers();
  b.connection = c;
  for (const Edge& e : edges) {
    const xcb_xfixes_barrier_t id = xcb_generate_id(c);
    xcb_xfixes_create_pointer_barrier(c, id, screen->root, std::uint16_t(e.x1), std::uint16_t(e.y1),
                                      std::uint16_t(e.x2), std::uint16_t(e.y2), e.pass, 0, nullptr);
    b.ids.push_back(id);
  }
  xcb_flush(c);
}

}  // namespace

void FlushDisplay() {
  if (xcb_connection_t* c = X11Connection()) xcb_flush(c);
}

std::uint32_t GetTickCount() { return TheClock().virtualTime ? TheClock().now : RealTicks(); }

void IdleUntil(std::uint32_t tick) {
  Clock& clock = TheClock();
  if (clock.virtualTime) {
    if (IdleHook()) IdleHook()();
    if (std::int32_t(tick - clock.now) > 0) clock.now = tick;
    VirtualTimePassed();
    return;
  }
  for (WindowImpl* window : LiveWindows()) window->PushToScreen();
  const auto remainingUs = [tick] {
    return std::int64_t(std::int32_t(tick - RealTicks())) * 1000 / TickRate();
  };
  if (remainingUs() >= 2000) {
    // The window system is answered between short naps; the last two milliseconds are only
    // polled, so a wait costs no CPU and still ends on time.
    AnswerWindowSystem();
    const std::int64_t left = remainingUs();
    if (left >= 2000) {
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::min<std::int64_t>(left - 1200, kAnswerEveryMs * 1000)));
    }
  } else if (remainingUs() > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

std::uint32_t TimeOfDaySeconds() { return std::uint32_t(std::time(nullptr)); }

void ClipCursor(std::optional<TRect> rect) {
  ClipState().requested = rect;
  RefreshCursorClip();
}

std::optional<TRect> CursorClip() { return ClipState().requested; }

std::optional<TRect> PointerConfinement() { return ClipState().applied; }

void RefreshCursorClip() {
  Clip& clip = ClipState();
  std::optional<TRect> confined = clip.requested;
  const std::optional<TRect> picture = FullScreenPicture();
  if (confined && picture) {
    confined = TRect{std::max(confined->left, picture->left), std::max(confined->top, picture->top),
                     std::min(confined->right, picture->right),
                     std::min(confined->bottom, picture->bottom)};
  }
  QWidget* widget = GameWidget();
  // A compositor confines only to a part of our own surface. That suits full screen, where the
  // picture is held; in a window it would trap the pointer inside the window, so there the
  // pointer stays free.
  std::optional<QRect> onSurface;
  if (confined && widget && picture) {
    for (WindowImpl* window : LiveWindows()) {
      if (window->widget == widget) {
        onSurface = ToLogical(window->layout.picture, widget->devicePixelRatioF());
      }
    }
  }
  ConfineWaylandPointer(widget ? widget->windowHandle() : nullptr, onSurface);
  if (clip.anyApplied && clip.applied == confined) return;
  clip.anyApplied = true;
  clip.applied = confined;
  RemoveBarriers();
  if (confined) AddBarriers(*confined);
}

std::string FindDataFile(std::string_view name) {
  namespace fs = std::filesystem;
  std::vector<fs::path> dirs;
  if (!TestDataDirs().empty()) {
    dirs.assign(TestDataDirs().begin(), TestDataDirs().end());
  } else {
    std::error_code ec;
    dirs.push_back(fs::current_path(ec));
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      dirs.push_back(exe.parent_path());
      dirs.push_back(exe.parent_path().parent_path() / "share" / "zindys-quorble");
    }
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) {
      dirs.push_back(fs::path(dataHome) / "zindys-quorble");
    } else if (home && *home) {
      dirs.push_back(fs::path(home) / ".local" / "share" / "zindys-quorble");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= list.size()) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      if (end > start) dirs.push_back(fs::path(list.substr(start, end - start)) / "zindys-quorble");
      start = end + 1;
    }
  }
  for (const fs::path& dir : dirs) {
    std::error_code ec;
    const fs::path candidate = dir / std::string(name);
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

}  // namespace platform

namespace platform::test {

void UseVirtualClock(std::uint32_t startTick) {
  TheClock().virtualTime = true;
  TheClock().now = startTick;
}
void UseRealClock() { TheClock().virtualTime = false; }
bool VirtualClock() { return TheClock().virtualTime; }
void AdvanceClock(std::uint32_t ms) {
  TheClock().now += ms;
  VirtualTimePassed();
}
void SetDataDirs(std::vector<std::string> dirs) { TestDataDirs() = std::move(dirs); }
void SetIdleHook(std::function<void()> hook) { IdleHook() = std::move(hook); }

}  // namespace platform::test
