// Shows every dialog and message around the game on a real display, the way the program reaches
// them, and takes a screenshot of the screen at each: for looking at them, not a test.
// Usage: dialog_gallery <directory for the PNGs>   (run by dialog_gallery.sh under Xvfb)
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/quorble_window.h"
#include "platform/dialog.h"
#include "platform/printer.h"
#include "platform/testing.h"

namespace {

std::string outDir;
int shots = 0;

void Settle(int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

void Shoot(const std::string& name) {
  Settle(400);
  const std::string file = outDir + "/" + std::to_string(++shots) + "-" + name + ".png";
  const std::string command = "import -window root '" + file + "'";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "screenshot failed: %s\n", file.c_str());
  std::printf("%s\n", file.c_str());
}

// Real message boxes run their own loop: a timer finds each one, photographs it and answers it.
void WatchMessageBoxes() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->property("photographed").toBool()) return;
    box->setProperty("photographed", true);
    std::string name = box->windowTitle().toStdString();
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    Shoot("box-" + (name.empty() ? std::string("hidden-message") : name));
    if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
      yes->click();
    } else {
      box->button(QMessageBox::Ok)->click();
    }
  });
  timer->start(100);
}

}  // namespace

int main(int argc, char** argv) {
  outDir = argc > 1 ? argv[1] : ".";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  // Dialogs are answered by this script once photographed; message boxes show for real.
  std::string step;
  platform::test::SetModalScript([&step](const platform::test::ModalRecord& r) {
    if (r.kind == platform::test::ModalRecord::Kind::MessageBox) return -1;
    TDialog& d = *r.dialog;
    if (r.resourceId == 101) {
      d.TypeText(101, "tom");
      Shoot("setup-dialog");
      return IDOK;
    }
    if (r.resourceId == 104) {
      const int choice = step.rfind("order", 0) == 0 ? 101 : step == "help" ? 102 : 103;
      d.Click(choice);
      Shoot("help-dialog-" + step);
      return IDOK;
    }
    if (r.resourceId == 102) {
      if (step == "order") {
        d.TypeText(101, "Ann Lee");
        d.TypeText(102, "12 Elm Street");
        d.TypeText(103, "Springfield");
        d.TypeText(104, "Pennsylvania");
        d.TypeText(105, "19001");
        for (int id : {107, 112, 114, 115}) d.Click(id);
        Shoot("order-form");
      } else {
        Shoot("order-form-reopened");
      }
      return IDOK;
    }
    return IDOK;
  });
  WatchMessageBoxes();
  platform::test::SetDataDirs({ZQ_DATA_DIR});
  // No printer here: the order ends in the printer message.
  platform::test::SetProfileDevice(",,");

  TQuorbleWindow window(nullptr, "Zindy's Quorble V2.0");
  window.Create();
  platform::test::ProcessMessages();  // the opening, with the setup dialog
  Settle(300);
  Shoot("table");

  const int helpX = 30, helpY = 420;
  for (const char* s : {"about", "help", "order", "order-incomplete"}) {
    step = s;
    if (step == "order-incomplete") window.orderForm.zipcode[0] = 0;
    platform::test::PostClick(window, helpX, helpY);
    platform::test::ProcessMessages();
    if (step == "help") {
      Shoot("help-viewer");
      platform::WinHelp(window, "tkw.hlp", HELP_QUIT, 2);
    }
  }
  for (unsigned char key : std::string("tabby"))
    platform::test::Post(window, TMessage{WM_CHAR, key, {}});
  platform::test::ProcessMessages();

  window.CanClose();  // Yes, then the three closing messages
  return 0;
}
