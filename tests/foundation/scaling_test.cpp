// The picture at any scale: the window's size on screens of every size, mouse positions back to
// game pixels at whole factors, at fractions and in full screen, crisp drawing, the focus mark
// and the caption strip over the picture and never in the surface, whole pixels only, and the
// pointer held on the picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform/window_impl.h"

namespace {

using platform::GamePoint;
using platform::Layout;
using platform::LayoutIn;
using platform::WindowSize;

class Recorder : public TFrameWindow {
 public:
  Recorder() : TFrameWindow(nullptr, "scaling") {}
  bool Find(const TMessage& m) override {
    if (m.message == WM_LBUTTONDOWN) points.push_back(m.point);
    if (m.message == WM_CHAR) chars.push_back(m.param);
    if (m.message == WM_KEYDOWN) keys.push_back(m.param);
    return true;
  }
  std::vector<TPoint> points;
  std::vector<std::uint32_t> chars;
  std::vector<std::uint32_t> keys;
};

// A shown window whose client area is `size`.
struct Shown {
  explicit Shown(QSize size) {
    EXPECT_TRUE(window.Create());
    widget = window.Impl().widget;
    widget->resize(size);
  }
  ~Shown() { window.Destroy(); }
  void Press(QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
  }
  Recorder window;
  QWidget* widget = nullptr;
};

TEST(Scaling, FractionalPositionsFallToTheGamePixelUnderThem) {
  Shown shown(WindowSize(1, true));
  // At a scale of 2 the device pixels of game pixel (139, 400) arrive as 139.0 and 139.5.
  for (QPointF at : {QPointF(139.0, 400.0), QPointF(139.5, 400.5), QPointF(139.99, 400.99)}) {
    shown.Press(at);
  }
  ASSERT_EQ(shown.window.points.size(), 3u);
  for (const TPoint& p : shown.window.points) EXPECT_EQ(p, (TPoint{139, 400}));
}

TEST(Scaling, TheWindowStartsAtTheLargestSizeWhoseFramedWindowFits) {
  const QMargins frame = platform::kFrameGuess;
  struct Case {
    QSize workArea;
    bool strip;
    int factor;    // whole pixels only
    double scale;  // filling the work area's height or width
  } cases[] = {
      {{1024, 768}, true, 1, 734.0 / 477},   {{1366, 768}, true, 1, 734.0 / 477},
      {{1280, 1024}, true, 2, 1272.0 / 632}, {{1920, 1080}, true, 2, 1046.0 / 477},
      {{1920, 1080}, false, 2, 1046.0 / 453}, {{2560, 1440}, true, 2, 1406.0 / 477},
      {{2560, 1440}, false, 3, 1406.0 / 453}, {{3840, 2160}, true, 4, 2126.0 / 477},
      {{640, 480}, true, 1, 1.0},  // smaller than the picture: still 1
      {{1264 + 8, 954 + 34}, true, 2, 2.0}, {{1264 + 7, 954 + 34}, true, 1, 1263.0 / 632},
      {{1264 + 8 + 2, 954 + 34 + 2}, true, 2, 2.0},  // two pixels spare: whole and crisp
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.workArea.width() << "x" << c.workArea.height()
                                    << (c.strip ? " with captions" : ""));
    EXPECT_EQ(platform::FittingFactor(c.workArea, frame, c.strip), c.factor);
    const double scale = platform::FittingScale(c.workArea, frame, c.strip, false);
    EXPECT_NEAR(scale, c.scale, 1e-9);
    // The window at that scale, framed, fits, and leaves no more than a pixel of the limiting side.
    const QSize framed = WindowSize(scale, c.strip).grownBy(frame);
    if (c.scale > 1) {
      EXPECT_LE(framed.width(), c.workArea.width());
      EXPECT_LE(framed.height(), c.workArea.height());
      EXPECT_TRUE(framed.width() >= c.workArea.width() - 3 ||
                  framed.height() >= c.workArea.height() - 3);
    }
  }
  EXPECT_EQ(WindowSize(2, false), QSize(1264, 906));
  EXPECT_EQ(WindowSize(2, true), QSize(1264, 906 + 2 * platform::kStripHeight));
  // On the commonest laptop screen the picture is far larger than its classic size.
  EXPECT_GE(WindowSize(platform::FittingScale({1366, 768}, frame, true, false), true).width(), 880);
}

