// The start-up points of the bench builds: each point, and the first exposure of the window shown,
// goes to the file descriptor named by ZQ_STARTUP_MARKS_FD as "point nanoseconds" on the monotonic
// clock, which startup_probe reads beside its own times.
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/application.h"

namespace {

int MarksFd() {
  static const int fd = [] {
    const char* value = std::getenv("ZQ_STARTUP_MARKS_FD");
    return value ? std::atoi(value) : -1;
  }();
  return fd;
}

void Write(const char* point) {
  if (MarksFd() < 0) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s %lld\n", point,
                              (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  (void)!write(MarksFd(), line, std::size_t(n));
}

class FirstExpose : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(target)->isExposed()) {
      Write("exposed");
      target->removeEventFilter(this);
    }
    return false;
  }
};

}  // namespace

void platform::StartupMark(const char* point) {
  Write(point);
  if (std::strcmp(point, "shown") != 0 || MarksFd() < 0) return;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    if (window->isExposed()) {
      Write("exposed");
    } else {
      window->installEventFilter(new FirstExpose(window));
    }
  }
}
