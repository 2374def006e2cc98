// The pictures the art is made into, against the places where the game draws over them or copies
// them; and the pixels compiled into the program, against those files.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/resource_pixels.h"

namespace {

constexpr std::array<QRgb, 16> kVga = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
constexpr QRgb kBlack = 0xff000000, kWhite = 0xffffffff, kNavy = 0xff000080;

bool inPalette(QRgb c) { return std::find(kVga.begin(), kVga.end(), c | 0xff000000) != kVga.end(); }

QString bitmapPath(int n) { return QStringLiteral(":/res/BITMAP_%1.bmp").arg(n); }

// As the platform loads a bitmap: converted to the display's format.
QImage bitmap(int n) { return QImage(bitmapPath(n)).convertToFormat(QImage::Format_RGB32); }

QString where(int x, int y) { return QStringLiteral("(%1, %2)").arg(x).arg(y); }

// Every pixel of `rect` in `img` has one colour; returns it, or fails the test at the first other one.
QRgb plainColour(const QImage& img, const QRect& rect, const char* what) {
  const QRgb c = img.pixel(rect.topLeft());
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (img.pixel(x, y) != c) {
        ADD_FAILURE() << what << ": not plain at " << qPrintable(where(x, y));
        return c;
      }
  return c;
}

double luma(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }

struct Size {
  int n, width, height;
};
constexpr Size kSizes[] = {
    {1, 640, 453}, {2, 70, 80},   {3, 70, 80},   {4, 90, 83},   {5, 70, 60},   {6, 90, 83},
    {7, 70, 6},    {8, 26, 40},   {9, 26, 40},   {10, 70, 6},   {11, 70, 101}, {12, 26, 40},
    {13, 90, 75},  {14, 40, 28},  {15, 40, 28},  {16, 40, 28},  {17, 90, 75},  {18, 90, 75},
    {19, 70, 4},   {20, 60, 50},  {21, 32, 22},  {22, 32, 22},  {23, 36, 22},  {24, 36, 22},
    {25, 632, 453}, {30, 552, 320}, {32, 552, 320}, {48, 70, 81}, {49, 70, 81}, {50, 70, 81},
    {54, 39, 36},  {55, 39, 36},  {56, 39, 36}};

TEST(Bitmaps, EveryOneHasItsSize) {
  for (const Size& s : kSizes) {
    const QImage img = bitmap(s.n);
    ASSERT_FALSE(img.isNull()) << "BITMAP_" << s.n << " is missing";
    EXPECT_EQ(img.size(), QSize(s.width, s.height)) << "BITMAP_" << s.n;
  }
}

TEST(Bitmaps, AreFourBitFilesInTheVgaColours) {
  for (const Size& s : kSizes) {
    QFile f(bitmapPath(s.n));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "BITMAP_" << s.n;
    const QByteArray bytes = f.readAll();
    ASSERT_GE(bytes.size(), 54);
    EXPECT_TRUE(bytes.startsWith("BM")) << "BITMAP_" << s.n;
    EXPECT_EQ(uchar(bytes[28]), 4) << "BITMAP_" << s.n << " is not 4 bits per pixel";

    const QImage img = bitmap(s.n);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (!inPalette(img.pixel(x, y))) {
          ADD_FAILURE() << "BITMAP_" << s.n << " has a colour outside the palette at " << qPrintable(where(x, y));
          y = img.height();
          break;
        }
  }
}

// A frame the game draws over a picture, at its place there.
struct Frame {
  int frame, picture, x, y;
};

// Drawn when nothing moves: the picture must look exactly as if no frame had been drawn.
TEST(Frames, RestingFramesAreThePictureItself) {
  const Frame resting[] = {
      {14, 1, 296, 76},   // Zindy's mouth closed
      {21, 1, 273, 34},   // left eye open
      {23, 1, 329, 35},   // right eye open
      {48, 30, 316, 97},  // the sleeper's mouth
      {54, 32, 129, 215}, // the fish's mouth
  };
  for (const Frame& f : resting) {
    const QImage frame = bitmap(f.frame), picture = bitmap(f.picture);
    EXPECT_EQ(frame, picture.copy(QRect(QPoint(f.x, f.y), frame.size())))
        << "BITMAP_" << f.frame << " differs from BITMAP_" << f.picture << " at " << qPrintable(where(f.x, f.y));
  }
}

// Frames that show a change (an open mouth, closed eyes, the pond's cards, a book pile) must show
// something, and their outermost pixels must be those of the picture around them, or a seam shows.
TEST(Frames, ChangingFramesJoinThePictureWithoutASeam) {
  const Frame changing[] = {
      {15, 1, 296, 76},   {16, 1, 296, 76},   {22, 1, 273, 34},   {24, 1, 329, 35},
      {4, 1, 268, 268},   {6, 1, 268, 268},   {5, 1, 10, 290},    {5, 1, 550, 290},
      {49, 30, 316, 97},  {50, 30, 316, 97},  {55, 32, 129, 215}, {56, 32, 129, 215},
  };
  for (const Frame& f : changing) {
    const QImage frame = bitmap(f.frame);
    const QImage under = bitmap(f.picture).copy(QRect(QPoint(f.x, f.y), frame.size()));
    EXPECT_NE(frame, under) << "BITMAP_" << f.frame << " shows no change";
    const int w = frame.width(), h = frame.height();
    for (int i = 0; i < 2 * (w + h); ++i) {
      const int x = i < w ? i : i < 2 * w ? i - w : i < 2 * w + h ? 0 : w - 1;
      const int y = i < w ? 0 : i < 2 * w ? h - 1 : i < 2 * w + h ? i - 2 * w : i - 2 * w - h;
      if (frame.pixel(x, y) != under.pixel(x, y)) {
        ADD_FAILURE() << "BITMAP_" << f.frame << " at " << qPrintable(where(f.x, f.y)) << " has a seam at "
                      << qPrintable(where(x, y));
        break;
      }
    }
  }
}

// A sprite is drawn AND its mask, then OR itself. The mask is pure black and white; the sprite is
// black exactly where the mask is white, so it adds nothing outside its shape and has no holes.
TEST(Sprites, AreBlackExactlyWhereTheirMaskIsWhite) {
  const std::pair<int, int> sprites[] = {{8, 9}, {13, 17}};
  for (const auto& [spriteId, maskId] : sprites) {
    const QImage sprite = bitmap(spriteId), mask = bitmap(maskId);
    ASSERT_EQ(sprite.size(), mask.size());
    int inside = 0;
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x) {
        const QRgb m = mask.pixel(x, y);
        ASSERT_TRUE(m == kBlack || m == kWhite) << "BITMAP_" << maskId << " is grey at " << qPrintable(where(x, y));
        ASSERT_EQ(m == kWhite, sprite.pixel(x, y) == kBlack)
            << "BITMAP_" << spriteId << " against BITMAP_" << maskId << " at " << qPrintable(where(x, y));
        inside += m == kBlack;
      }
    EXPECT_GT(inside, mask.width() * mask.height() / 3) << "BITMAP_" << spriteId << " is mostly empty";
    EXPECT_LT(inside, mask.width() * mask.height()) << "BITMAP_" << spriteId << " has no outside";
  }
}