// The scale the window and its picture come up at, which the program also gives the toolkit for
// every dialog: from the command line, else the settings, else the largest that fits.
TEST(Scaling, TheStartingScaleFollowsTheCommandLineThenTheSettings) {
  struct Case {
    const char* what;
    platform::DisplayOptions options;
    std::vector<std::pair<std::string, int>> settings;
    double window, picture;
  } cases[] = {
      {"nothing chosen", {}, {}, 1046.0 / 477, 1046.0 / 477},
      {"a factor chosen in the menu", {}, {{"scale", 1}}, 1, 1},
      {"--scale 2 over the menu's 1", {2, std::nullopt}, {{"scale", 1}}, 2, 2},
      {"--scale 3, which does not fit", {3, std::nullopt}, {}, 2, 2},
      {"whole pixels only", {}, {{"wholePixels", 1}}, 2, 2},
      {"full screen", {}, {{"fullScreen", 1}}, 1046.0 / 477, 1080.0 / 477},
      {"--windowed over full screen", {0, false}, {{"fullScreen", 1}}, 1046.0 / 477, 1046.0 / 477},
      {"full screen, whole pixels", {0, true}, {{"wholePixels", 1}}, 2, 2},
  };
  const std::string file = testing::TempDir() + "/starting-scale.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::test::SettleSettings();  // the last case's settings are written before the file goes
    std::remove(file.c_str());
    platform::test::UseSettingsFile(file);
    for (const auto& [key, value] : c.settings) platform::WriteSetting(key, value);
    platform::SetDisplayOptions(c.options);
    EXPECT_NEAR(platform::StartingWindowScale(1920, 1080), c.window, 1e-9);
    EXPECT_NEAR(platform::StartingPictureScale(1920, 1080, 1920, 1080), c.picture, 1e-9);
  }
  platform::SetDisplayOptions({});
  platform::test::UseSettingsFile("");
  std::remove(file.c_str());
}

// The rows and columns of the hit maps' edges: the first and last pixel of every place and the
// pixel beyond, on the card table and on the puzzle screen.
const std::vector<int> kEdgeColumns = {0,   9,   59,  60,  69,  70,  139, 140, 209, 210, 243,
                                       265, 279, 280, 349, 350, 359, 360, 390, 391, 409, 419,
                                       420, 489, 490, 496, 552, 553, 559, 560, 561, 574, 579,
                                       593, 594, 622, 623, 631, 40,  41,  96,  97,  98,  154,
                                       155, 156, 212, 213, 214, 270, 271, 272, 328, 329, 344,
                                       407, 408, 471, 472};
const std::vector<int> kEdgeRows = {0,   30,  31,  46,  47,  140, 141, 266, 267, 351, 352,
                                    367, 368, 372, 373, 400, 401, 404, 405, 407, 408, 412,
                                    413, 441, 442, 452};

struct Place {
  const char* what;
  QSize widget;
  bool strip;
  double scale;
};
const Place kPlaces[] = {
    {"factor 1", WindowSize(1, true), true, 1},
    {"factor 2", WindowSize(2, true), true, 2},
    {"factor 3", WindowSize(3, true), true, 3},
    {"factor 4", WindowSize(4, true), true, 4},
    {"factor 2 without captions", WindowSize(2, false), false, 2},
    {"1.4", WindowSize(1.4, true), true, 885.0 / 632},
    {"1.5", WindowSize(1.5, true), true, 1.5},
    {"2.26", WindowSize(2.26, true), true, 1428.0 / 632},
    {"full screen 1920 x 1080", QSize(1920, 1080), true, 1080.0 / 477},
    {"full screen 1366 x 768", QSize(1366, 768), true, 768.0 / 477},
    {"maximized 1916 x 1020", QSize(1916, 1020), true, 1020.0 / 477},
    {"1.5 without captions", QSize(948, 680), false, 1.5},
};

// The device pixels along one side of the picture, each with the game pixel it maps to.
std::vector<int> Mapped(const Layout& layout, bool across) {
  std::vector<int> game;
  const int n = across ? layout.picture.width() : layout.picture.height();
  for (int i = 0; i < n; ++i) {
    const QPoint at = layout.picture.topLeft() +
                      (across ? QPoint(i, layout.picture.height() / 2) : QPoint(10, i));
    const TPoint p = GamePoint(layout, at);
    game.push_back(across ? p.x : p.y);
  }
  return game;
}

