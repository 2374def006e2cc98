/*
 * Rebuilds several game screens from finished bitmap files so that they can be looked at without
 * running the game. writePreviews first stores the bitmap folder in gDir, which bitmap() and
 * contactSheet() read, then paints each scene on its own Screen, later drawings covering earlier
 * ones. The scenes are saved at the end, together with the contact sheet. Fonts are measured and
 * drawn here, so a QGuiApplication must exist before the call.
 */
#include "preview.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace art {
namespace {

QString gDir;

// A missing file is reported but does not stop the run: the null image that comes back simply
// draws nothing.
QImage bitmap(int n) {
  QImage img(QStringLiteral("%1/BITMAP_%2.bmp").arg(gDir).arg(n));
  if (img.isNull()) std::fprintf(stderr, "make-bitmaps: preview lacks BITMAP_%d\n", n);
  return img.convertToFormat(QImage::Format_RGB32);
}

// The table font: bold Times New Roman with a 25-pixel cell, which Liberation Serif stands in for.
QFont tableFont() {
  QFont f(QStringLiteral("Liberation Serif"));
  f.setBold(true);
  // Tries sizes from 30 pixels down and keeps the first whose ascent plus descent fits the cell;
  // if none fits, the font stays at 11.
  for (int px = 30; px > 10; --px) {
    f.setPixelSize(px);
    if (QFontMetrics(f).ascent() + QFontMetrics(f).descent() <= 25) break;
  }
  return f;
}

// A window surface with the game's drawing operations.
class Screen {
 public:
  Screen() : img_(632, 453, QImage::Format_RGB32), font_(tableFont()) { img_.fill(Qt::black); }

  void copy(const QImage& src, int x, int y, QRect part = {}) {
    QPainter p(&img_);
    p.drawImage(QPoint(x, y), src, part.isNull() ? src.rect() : part);
  }
  // Transparency by two raster operations, which must run in this order. The AND keeps the
  // background where the mask is white and clears it where the mask is black; the OR then adds the
  // shape, which has to be black outside its outline to leave the background alone.
  void sprite(const QImage& mask, const QImage& shape, int x, int y, bool mirrored = false) {
    QPainter p(&img_);
    if (mirrored) {  // the columns that end at x, as a negative-width stretch copy covers them
      // Source column c lands on pixel x - c, so column 0 is at x itself. The translation now
      // carries the position, hence x = 0 for the two draws.
      p.translate(x + 1, 0);
      p.scale(-1, 1);
      x = 0;
    }
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(x, y, mask);
    p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    p.drawImage(x, y, shape);
  }
  int textWidth(const QString& s) const { return QFontMetrics(font_).horizontalAdvance(s); }
  void text(int x, int y, const QString& s) {  // (x, y) is the top left of the text cell
    QPainter p(&img_);
    p.setFont(font_);
    p.setPen(QColor(0, 0, 128));
    // drawText expects the baseline, so the ascent is added to the top of the cell.
    p.drawText(x, y + QFontMetrics(font_).ascent(), s);
  }
  // Centres in a box 72 pixels wide: text 40 wide starts 16 in, and text wider than the box sticks
  // out on both sides.
  void centred(int boxX, int y, const QString& s) { text(boxX + (72 - textWidth(s)) / 2, y, s); }
  void frame(int x, int y, int w, int h, bool selected) {
    QPainter p(&img_);
    p.setPen(QPen(selected ? Qt::red : Qt::blue, 2));
    // The first point is repeated because a polyline does not close itself. For (41, 47, 552, 320)
    // the corners are (41, 48) and (592, 366).
    p.drawPolyline(QPolygon({{x, y + 1}, {x + w - 1, y + 1}, {x + w - 1, y + h - 1}, {x, y + h - 1},
                             {x, y + 1}}));
  }
  QImage& image() { return img_; }