// Card slots are restored from captures of the background and cards are copied as rectangles, so the
// table under both rows (and at the outer paws' places) must be one plain colour, and the corners of
// every card-like bitmap must be that colour too.
TEST(Table, CardsLieOnPlainFelt) {
  const QImage table = bitmap(1);
  const QRgb felt = plainColour(table, QRect(QPoint(70, 164), QPoint(559, 264)), "Zindy's row");
  EXPECT_EQ(plainColour(table, QRect(QPoint(70, 352), QPoint(559, 452)), "the player's row"), felt);
  EXPECT_EQ(plainColour(table, QRect(QPoint(44, 209), QPoint(69, 248)), "the left paw's place"), felt);
  EXPECT_EQ(plainColour(table, QRect(QPoint(560, 209), QPoint(585, 248)), "the right paw's place"), felt);

  for (int n : {2, 3, 4, 5, 6, 7, 10}) {
    const QImage img = bitmap(n);
    const QPoint corners[] = {{0, 0}, {img.width() - 1, 0}, {0, img.height() - 1},
                              {img.width() - 1, img.height() - 1}};
    for (QPoint c : corners) {
      if ((n == 7 || n == 10) && c.y() > 0) continue;  // an edge's lower corners continue the card
      EXPECT_EQ(img.pixel(c), felt) << "BITMAP_" << n << " corner " << qPrintable(where(c.x(), c.y()));
    }
  }
}