TEST(Scaling, EveryGamePixelGetsItsShareOfTheWindowAndNothingOffThePictureMapsToOne) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const Layout layout = LayoutIn(place.widget, place.strip);
    ASSERT_NEAR(layout.scale, place.scale, 1e-9);
    const QPoint o = layout.picture.topLeft();
    // Centred: as much black on either side, to the pixel; the strip right under the picture.
    EXPECT_LE(std::abs(o.x() - (place.widget.width() - layout.picture.right() - 1)), 1);
    if (place.strip) {
      EXPECT_EQ(layout.strip.top(), layout.picture.bottom() + 1);
    }
    // Along each side, in order, every game pixel has a run of device pixels as long as its
    // neighbours' to within one: no pixel doubles unevenly, none is skipped.
    for (const bool across : {true, false}) {
      const std::vector<int> game = Mapped(layout, across);
      const double perPixel = double(game.size()) / (across ? kSurfaceWidth : kSurfaceHeight);
      std::vector<int> run(std::size_t(across ? kSurfaceWidth : kSurfaceHeight), 0);
      for (std::size_t i = 0; i < game.size(); ++i) {
        ASSERT_GE(game[i], 0);
        if (i > 0) {
          ASSERT_LE(game[i - 1], game[i]);
        }
        ++run[std::size_t(game[i])];
      }
      for (int length : run) {
        EXPECT_GE(length, int(std::floor(perPixel)));
        EXPECT_LE(length, int(std::ceil(perPixel)));
      }
    }
    // Off the picture nothing reaches the hit map: not the row below it (the player's row runs
    // to y = 453), not the black around it, however little off.
    const QRect& p = layout.picture;
    for (QPoint off : {QPoint(o.x() + 100, p.bottom() + 1), QPoint(o.x() - 1, o.y() + 10),
                       QPoint(p.right() + 1, o.y()), QPoint(o.x() + 10, o.y() - 1),
                       QPoint(p.right() + 1, p.bottom() + 1)}) {
      EXPECT_EQ(GamePoint(layout, off), (TPoint{-1, -1})) << off.x() << "," << off.y();
    }
  }
}

// The device pixels on either side of the boundary between game pixels `game - 1` and `game`: the
// first device pixel whose centre lies in `game`, and the one before it.
std::pair<int, int> AroundBoundary(int game, int gamePixels, int devicePixels) {
  const std::int64_t twice = 2 * std::int64_t(game) * devicePixels - gamePixels;
  const int first = int((twice + 2 * gamePixels - 1) / (2 * gamePixels));
  return {first - 1, first};
}

TEST(Scaling, ClicksOnBothSidesOfTheHitMapsEdgesReachTheGameOnTheirPixel) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    Shown shown(place.widget);
    if (!place.strip) {
      shown.window.SetCaptionsShown(false);
      shown.widget->resize(place.widget);
    }
    ASSERT_NEAR(shown.window.PictureScale(), place.scale, 1e-9);
    const QRect& picture = shown.window.Impl().layout.picture;
    std::vector<TPoint> expected;
    // Each edge pixel from its left and right, and from above and below: the device pixel just
    // inside it and the one just outside it, on the neighbour's side.
    for (int y : kEdgeRows) {
      for (int x : kEdgeColumns) {
        const auto [beforeX, startX] = AroundBoundary(x, kSurfaceWidth, picture.width());
        const auto [lastX, afterX] = AroundBoundary(x + 1, kSurfaceWidth, picture.width());
        const auto [beforeY, startY] = AroundBoundary(y, kSurfaceHeight, picture.height());
        const auto [lastY, afterY] = AroundBoundary(y + 1, kSurfaceHeight, picture.height());
        const struct {
          int dx, dy;
          TPoint game;
        } probes[] = {{startX, startY, {x, y}},       {lastX, lastY, {x, y}},
                      {beforeX, startY, {x - 1, y}},  {afterX, lastY, {x + 1, y}},
                      {startX, beforeY, {x, y - 1}},  {lastX, afterY, {x, y + 1}}};
        for (const auto& probe : probes) {
          const TPoint& g = probe.game;
          const bool on = g.x >= 0 && g.y >= 0 && g.x < kSurfaceWidth && g.y < kSurfaceHeight;
          shown.Press(QPointF(picture.left() + probe.dx, picture.top() + probe.dy));
          expected.push_back(on ? g : TPoint{-1, -1});
        }
      }
    }
    EXPECT_EQ(shown.window.points, expected);
  }
}