 private:
  QImage img_;
  QFont font_;
};

// Index 0 is a filler so that slot numbers index directly; a count of 0 marks an empty slot.
struct Hands {
  int zindy[8];   // counts of Zindy's slots 1..7
  int player[8];  // counts of the player's slots 1..7
  // Read just for player slots with a non-zero count, so a shorter list will do if the later slots
  // are empty.
  const char* texts[8];
};

void drawTable(Screen& s, const Hands& h, int pond, bool sign, int playerBooks, int zindyBooks) {
  const QImage table = bitmap(1);
  s.copy(table, 0, 0, QRect(0, 0, 632, 453));
  const QImage back = bitmap(2), face = bitmap(3), backEdge = bitmap(10), faceEdge = bitmap(7);
  // Any pond value other than 0 or 1 leaves the table bare at this spot.
  if (pond == 0) s.copy(bitmap(6), 268, 268);
  if (pond == 1) s.copy(bitmap(4), 268, 268);
  if (sign) s.copy(bitmap(20), 283, 281);

  const QImage pile = bitmap(5);
  if (playerBooks > 0) s.copy(pile, 10, 290);
  if (zindyBooks > 0) s.copy(pile, 550, 290);
  s.copy(table, 31, 257, QRect(31, 257, 28, 29));
  s.copy(table, 556, 257, QRect(556, 257, 28, 29));
  if (playerBooks > 0) s.centred(10, 258, QString::number(playerBooks));
  if (zindyBooks > 0) s.centred(535, 258, QString::number(zindyBooks));
  s.text(107, 295, QStringLiteral("Player"));
  s.centred(460, 295, QStringLiteral("Zindy"));

  // Zindy's outermost occupied slots, which place the paws. Slots count from 1, so 0 means that
  // none has been found.
  int first = 0, last = 0;
  for (int row = 0; row < 2; ++row) {
    const int y = row == 0 ? 185 : 373;
    for (int i = 1; i <= 7; ++i) {
      const int x = 70 * i, n = row == 0 ? h.zindy[i] : h.player[i];
      if (n == 0) continue;
      if (row == 0) {
        if (!first) first = i;
        last = i;
      }
      s.copy(row == 0 ? back : face, x, y);
      // One edge per card beneath the top one, 7 pixels higher each time and at most three: 3
      // cards show two edges, and 4 or more show three.
      for (int e = 1; e < n && e <= 3; ++e) s.copy(row == 0 ? backEdge : faceEdge, x, y - 7 * e);
      if (row == 1) s.centred(x, y + 25, QString::fromLatin1(h.texts[i]));
    }
  }
  // The paws come after the cards so that they lie over them. With slots 3 to 5 in use, the left
  // one starts at x = 184 and the mirrored one ends at x = 445.
  if (first) {
    const QImage paw = bitmap(8), mask = bitmap(9);
    s.sprite(mask, paw, 70 * first - 26, 209);
    s.sprite(mask, paw, 70 * last + 95, 209, true);
  }
}

bool write(const QImage& img, const QString& dir, const QString& name) {
  // Fast scaling turns each pixel into a plain 2x2 block, where smooth scaling would blur it.
  const bool ok = img.save(dir + "/" + name + ".png") &&
                  img.scaled(img.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      .save(dir + "/" + name + "-2x.png");
  if (!ok) std::fprintf(stderr, "make-bitmaps: cannot write preview %s\n", qPrintable(name));
  return ok;
}

// Every bitmap on a grey sheet, labelled with its number.
QImage contactSheet() {
  const int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24,
                     25, 30, 32, 48, 49, 50, 54, 55, 56};
  QImage sheet(1400, 1500, QImage::Format_RGB32);
  sheet.fill(QColor(90, 90, 110));
  QPainter p(&sheet);
  p.setPen(Qt::white);
  int x = 10, y = 10, rowH = 0;
  for (int id : ids) {
    const QImage img = bitmap(id);
    // Fills rows from the left and wraps when an image would cross the right margin. The next row
    // starts below the tallest image so far, with 24 pixels to hold its label and a gap.
    if (x + img.width() > sheet.width() - 10) {
      x = 10;
      y += rowH + 24;
      rowH = 0;
    }
    p.drawText(x, y + 12, QString::number(id));
    p.drawImage(x, y + 16, img);
    x += img.width() + 14;
    rowH = std::max(rowH, img.height());
  }
  for (int c = 1; c <= 3; ++c) {
    const QImage cur(QStringLiteral("%1/CURSOR_%2.png").arg(gDir).arg(c));
    p.drawText(x, y + 12, QStringLiteral("C%1").arg(c));
    p.drawImage(x, y + 16, cur);
    x += 46;
  }
  p.drawText(x, y + 12, QStringLiteral("icon"));
  p.drawImage(x, y + 16, QImage(gDir + "/ICON_1.png"));
  p.end();
  // Crops the sheet to the height in use; 1500 is just room to work in.
  return sheet.copy(0, 0, sheet.width(), y + rowH + 30);
}

}  // namespace

