// Every device pixel on either side of every edge of the places that react to a click reaches
// the game as the game pixel it shows: at the whole factors 1 to 4 exactly floor(d / N), at the
// fractions of the common screens the game pixel under the pixel's centre, the picture's last row
// and column included; and no device pixel off the picture reaches the game at all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/hit_map.h"
#include "platform/geometry.h"
#include "platform/window.h"

namespace {

using platform::GamePoint;
using platform::Layout;

struct Screen {
  std::string what;
  Layout layout;
};

std::vector<Screen> Screens() {
  std::vector<Screen> screens;
  for (int n = 1; n <= 4; ++n) {
    for (const bool strip : {true, false}) {
      screens.push_back({"factor " + std::to_string(n) + (strip ? "" : " without captions"),
                         platform::LayoutIn(platform::WindowSize(n, strip), strip)});
    }
  }
  for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080), QSize(3840, 2160)}) {
    const std::string size = std::to_string(screen.width()) + " x " + std::to_string(screen.height());
    const double windowed = platform::FittingScale(screen, platform::kFrameGuess, true, false);
    screens.push_back({"window on " + size,
                       platform::LayoutIn(platform::WindowSize(windowed, true), true)});
    screens.push_back({"full screen on " + size, platform::LayoutIn(screen, true)});
    screens.push_back({"whole pixels, full screen on " + size, platform::LayoutIn(screen, true, true)});
  }
  return screens;
}

// The game pixel a device pixel shows, from the picture's size alone, in floating point: the
// block it lies in at a whole factor, the one its centre lies over at a fraction.
int Shown(int device, int origin, int devicePixels, int gamePixels, int whole) {
  if (whole) return int(std::floor(double(device - origin) / whole));
  return int(std::floor((device - origin + 0.5) * gamePixels / devicePixels));
}

// Every x and y at which a place of either screen begins or ends, and the picture's own edges.
std::vector<int> Edges(bool across) {
  std::vector<hit_map::Place> places = {hit_map::kZindy, hit_map::kHelpButton, hit_map::kPond,
                                        hit_map::kStopButton, hit_map::kPlayerRow};
  for (int k = 1; k <= 7; ++k) places.push_back(hit_map::PlayerSlot(k));
  for (const auto& p : hit_map::kPuzzleButtons) places.push_back(p.place);
  places.push_back({41, 593, 47, 367});  // the puzzle's board
  std::vector<int> edges = {0, across ? kSurfaceWidth - 1 : kSurfaceHeight - 1};
  for (const auto& p : places) {
    if (across) {
      edges.insert(edges.end(), {p.left, p.right});
    } else {
      edges.insert(edges.end(), {p.top, p.bottom});
    }
  }
  return edges;
}

TEST(Geometry, EveryDevicePixelAroundEveryEdgeReachesTheGamePixelItShows) {
  for (const Screen& screen : Screens()) {
    SCOPED_TRACE(screen.what);
    const Layout& l = screen.layout;
    const QRect& p = l.picture;
    // Along each side, every device pixel of the first and last game pixel of every edge, and
    // the pixel on either side of them.
    for (const bool across : {true, false}) {
      const int game = across ? kSurfaceWidth : kSurfaceHeight;
      const int origin = across ? p.left() : p.top();
      const int size = across ? p.width() : p.height();
      for (const int edge : Edges(across)) {
        const int first = origin + int(std::floor(double(edge) * size / game));
        const int last = origin + int(std::ceil(double(edge + 1) * size / game));
        for (int d = first - 2; d <= last + 1; ++d) {
          const QPoint device = across ? QPoint(d, p.top() + p.height() / 2)
                                       : QPoint(p.left() + p.width() / 2, d);
          const int expected = Shown(d, origin, size, game, l.whole);
          const TPoint got = GamePoint(l, device);
          if (expected < 0 || expected >= game) {
            EXPECT_EQ(got, (TPoint{-1, -1})) << "device " << d << (across ? " across" : " down");
          } else {
            EXPECT_EQ(across ? got.x : got.y, expected) << "device " << d << (across ? " across" : " down");
          }
        }
      }
    }
    // The picture's corners belong to it; the pixels just past them do not.
    EXPECT_EQ(GamePoint(l, p.topLeft()), (TPoint{0, 0}));
    EXPECT_EQ(GamePoint(l, p.bottomRight()), (TPoint{kSurfaceWidth - 1, kSurfaceHeight - 1}));
    for (const QPoint off : {p.topLeft() - QPoint(1, 0), p.topLeft() - QPoint(0, 1),
                             p.bottomRight() + QPoint(1, 0), p.bottomRight() + QPoint(0, 1)}) {
      EXPECT_EQ(GamePoint(l, off), (TPoint{-1, -1})) << off.x() << ", " << off.y();
    }
  }
}

// At a whole factor a device pixel is one of its game pixel's N x N block, which the drawing
// fills: the click and the picture agree on every pixel of the slots' shared edge.
TEST(Geometry, AtAWholeFactorTheSlotsMeetWhereTheirBlocksMeet) {
  for (int n = 2; n <= 4; ++n) {
    const Layout l = platform::LayoutIn(platform::WindowSize(n, true), true);
    const QRect drawn = platform::DeviceRect(l, QRect(140, 373, 70, 81));  // slot 2
    EXPECT_EQ(GamePoint(l, QPoint(drawn.left() - 1, drawn.top())).x, 139) << n;
    EXPECT_EQ(GamePoint(l, drawn.topLeft()).x, 140) << n;
    EXPECT_EQ(GamePoint(l, drawn.bottomRight()), (TPoint{209, 452})) << n;
  }
}

// A window's size is asked for in logical pixels: at the ratios of the common screens every size
// asked for comes out as near to the device size wanted as the toolkit's rounding allows, on the
// side asked for, and a device size the toolkit can make comes out exactly.
TEST(Geometry, AWindowSizeIsTheNearestTheToolkitCanMake) {
  for (const qreal ratio : {1.0, 1.5, 1.610063, 2.192871, 2.213836, 3.0, 4.528302}) {
    for (int d = 477; d <= 2160; d += 7) {
      for (const bool atLeast : {true, false}) {
        const int l = platform::LogicalSizeReaching(QSize(d, d), ratio, atLeast).width();
        const int made = qRound(l * ratio), next = qRound((l + (atLeast ? -1 : 1)) * ratio);
        const std::string what = std::to_string(ratio) + " x, " + std::to_string(d) +
                                 (atLeast ? " at least" : " at most");
        if (atLeast) {
          EXPECT_GE(made, d) << what;
          EXPECT_LT(next, d) << what;  // one logical pixel less would not do
        } else {
          EXPECT_LE(made, d) << what;
          EXPECT_GT(next, d) << what;  // one more would be too large
        }
      }
      const int exact = qRound(int(d / ratio) * ratio);
      EXPECT_EQ(qRound(platform::LogicalSizeReaching(QSize(exact, 1), ratio, true).width() * ratio),
                exact) << ratio;
    }
  }
}

}  // namespace
