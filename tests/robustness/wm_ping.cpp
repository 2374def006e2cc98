// Pings a window as a window manager does (_NET_WM_PING) and measures how long each answer takes:
// a desktop offers to end a program whose window stops answering. Runs until the window is gone,
// or for the given seconds, then prints how many pings went out, how many were answered, the
// slowest answer and how many took longer than a second (an unanswered one counts as taking until
// the end of the run). Given a number of answers, it stops once that many came: an answer to a
// ping shows that the window has handled everything the X server sent it before the ping. With a
// progress file, a line is added to it as each answer comes, so that a script can wait for pings
// to have been answered before and after what it does to the window.
// Usage: wm_ping <window id> <seconds> [milliseconds between pings [answers to stop after, 0 for
// no limit [progress file]]]
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopped = 0;
void Stop(int) { stopped = 1; }

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

bool WindowExists(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool exists = reply != nullptr;
  std::free(reply);
  return exists;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: wm_ping <window id> <seconds> [milliseconds between pings [answers "
               "[progress file]]]\n",
               stderr);
    return 2;
  }
  const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
  const auto runFor = std::chrono::milliseconds(long(std::atof(argv[2]) * 1000));
  const auto interval = std::chrono::milliseconds(argc > 3 ? std::atol(argv[3]) : 500);
  const long enough = argc > 4 ? std::atol(argv[4]) : 0;
  std::FILE* progress = argc > 5 ? std::fopen(argv[5], "a") : nullptr;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!c || xcb_connection_has_error(c)) {
    std::fputs("wm_ping: no display\n", stderr);
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), ping = Atom(c, "_NET_WM_PING");
  // The answer is sent to the root window for its window manager (the toolkit asks for those that
  // select structure notification or substructure redirection there).
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  const auto start = Clock::now();
  const auto running = [&] { return !stopped && Clock::now() - start < runFor; };
  int sent = 0, answered = 0, late = 0;
  double slowest = 0;
  std::uint32_t stamp = 0;
  bool gone = false;
  while (!gone && running()) {
    if (!WindowExists(c, window)) break;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = ++stamp;
    event.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    ++sent;
    const auto pinged = Clock::now();
    bool back = false;
    while (!back && running()) {
      pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&fd, 1, 50);
      while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
          const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
          back = back || (m->type == protocols && m->data.data32[0] == ping &&
                          m->data.data32[1] == stamp);
        }
        std::free(e);
      }
      if (xcb_connection_has_error(c)) return 2;
      if (!back && Clock::now() - pinged > std::chrono::seconds(1) && !WindowExists(c, window)) {
        gone = true;
        break;
      }
    }
    const double took = Ms(Clock::now() - pinged);
    // The last one, still on its way when the run was ended; one that waited more than a second
    // is late all the same.
    if (gone || (!back && stopped && took <= 1000)) {
      --sent;
      break;
    }
    if (back) {
      ++answered;
      if (progress) {
        std::fprintf(progress, "%d %.0f\n", answered, took);
        std::fflush(progress);
      }
    }
    slowest = std::max(slowest, took);
    if (took > 1000 || !back) ++late;
    if (enough > 0 && answered >= enough) break;
    const auto next = pinged + interval;
    while (Clock::now() < next && running()) {
      pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&fd, 1, 20);
      while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    }
  }
  std::printf("pings %d, answered %d, slowest %.0f ms, over 1 s %d\n", sent, answered, slowest,
              late);
  if (progress) std::fclose(progress);
  xcb_disconnect(c);
  return 0;
}