bool writePreviews(const QString& bitmaps, const QString& outDir) {
  gDir = bitmaps;
  QDir().mkpath(outDir);

  Screen full;
  const Hands busy{{0, 1, 2, 3, 4, 1, 2, 3},
                   {0, 1, 2, 3, 4, 2, 1, 1},
                   {"", "3 + 4", "0 + 6", "5 + 5", "6 + 7", "2 + 1", "4 + 4", "1 + 12"}};
  drawTable(full, busy, 0, true, 3, 2);

  Screen talking;
  const Hands few{{0, 0, 0, 1, 2, 1, 0, 0}, {0, 1, 1, 0, 0, 0, 0, 0}, {"", "2 + 2", "6 + 1"}};
  drawTable(talking, few, 1, false, 7, 6);
  talking.copy(bitmap(16), 296, 76);
  talking.copy(bitmap(22), 273, 34);
  talking.copy(bitmap(24), 329, 35);
  // A card in flight, between the pond and Zindy's hand.
  talking.sprite(bitmap(17), bitmap(13), 188, 212);
  talking.copy(bitmap(10), 380, 228, QRect(0, 0, 70, 4));

  Screen puzzle;
  puzzle.copy(bitmap(25), 0, 0);
  puzzle.copy(bitmap(30), 41, 47);
  puzzle.frame(41, 47, 552, 320, false);

  // Picture 2 in eight shuffled pieces, one selected, the fish mid-word.
  Screen pieces;
  pieces.copy(bitmap(25), 0, 0);
  const QImage angler = bitmap(32);
  // order[k] is the piece lying at place k, both counted from 1 along rows of four; entry 0 is
  // unused.
  const int order[9] = {0, 5, 3, 8, 2, 7, 1, 4, 6};
  for (int k = 1; k <= 8; ++k) {
    const int piece = order[k];
    // Start of the n-th column or row. From the second on it is one pixel early, so columns begin
    // at 41, 178, 316 and 454, and the first two overlap by a pixel.
    const auto origin = [](int n, int size, int base) { return n == 1 ? base : base + (n - 1) * size - 1; };
    const int sc = (piece - 1) % 4 + 1, sr = (piece - 1) / 4 + 1, dc = (k - 1) % 4 + 1, dr = (k - 1) / 4 + 1;
    // Place 3 holds piece 8: the source corner is (413, 159) and the target corner (316, 47).
    pieces.copy(angler, origin(dc, 138, 41), origin(dr, 160, 47),
                QRect(origin(sc, 138, 0), origin(sr, 160, 0), 138, 160));
    pieces.frame(origin(dc, 138, 41), origin(dr, 160, 47), 138, 160, k == 3);
  }

  Screen sleeperTalks;
  sleeperTalks.copy(bitmap(25), 0, 0);
  sleeperTalks.copy(bitmap(30), 41, 47);
  // The second terms are offsets within the picture, whose corner is at (41, 47).
  sleeperTalks.copy(bitmap(50), 41 + 316, 47 + 97);
  sleeperTalks.frame(41, 47, 552, 320, true);

  Screen fishTalks;
  fishTalks.copy(bitmap(25), 0, 0);
  fishTalks.copy(angler, 41, 47);
  fishTalks.copy(bitmap(56), 41 + 129, 47 + 215);
  fishTalks.frame(41, 47, 552, 320, true);

  // The chain stops at the first failure, so the pictures after it are not written.
  return write(full.image(), outDir, "table") && write(talking.image(), outDir, "table-talking") &&
         write(puzzle.image(), outDir, "puzzle") && write(pieces.image(), outDir, "puzzle-pieces") &&
         write(sleeperTalks.image(), outDir, "puzzle-sleeper-talks") &&
         write(fishTalks.image(), outDir, "puzzle-fish-talks") &&
         write(contactSheet(), outDir, "all-bitmaps");
}

}  // namespace art
