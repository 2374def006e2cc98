// The smallest Qt Widgets program that shows the table background at the top left of the screen.
#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label;
  label.setPixmap(QPixmap(QStringLiteral(":/res/BITMAP_1.bmp")).copy(0, 0, 632, 453));
  label.setFixedSize(632, 453);
  label.move(0, 0);
  label.show();
  return app.exec();
}
