// printer_goes_away COMMAND: prints a complete order form on the default printer through the
// game's own PrintOrderForm, and runs COMMAND (which takes the printer away) while the game asks
// the user to turn the printer on, that is, once the job and its page have started. Writes every
// message box it was shown to standard output; exits 0 when the job was ended and released.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "order_address.h"
#include "app/quorble_window.h"
#include "platform/printer.h"
#include "platform/testing.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: printer_goes_away COMMAND\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string takeAway = argv[1];
  QApplication app(argc, argv);
  platform::test::SetModalScript([&](const platform::test::ModalRecord& r) {
    std::printf("message box [%s]: %s\n", r.caption.c_str(), r.text.c_str());
    std::fflush(stdout);
    if (r.text == "Turn on your printer and press ENTER") {
      std::printf("taking the printer away: %s -> %d\n", takeAway.c_str(),
                  std::system(takeAway.c_str()));
      std::fflush(stdout);
    }
    return IDOK;
  });

  const auto live = platform::test::Live();
  {
    TQuorbleWindow window(nullptr, "Zindy's Quorble V2.0");
    TOrderForm& form = window.orderForm;
    zq_test::FillAddress(form);
    form.windows31 = 1;
    form.northAmerica = 1;
    const auto before = platform::test::Live();
    window.PrintOrderForm();
    if (window.printerDC || platform::test::Live() != before) {
      std::printf("the job was not released\n");
      return 1;
    }
    platform::test::SetModalScript([](const auto&) { return IDYES; });
    window.CanClose();
  }
  if (platform::test::Live() != live) {
    std::printf("resources still held\n");
    return 1;
  }
  std::printf("the job ended and was released\n");
  return 0;
}
