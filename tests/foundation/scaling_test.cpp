// The picture at a whole factor: the window's size on screens of every size, mouse positions back
// to game pixels at factors 1 to 4 and in full screen, crisp drawing, the focus mark and the
// caption strip over the picture and never in the surface, and the pointer held on the picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <vector>

#include "platform/system.h"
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

TEST(Scaling, TheWindowStartsAtTheLargestFactorWhoseFramedWindowFits) {
  const QMargins frame = platform::kFrameGuess;
  struct Case {
    QSize workArea;
    bool strip;
    int factor;
  } cases[] = {
      {{1024, 768}, true, 1},  {{1280, 1024}, true, 2}, {{1920, 1080}, true, 2},
      {{1920, 1080}, false, 2}, {{2560, 1440}, true, 2}, {{2560, 1440}, false, 3},
      {{3840, 2160}, true, 4}, {{640, 480}, true, 1},   // smaller than the picture: still 1
      {{1264 + 8, 954 + 34}, true, 2}, {{1264 + 7, 954 + 34}, true, 1},  // to the pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.workArea.width() << "x" << c.workArea.height()
                                    << (c.strip ? " with captions" : ""));
    EXPECT_EQ(platform::FittingFactor(c.workArea, frame, c.strip), c.factor);
  }
  EXPECT_EQ(WindowSize(2, false), QSize(1264, 906));
  EXPECT_EQ(WindowSize(2, true), QSize(1264, 906 + 2 * platform::kStripHeight));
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
  int factor;
};
const Place kPlaces[] = {
    {"factor 1", WindowSize(1, true), 1},
    {"factor 2", WindowSize(2, true), 2},
    {"factor 3", WindowSize(3, true), 3},
    {"factor 4", WindowSize(4, true), 4},
    {"factor 2 without captions", WindowSize(2, false), 2},
    {"full screen 1920 x 1080", QSize(1920, 1080), 2},
    {"full screen 1366 x 768", QSize(1366, 768), 1},
    {"maximized 1916 x 1020", QSize(1916, 1020), 2},
};

TEST(Scaling, EveryWidgetPixelOfAGamePixelMapsBackToIt) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const bool strip = std::string(place.what).find("without") == std::string::npos;
    const Layout layout = LayoutIn(place.widget, strip);
    ASSERT_EQ(layout.factor, place.factor);
    const int f = layout.factor;
    const QPoint o = layout.picture.topLeft();
    // Centred: as much black on either side, to the pixel.
    EXPECT_LE(std::abs(o.x() - (place.widget.width() - layout.picture.right() - 1)), 1);
    int wrong = 0;
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        // The block's first and last widget pixels, and a fractional device position inside.
        for (QPointF at : {QPointF(o.x() + x * f, o.y() + y * f),
                           QPointF(o.x() + x * f + f - 1, o.y() + y * f + f - 1),
                           QPointF(o.x() + x * f + f - 0.5, o.y() + y * f + 0.5)}) {
          if (GamePoint(layout, at) != TPoint{x, y}) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    // Off the picture nothing reaches the hit map: not the row below it (the player's row runs
    // to y = 453), not the black around it.
    for (QPointF off : {QPointF(o.x() + 100, o.y() + kSurfaceHeight * f),
                        QPointF(o.x() - 0.5, o.y() + 10), QPointF(o.x() + kSurfaceWidth * f, o.y()),
                        QPointF(o.x() + 10, o.y() - 0.5)}) {
      EXPECT_EQ(GamePoint(layout, off), (TPoint{-1, -1})) << off.x() << "," << off.y();
    }
  }
}

TEST(Scaling, ClicksOnTheHitMapsEdgesReachTheGameOnTheirPixel) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    Shown shown(place.widget);
    if (std::string(place.what).find("without") != std::string::npos) {
      shown.window.SetCaptionsShown(false);
      shown.widget->resize(place.widget);
    }
    ASSERT_EQ(shown.window.PictureScale(), place.factor);
    const Layout& layout = shown.window.Impl().layout;
    const int f = place.factor;
    std::vector<TPoint> expected;
    for (int y : kEdgeRows) {
      for (int x : kEdgeColumns) {
        // The last widget pixel of the game pixel, where a one-off mapping would spill over.
        const QPointF first(layout.picture.left() + x * f, layout.picture.top() + y * f);
        shown.Press(first + QPointF(f - 1, f - 1));
        shown.Press(first);
        expected.push_back({x, y});
        expected.push_back({x, y});
      }
    }
    EXPECT_EQ(shown.window.points, expected);
  }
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
  EXPECT_EQ(image.pixel(70 * 3 + 16, 400 * 3) & 0xFFFFFF, 0x008000u);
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

TEST(Scaling, FullScreenHoldsThePointerOnThePictureAndF11SwitchesIt) {
  Shown shown(WindowSize(1, true));
  const QSize screen = shown.widget->screen()->geometry().size();
  platform::ClipCursor(TRect{5, 5, screen.width() - 5, screen.height() - 5});
  EXPECT_EQ(platform::PointerConfinement(), platform::CursorClip());
  QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
  QCoreApplication::sendEvent(shown.widget, &f11);
  ASSERT_TRUE(shown.window.IsFullScreen());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.widget->size(), screen);
  const Layout& layout = shown.window.Impl().layout;
  const QPoint at = shown.widget->mapToGlobal(layout.picture.topLeft());
  const TRect picture{at.x(), at.y(), at.x() + layout.picture.width(),
                      at.y() + layout.picture.height()};
  EXPECT_EQ(platform::PointerConfinement(), picture);
  EXPECT_GT(picture.left, 5);  // narrower than the clip the game asked for
  // F11 is the window's key: the game never sees it.
  EXPECT_TRUE(shown.window.keys.empty());
  QCoreApplication::sendEvent(shown.widget, &f11);
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown.window.IsFullScreen());
  EXPECT_EQ(shown.widget->size(), WindowSize(1, true));
  EXPECT_EQ(platform::PointerConfinement(), platform::CursorClip());
  platform::ClipCursor(std::nullopt);
  EXPECT_EQ(platform::PointerConfinement(), std::nullopt);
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