// The colours of a row of the window's device pixels.
std::vector<QRgb> Row(const QImage& image, int y, int from, int to) {
  std::vector<QRgb> row;
  for (int x = from; x <= to; ++x) row.push_back(image.pixel(x, y) & 0xFFFFFF);
  return row;
}

TEST(Scaling, ThePictureIsDrawnInWholeBlocksWithTheMarkAndCaptionsOverItOnly) {
  Shown shown(WindowSize(3, true));
  {
    TWindowDC dc(shown.window);
    dc.FillRect(TRect{0, 0, kSurfaceWidth, kSurfaceHeight}, RGB(0, 128, 0));
    dc.FillRect(TRect{100, 200, 101, 201}, RGB(255, 0, 0));  // one red game pixel
  }
  shown.window.SetFocusMark(TRect{70, 373, 140, 453});
  shown.window.SetCaptionText("Your turn");
  const QImage image = shown.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), WindowSize(3, true));
  // The red pixel is a 3 x 3 block, its neighbours are green: nearest-neighbour, no smoothing.
  for (int dy = -1; dy <= 3; ++dy) {
    for (int dx = -1; dx <= 3; ++dx) {
      const bool inside = dx >= 0 && dx < 3 && dy >= 0 && dy < 3;
      EXPECT_EQ(image.pixel(300 + dx, 600 + dy) & 0xFFFFFF, inside ? 0xFF0000u : 0x008000u)
          << dx << "," << dy;
    }
  }
  // The mark: yellow within the marked slot, edged with black; the surface under it untouched.
  EXPECT_EQ(image.pixel(70 * 3 + 7, 400 * 3) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(image.pixel(70 * 3 + 1, 400 * 3) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(image.pixel(70 * 3 + 16, 400 * 3) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(image.pixel(70 * 3 + 22, 400 * 3) & 0xFFFFFF, 0x008000u);
  EXPECT_EQ(image.pixel(69 * 3 + 2, 400 * 3) & 0xFFFFFF, 0x008000u);
  EXPECT_EQ(shown.window.SurfacePixel(70, 400), 0x008000u);
  EXPECT_EQ(shown.window.SurfacePixel(71, 400), 0x008000u);
  // The caption strip: dark, with white text in it; with captions off the window loses it.
  const int stripTop = kSurfaceHeight * 3;
  int white = 0;
  for (int y = stripTop; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) white += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(white, 200);
  EXPECT_EQ(image.pixel(5, stripTop + 5) & 0xFFFFFF, 0x101828u);
  shown.window.SetCaptionsShown(false);
  EXPECT_EQ(shown.widget->size(), WindowSize(3, false));
  EXPECT_TRUE(shown.window.Impl().layout.strip.isEmpty());
}

TEST(Scaling, AtAFractionEdgesStaySharpAndWhatIsRepaintedMatchesTheWholePicture) {
  // 2.26: each game pixel two or three device pixels wide, a straddling one between.
  Shown shown(WindowSize(2.26, true));
  const Layout& layout = shown.window.Impl().layout;
  ASSERT_EQ(layout.whole, 0);
  const auto paint = [&](const TRect& red) {
    TWindowDC dc(shown.window);
    dc.FillRect(TRect{0, 0, kSurfaceWidth, kSurfaceHeight}, RGB(0, 128, 0));
    dc.FillRect(red, RGB(255, 0, 0));
  };
  paint(TRect{100, 200, 103, 203});
  const QImage whole = shown.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Across the red square's row: green, at most one mixed pixel, red, at most one mixed, green.
  const QRect red = platform::DeviceRect(layout, QRect(100, 200, 3, 3));
  const std::vector<QRgb> row = Row(whole, red.center().y(), red.left() - 3, red.right() + 3);
  int mixed = 0, pureRed = 0;
  for (QRgb c : row) {
    if (c == 0xFF0000u) {
      ++pureRed;
    } else if (c != 0x008000u) {
      ++mixed;
      // A mix of the two, nothing else: red up, green down together.
      EXPECT_EQ(qBlue(c), 0) << std::hex << c;
      EXPECT_GT(qRed(c), 0);
      EXPECT_LT(qGreen(c), 128);
    }
  }
  EXPECT_LE(mixed, 2);
  EXPECT_GE(pureRed, 5);  // 3 game pixels at 2.26: 6.78 device pixels, 5 or more wholly red
  // The flat table far from the square is its own colour exactly.
  EXPECT_EQ(whole.pixel(layout.picture.left() + 10, layout.picture.top() + 10) & 0xFFFFFF, 0x008000u);
  // Moving the square repaints only what changed; the result is what a repaint of everything
  // would show, without a seam where the repainted pieces meet the rest.
  paint(TRect{101, 201, 104, 204});
  const QImage part = shown.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shown.widget->repaint();
  const QImage all = shown.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(part == all);
  EXPECT_FALSE(part == whole);
  // The keyboard's mark follows the picture: yellow just inside the marked slot's left edge,
  // the table just outside it.
  shown.window.SetFocusMark(TRect{70, 373, 140, 453});
  const QImage marked = shown.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect slot = platform::DeviceRect(layout, QRect(70, 373, 70, 80));
  const int y = slot.center().y();
  EXPECT_EQ(marked.pixel(slot.left() + int(3.5 * layout.scale), y) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(marked.pixel(slot.left() - 2, y) & 0xFFFFFF, 0x008000u);
}

TEST(Scaling, WholePixelsOnlyShowsTheLargestWholeFactorCentredOnBlack) {
  Shown shown(QSize(1387, 1046));
  EXPECT_NEAR(shown.window.PictureScale(), 1046.0 / 477, 1e-9);
  EXPECT_GE(shown.window.Impl().layout.picture.width(), 1386);
  shown.window.Impl().SetWholePixelsOnly(true);
  EXPECT_EQ(shown.window.PictureScale(), 2);
  EXPECT_EQ(shown.window.Impl().layout.whole, 2);
  // A window at the picture's size takes the whole factor's size.
  EXPECT_EQ(shown.widget->size(), WindowSize(2, true));
  shown.widget->resize(1387, 1046);
  EXPECT_EQ(shown.window.Impl().layout.picture, QRect(61, 46, 1264, 906));
  shown.window.Impl().SetWholePixelsOnly(false);
  EXPECT_NEAR(shown.window.PictureScale(), 1046.0 / 477, 1e-9);
}

// Across the left side of a marked place, game pixel by game pixel at factor 2: the chosen edging
// (white, then black, inside the place's own frame), and the focus mark (black, yellow, black)
// drawn over it; on every colour of the pictures some of each stands out.
TEST(Scaling, TheMarkAndTheChosenEdgingShowOnEveryColourAndTheMarkLiesOverTheEdging) {
  constexpr TRect kPlace{100, 100, 200, 180};
  struct Case {
    const char* what;
    bool chosen, marked;
    std::vector<std::uint32_t> across;  // game pixels 0..8 inside the place; 0: the surface's
  } cases[] = {
      {"the mark alone", false, true, {0, 0, 0xFFFF00, 0xFFFF00, 0xFFFF00, 0, 0, 1, 1}},
      {"a chosen place", true, false, {1, 1, 0xFFFFFF, 0xFFFFFF, 0, 1, 1, 1, 1}},
      {"both, the mark inside the edging", true, true, {1, 1, 0xFFFFFF, 0xFFFFFF, 0, 0, 0,
                                                        0xFFFF00, 0xFFFF00}},
  };
  const std::uint32_t colours[] = {0xFFFF00, 0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF, 0x008000};
  auto contrast = [](std::uint32_t a, std::uint32_t b) {
    auto luma = [](std::uint32_t c) {
      return (299 * int(c >> 16 & 0xFF) + 587 * int(c >> 8 & 0xFF) + 114 * int(c & 0xFF)) / 1000;
    };
    return std::abs(luma(a) - luma(b));
  };
  for (const Case& c : cases) {
    for (const std::uint32_t colour : colours) {
      SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(colour));
      Shown shown(WindowSize(2, true));
      {
        TWindowDC dc(shown.window);
        dc.FillRect(TRect{0, 0, kSurfaceWidth, kSurfaceHeight},
                    RGB(colour >> 16, colour >> 8 & 0xFF, colour & 0xFF));
      }
      // The mark stands 5 pixels inside a chosen place, as on a puzzle piece.
      if (c.chosen) shown.window.SetChosenMark(kPlace, true);
      if (c.marked) {
        const int in = c.chosen ? 5 : 0;
        shown.window.SetFocusMark(
            TRect{kPlace.left + in, kPlace.top + in, kPlace.right - in, kPlace.bottom - in});
      }
      const QImage image = shown.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
      int best = 0;
      for (int i = 0; i < int(c.across.size()); ++i) {
        const std::uint32_t expected = c.across[i] == 1 ? colour : c.across[i];
        const std::uint32_t seen = image.pixel((kPlace.left + i) * 2 + 1, 140 * 2) & 0xFFFFFF;
        EXPECT_EQ(seen, expected) << "game pixel " << i;
        best = std::max(best, contrast(seen, colour));
      }
      EXPECT_GE(best, 120) << "nothing of it stands out (in luminance, 0 to 255)";
      EXPECT_EQ(shown.window.SurfacePixel(kPlace.left + 3, 140), colour) << "drawn into the surface";
    }
  }
}

// What the toolkit is asked to repaint.
class Repaints : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion region;
};

// A mark that comes, moves or goes repaints the places it leaves and takes, and not the whole
// picture: at a fraction on a large screen that is the costly part of a frame.
TEST(Scaling, AMarkRepaintsThePlacesItLeavesAndTakesOnly) {
  static constexpr TRect kA{100, 100, 200, 180}, kB{300, 200, 360, 260};
  struct Case {
    const char* what;
    void (*before)(Recorder&);
    void (*change)(Recorder&);
    std::vector<TRect> places;
  } cases[] = {
      {"the focus mark moved", [](Recorder& w) { w.SetFocusMark(kA); },
       [](Recorder& w) { w.SetFocusMark(kB); }, {kA, kB}},
      {"the focus mark taken away", [](Recorder& w) { w.SetFocusMark(kA); },
       [](Recorder& w) { w.SetFocusMark(TRect{}); }, {kA}},
      {"a place chosen", [](Recorder&) {}, [](Recorder& w) { w.SetChosenMark(kB, true); }, {kB}},
      {"a place no longer chosen", [](Recorder& w) { w.SetChosenMark(kB, true); },
       [](Recorder& w) { w.SetChosenMark(kB, false); }, {kB}},
      {"every chosen mark cleared",
       [](Recorder& w) {
         w.SetChosenMark(kA, true);
         w.SetChosenMark(kB, true);
       },
       [](Recorder& w) { w.ClearChosenMarks(); }, {kA, kB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shown shown(WindowSize(2.26, true));
    const Layout& layout = shown.window.Impl().layout;
    ASSERT_EQ(layout.whole, 0);
    c.before(shown.window);
    platform::test::ProcessMessages();
    Repaints repaints;
    shown.widget->installEventFilter(&repaints);
    c.change(shown.window);
    platform::test::ProcessMessages();
    shown.widget->removeEventFilter(&repaints);
    QRegion places;
    for (const TRect& r : c.places) {
      places += platform::DeviceRect(layout, QRect(r.left, r.top, r.Width(), r.Height()));
    }
    EXPECT_TRUE((places - repaints.region).isEmpty()) << "a place of the mark was not repainted";
    long area = 0;
    for (const QRect& r : repaints.region) area += long(r.width()) * r.height();
    EXPECT_LT(area, long(layout.picture.width()) * layout.picture.height() / 4);
  }
}

TEST(Scaling, FullScreenHoldsThePointerOnThePictureAndF11SwitchesBackExactly) {
  Shown shown(WindowSize(1, true));
  shown.widget->move(40, 30);
  const QRect before = shown.widget->geometry();
  const QSize screen = shown.widget->screen()->geometry().size();
  platform::ClipCursor(TRect{5, 5, screen.width() - 5, screen.height() - 5});
  EXPECT_EQ(platform::PointerConfinement(), platform::CursorClip());
  QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
  QCoreApplication::sendEvent(shown.widget, &f11);
  ASSERT_TRUE(shown.window.IsFullScreen());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.widget->size(), screen);
  const Layout& layout = shown.window.Impl().layout;
  // Filled across or down.
  EXPECT_TRUE(layout.picture.height() + layout.strip.height() == screen.height() ||
              layout.picture.width() == screen.width())
      << layout.picture.width() << "x" << layout.picture.height() << "+" << layout.strip.height();
  const QPoint at = shown.widget->mapToGlobal(layout.picture.topLeft());
  const TRect picture{at.x(), at.y(), at.x() + layout.picture.width(),
                      at.y() + layout.picture.height()};
  // Held where both the picture and the clip the game asked for allow.
  EXPECT_EQ(platform::PointerConfinement(),
            (TRect{std::max(5, picture.left), std::max(5, picture.top),
                   std::min(screen.width() - 5, picture.right),
                   std::min(screen.height() - 5, picture.bottom)}));
  EXPECT_GT(std::max(picture.left, picture.top), 5);  // narrower than the clip on one side
  // F11 is the window's key: the game never sees it.
  EXPECT_TRUE(shown.window.keys.empty());
  QCoreApplication::sendEvent(shown.widget, &f11);
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown.window.IsFullScreen());
  EXPECT_EQ(shown.widget->geometry(), before);
  EXPECT_EQ(shown.window.PictureScale(), 1);
  EXPECT_EQ(platform::PointerConfinement(), platform::CursorClip());
  platform::ClipCursor(std::nullopt);
  EXPECT_EQ(platform::PointerConfinement(), std::nullopt);
}

// A screen in logical pixels of a picture scaled as one with the toolkit is a small one; the box
// still breaks its lines only where the classic box, at 500 pixels, does.
TEST(Scaling, AMessageBoxBreaksItsLinesWhereTheClassicBoxDoes) {
  Shown shown(WindowSize(1, true));
  const int screenWidth = shown.widget->screen()->availableGeometry().width();
  if (screenWidth / 2 >= platform::kClassicWrapWidth) GTEST_SKIP() << "the screen is too wide";
  platform::test::SetModalScript(nullptr);
  const QFontMetrics metrics(QApplication::font());
  // Words up to a line wider than half the screen and narrower than the classic wrap width.
  std::string line;
  while (metrics.horizontalAdvance(QString::fromStdString(line)) < screenWidth / 2 + 40) {
    line += "seven ";
  }
  ASSERT_LT(metrics.horizontalAdvance(QString::fromStdString(line)), platform::kClassicWrapWidth);
  struct Case {
    std::string text;
    bool wrapped;
  } cases[] = {{line + "\nand a short one", false}, {line + line + line, true}};
  for (const Case& c : cases) {
    bool wrapped = !c.wrapped;
    int labelWidth = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      wrapped = label->wordWrap();
      labelWidth = label->width();
      box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(shown.window.MessageBox(c.text, "Lines", MB_OK), IDOK);
    EXPECT_EQ(wrapped, c.wrapped) << c.text;
    if (!c.wrapped) {
      EXPECT_GE(labelWidth, metrics.horizontalAdvance(QString::fromStdString(line)));
    }
  }
}

// Only keys that type a character give one, from the real key path.
TEST(Keys, OnlyKeysThatTypeACharacterCountAsTyped) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::vector<std::uint32_t> chars;
  } cases[] = {
      {"a letter", Qt::Key_A, Qt::NoModifier, "a", {'a'}},
      {"a capital", Qt::Key_A, Qt::ShiftModifier, "A", {'A'}},
      {"a Latin-1 letter", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xE9)), {0xE9}},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", {}},
      {"Delete on the keypad", Qt::Key_Delete, Qt::KeypadModifier, "\x7f", {}},
      {"Alt and a letter", Qt::Key_A, Qt::AltModifier, "a", {}},
      {"the logo key and a letter", Qt::Key_A, Qt::MetaModifier, "a", {}},
      {"a character beyond Latin-1", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)), {}},
      {"an arrow", Qt::Key_Left, Qt::NoModifier, "", {}},
  };
  Shown shown(WindowSize(1, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.window.chars.clear();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, c.text);
    QCoreApplication::sendEvent(shown.widget, &press);
    QCoreApplication::sendEvent(shown.widget, &release);
    EXPECT_EQ(shown.window.chars, c.chars);
  }
}

}  // namespace
