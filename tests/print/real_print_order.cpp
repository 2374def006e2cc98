// Prints a complete order form on the default printer through the game's own PrintOrderForm,
// answering every message box with OK and writing what it showed to standard output. On X11 the
// game's window is shown, and its id written out, so that it can be pinged while the job goes;
// with "pinged" first, the job waits until the window has answered a ping, and the program ends
// only once it has answered one more after the job, so that the pings cover the whole job however
// fast it ends.
// Usage: real_print_order [pinged] [hold | run COMMAND]
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

#include "order_address.h"
#include "app/quorble_window.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "platform/window_impl.h"
#include "platform/x11.h"

namespace {

// Counts the window manager's pings that reach the program (the toolkit answers them itself), and
// ends `loop` at each.
class Pings : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (m->format == 32 && m->data.data32[0] == ping) {
      ++count;
      loop.quit();
    }
    return false;
  }
  // Runs the event loop until one more ping has come.
  void AwaitOne() {
    const int before = count;
    while (count == before) loop.exec();
  }
  xcb_atom_t ping = XCB_ATOM_NONE;
  int count = 0;
  QEventLoop loop;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication app(argc, argv);
  const bool pinged = argc > 1 && std::strcmp(argv[1], "pinged") == 0;
  if (pinged) {
    --argc;
    ++argv;
  }
  // "hold": the "Turn on your printer" box stays up, its event loop running, until the program is
  // ended from outside.
  const bool hold = argc > 1 && std::strcmp(argv[1], "hold") == 0;
  // "run COMMAND": COMMAND runs while the box is up, before the job is sent (it may stop the
  // print server, or make the printer refuse jobs).
  const std::string command = argc > 2 && std::strcmp(argv[1], "run") == 0 ? argv[2] : "";
  platform::test::SetModalScript([hold, command](const platform::test::ModalRecord& r) {
    std::printf("message box [%s]: %s\n", r.caption.c_str(), r.text.c_str());
    std::fflush(stdout);
    if (r.caption != "printing") return IDOK;
    if (hold) QEventLoop().exec();
    if (!command.empty()) {
      std::printf("running: %s -> %d\n", command.c_str(), std::system(command.c_str()));
      std::fflush(stdout);
    }
    return IDOK;
  });

  TQuorbleWindow window(nullptr, "Zindy's Quorble V2.0");
  Pings pings;
  if (QGuiApplication::platformName() == QLatin1String("xcb") && window.Create()) {
    if (pinged) {
      xcb_connection_t* c = platform::X11Connection();
      auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_PING"), nullptr);
      pings.ping = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
      std::free(reply);
      app.installNativeEventFilter(&pings);
    }
    std::printf("window: %llu\n", static_cast<unsigned long long>(window.Impl().widget->winId()));
    std::fflush(stdout);
  }
  const bool awaitPings = pinged && pings.ping != XCB_ATOM_NONE;
  TOrderForm& form = window.orderForm;
  zq_test::FillAddress(form);
  form.titleOrdered[0] = 1;
  form.titleOrdered[1] = 1;
  form.paResident = 1;
  form.windows31 = 1;
  form.northAmerica = 1;

  if (awaitPings) pings.AwaitOne();
  const std::string device = platform::GetProfileString("windows", "device", ",,");
  std::printf("profile device: %s\n", device.c_str());
  if (auto printer = TPrintDC::Create("", device.substr(0, device.find(',')), "")) {
    std::printf("printer resolution: %d x %d dpi\n", printer->GetDeviceCaps(LOGPIXELSX),
                printer->GetDeviceCaps(LOGPIXELSY));
  }
  // While the print server is asked, the program's event loop must go on (painting, the window
  // manager's pings): a timer counts how often it got through.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(50);
  QElapsedTimer took;
  took.start();
  window.PrintOrderForm();
  std::printf("printing took %lld ms, %d ticks of a 50 ms timer meanwhile\n",
              static_cast<long long>(took.elapsed()), ticks);
  std::fflush(stdout);
  if (awaitPings) pings.AwaitOne();
  return 0;
}