// Navy text is written at these places; they must be plain and light enough to read it on.
TEST(Table, TextGoesOnPlainLightAreas) {
  const QImage table = bitmap(1), face = bitmap(3);
  struct Area {
    const QImage* img;
    QRect rect;
    const char* what;
  };
  const Area areas[] = {
      {&table, QRect(QPoint(107, 295), QPoint(240, 319)), "the player's name"},
      {&table, QRect(QPoint(462, 295), QPoint(530, 319)), "Zindy's name"},
      {&table, QRect(QPoint(39, 263), QPoint(52, 280)), "the player's book count"},
      {&table, QRect(QPoint(564, 263), QPoint(577, 280)), "Zindy's book count"},
      {&face, QRect(QPoint(8, 25), QPoint(64, 49)), "the fact on a card"},
  };
  for (const Area& a : areas) EXPECT_GT(luma(plainColour(*a.img, a.rect, a.what)) - luma(kNavy), 150) << a.what;
}

// Each count dial is restored from the background as one rectangle, so it must lie inside it.
TEST(Table, CountDialsLieInsideTheirRectangles) {
  const QImage table = bitmap(1);
  for (QRect dial : {QRect(31, 257, 28, 29), QRect(556, 257, 28, 29)}) {
    const QRgb around = table.pixel(dial.left() - 1, dial.top() - 1);
    const QRect ring = dial.adjusted(-1, -1, 1, 1);
    for (int x = ring.left(); x <= ring.right(); ++x)
      for (int y : {ring.top(), ring.bottom()}) EXPECT_EQ(table.pixel(x, y), around) << qPrintable(where(x, y));
    for (int y = ring.top(); y <= ring.bottom(); ++y)
      for (int x : {ring.left(), ring.right()}) EXPECT_EQ(table.pixel(x, y), around) << qPrintable(where(x, y));
    EXPECT_NE(table.pixel(dial.center()), around) << "no dial at " << qPrintable(where(dial.x(), dial.y()));
  }
}

// A button's black outline must lie on the rectangle that the game tests for clicks: along the middle
// lines, scanning inward from just outside each edge, the first black pixel is within two pixels of
// that edge.
void expectButtonFillsRect(const QImage& img, const QRect& hit, const char* what) {
  const QPoint c = hit.center();
  const auto firstBlack = [&](QPoint from, QPoint step) {
    QPoint p = from;
    while (p != c && img.pixel(p) != kBlack) p += step;
    return p;
  };
  EXPECT_LE(firstBlack({hit.left() - 1, c.y()}, {1, 0}).x() - hit.left(), 2) << what << ": left edge";
  EXPECT_LE(hit.right() - firstBlack({hit.right() + 1, c.y()}, {-1, 0}).x(), 2) << what << ": right edge";
  EXPECT_LE(firstBlack({c.x(), hit.top() - 1}, {0, 1}).y() - hit.top(), 2) << what << ": top edge";
  if (hit.bottom() + 1 < img.height())
    EXPECT_LE(hit.bottom() - firstBlack({c.x(), hit.bottom() + 1}, {0, -1}).y(), 2) << what << ": bottom edge";
  else
    EXPECT_LE(hit.bottom() - firstBlack({c.x(), hit.bottom()}, {0, -1}).y(), 2) << what << ": bottom edge";
}

TEST(Table, HelpAndStopButtonsCoverTheirClickAreas) {
  const QImage table = bitmap(1);
  expectButtonFillsRect(table, QRect(QPoint(9, 405), QPoint(59, 441)), "help");
  expectButtonFillsRect(table, QRect(QPoint(579, 401), QPoint(622, 441)), "stop");
}

