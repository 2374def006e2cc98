// Prints a complete order form on the default printer through the game's own PrintOrderForm,
// answering every message box with OK and writing what it showed to standard output.
// Usage: real_print_order [hold]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "order_address.h"
#include "app/quorble_window.h"
#include "platform/printer.h"
#include "platform/testing.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication app(argc, argv);
  // "hold": the "Turn on your printer" box stays up, its event loop running, until the program is
  // ended from outside.
  const bool hold = argc > 1 && std::strcmp(argv[1], "hold") == 0;
  platform::test::SetModalScript([hold](const platform::test::ModalRecord& r) {
    std::printf("message box [%s]: %s\n", r.caption.c_str(), r.text.c_str());
    if (hold && r.caption == "printing") {
      std::fflush(stdout);
      QEventLoop().exec();
    }
    return IDOK;
  });

  TQuorbleWindow window(nullptr, "Zindy's Quorble V2.0");
  TOrderForm& form = window.orderForm;
  zq_test::FillAddress(form);
  form.titleOrdered[0] = 1;
  form.titleOrdered[1] = 1;
  form.paResident = 1;
  form.windows31 = 1;
  form.northAmerica = 1;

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
  return 0;
}
