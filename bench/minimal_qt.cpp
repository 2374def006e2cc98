// The smallest Qt Widgets program that shows the table background at the top left of the screen.
// Its bench build (ZQ_STARTUP_MARKS) passes the same start-up points as the game.
#include <QApplication>
#include <QLabel>
#include <QPixmap>

#ifdef ZQ_STARTUP_MARKS
#include "platform/application.h"
#define MARK(point) platform::StartupMark(point)
#else
#define MARK(point)
#endif

int main(int argc, char** argv) {
  MARK("main");
  QApplication app(argc, argv);
  MARK("toolkit");
  QLabel label;
  label.setPixmap(QPixmap(QStringLiteral(":/res/BITMAP_1.bmp")).copy(0, 0, 632, 453));
  label.setFixedSize(632, 453);
  label.move(0, 0);
  MARK("window");
  label.show();
  MARK("shown");
  return app.exec();
}