TEST(PuzzleScreen, HasAWhiteBoardAndButtonsOnTheirClickAreas) {
  const QImage screen = bitmap(25);
  plainColour(screen, QRect(41, 47, 552, 320), "the board");
  EXPECT_EQ(screen.pixel(41, 47), kWhite);
  const std::pair<QRect, const char*> buttons[] = {
      {QRect(QPoint(40, 413), QPoint(96, 452)), "4 pieces"},
      {QRect(QPoint(98, 413), QPoint(154, 452)), "8 pieces"},
      {QRect(QPoint(156, 413), QPoint(212, 452)), "16 pieces"},
      {QRect(QPoint(214, 413), QPoint(270, 452)), "32 pieces"},
      {QRect(QPoint(272, 413), QPoint(328, 452)), "hint"},
      {QRect(QPoint(344, 413), QPoint(407, 452)), "previous picture"},
      {QRect(QPoint(409, 413), QPoint(471, 452)), "next picture"},
      {QRect(QPoint(496, 413), QPoint(552, 452)), "help"},
      {QRect(QPoint(574, 408), QPoint(622, 452)), "back"},
  };
  for (const auto& [rect, what] : buttons) expectButtonFillsRect(screen, rect, what);
}

// Cursors: 32x32 with a clean alpha; the hot spot is the top-left pixel, so the shape starts there.
TEST(Cursors, AreThirtyTwoSquareWithTheirTipTopLeft) {
  for (int n = 1; n <= 3; ++n) {
    const QImage img = QImage(QStringLiteral(":/res/CURSOR_%1.png").arg(n)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull()) << "CURSOR_" << n;
    EXPECT_EQ(img.size(), QSize(32, 32)) << "CURSOR_" << n;
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255) << "CURSOR_" << n << ": nothing at the hot spot";
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        ASSERT_TRUE(qAlpha(p) == 0 || (qAlpha(p) == 255 && inPalette(p)))
            << "CURSOR_" << n << " at " << qPrintable(where(x, y));
      }
  }
}

TEST(Icon, IsThirtyTwoSquareInSixteenColours) {
  const QImage img = QImage(QStringLiteral(":/res/ICON_1.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(32, 32));
  int opaque = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      ASSERT_TRUE(qAlpha(p) == 0 || (qAlpha(p) == 255 && inPalette(p))) << qPrintable(where(x, y));
      opaque += qAlpha(p) == 255;
    }
  EXPECT_GT(opaque, 32 * 32 / 2);
}

// The program draws from pixels converted when it was built, not from the files: every file must be
// there, pixel for pixel as decoding it gives it once expanded, and nothing else.
TEST(CompiledPixels, AreEveryFileDecoded) {
  QStringList compiled;
  for (const platform::ResourcePixels& r : platform::CompiledPixels()) {
    const QString name = QString::fromLatin1(r.name);
    compiled << name;
    const QString path = QStringLiteral(":/res/%1.%2").arg(name, r.alpha ? "png" : "bmp");
    const QImage file = QImage(path).convertToFormat(
        r.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    ASSERT_FALSE(file.isNull()) << qPrintable(path);
    ASSERT_EQ(QSize(r.width, r.height), file.size()) << r.name;
    const QImage expanded = platform::Expand(r);
    ASSERT_EQ(expanded.format(), file.format()) << r.name;
    ASSERT_EQ(platform::ResourceImage(r.name, ""), expanded) << r.name;
    for (int y = 0; y < file.height(); ++y) {
      ASSERT_EQ(std::memcmp(file.constScanLine(y), expanded.constScanLine(y), std::size_t(r.width) * 4), 0)
          << r.name << " differs in row " << y;
    }
  }
  QStringList files;
  for (const QFileInfo& info : QDir(QStringLiteral(":/res")).entryInfoList(QDir::Files)) {
    files << info.completeBaseName();
  }
  compiled.sort();
  files.sort();
  EXPECT_EQ(compiled, files);
}

}  // namespace
