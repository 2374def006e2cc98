// A main window dressed in synthetic art, for checks that must not depend on the real pictures.
//
// Every piece is painted so that a single screen pixel tells which piece it came from and which of
// the piece's pixels it is: piece pixel (i, j) is 0xIIJJPP with PP the piece's number (below 0x80).
// The table background encodes its own position with a blue channel of 0x80 and above, so a pixel
// of the background is told apart from every piece and from the background of any other place.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/quorble_window.h"
#include "platform/testing.h"
#include "platform/window_impl.h"

namespace zq_test {

enum Piece : std::uint32_t {
  kCardBack = 1,
  kCardFace,
  kBackEdge,
  kFaceEdge,
  kPond,
  kPondLast,
  kSign,
  kPile,
  kPaw,
  kFlyCard,
  kMouthClosed,
  kMouthHalf,
  kMouthOpen,
  kLeftEyeOpen,
  kLeftEyeClosed,
  kRightEyeOpen,
  kRightEyeClosed,
};

constexpr std::uint32_t PiecePixel(std::uint32_t piece, int i, int j) {
  return (std::uint32_t(i & 0xFF) << 16) | (std::uint32_t(j & 0xFF) << 8) | piece;
}
constexpr std::uint32_t PieceOf(std::uint32_t pixel) { return pixel & 0xFF; }

constexpr std::uint32_t TablePixel(int x, int y) {
  return (std::uint32_t(x & 0xFF) << 16) | (std::uint32_t(y & 0xFF) << 8) |
         (0x80u | std::uint32_t(x >> 8) << 2 | std::uint32_t(y >> 8));
}
constexpr bool IsTable(std::uint32_t pixel) { return (pixel & 0x80) != 0; }

constexpr TColor AsColor(std::uint32_t rgb) {
  return RGB(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

// A w x h bitmap whose pixel (i, j) is f(i, j), as 0xRRGGBB.
template <class F>
TBitmap Painted(int w, int h, F f) {
  TBitmap bitmap = TBitmap::Create(w, h);
  TScreenDC screen;
  TMemoryDC dc(screen);
  dc.SelectObject(bitmap);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) dc.FillRect(TRect{i, j, i + 1, j + 1}, AsColor(f(i, j)));
  }
  dc.RestoreBitmap();
  return bitmap;
}

inline TBitmap PieceBitmap(std::uint32_t piece, int w, int h) {
  return Painted(w, h, [piece](int i, int j) { return PiecePixel(piece, i, j); });
}

// The masked sprites: the shape's pixels are the piece, the rest black; the mask is black inside.
inline bool InPaw(int i, int j) { return i >= 3 && i < 23 && j >= 2 && j < 38; }
inline bool InFlyCard(int i, int j) {
  return std::abs(2 * i - 89) * 75 + std::abs(2 * j - 74) * 90 <= 90 * 75;
}

// "" when every pixel of `rect` (left/top inclusive, right/bottom exclusive) is `expected`,
// else the first difference and how many pixels differ.
inline std::string Mismatch(const TFrameWindow& w, TRect rect,
                            const std::function<std::uint32_t(int, int)>& expected) {
  int wrong = 0;
  char first[120] = "";
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const std::uint32_t got = w.SurfacePixel(x, y), want = expected(x, y);
      if (got == want) continue;
      if (wrong++ == 0) {
        std::snprintf(first, sizeof first, "at (%d, %d): 0x%06X, expected 0x%06X", x, y,
                      unsigned(got), unsigned(want));
      }
    }
  }
  return wrong == 0 ? std::string()
                    : std::string(first) + " (" + std::to_string(wrong) + " pixels)";
}

inline std::string ShowsTable(const TFrameWindow& w, TRect rect) {
  return Mismatch(w, rect, [](int x, int y) { return TablePixel(x, y); });
}

// A w x h piece drawn opaque at (x, y).
inline std::string ShowsPieceAt(const TFrameWindow& w, std::uint32_t piece, int x, int y, int wd,
                                int h) {
  return Mismatch(w, TRect{x, y, x + wd, y + h},
                  [=](int X, int Y) { return PiecePixel(piece, X - x, Y - y); });
}

// The piece that covers (x, y) of the screen and the screen position of its pixel (0, 0);
// piece 0 for the table or anything else.
struct Found {
  std::uint32_t piece = 0;
  int x = 0, y = 0;
  friend bool operator==(const Found&, const Found&) = default;
};
inline Found PieceAt(const TFrameWindow& w, int x, int y) {
  const std::uint32_t p = w.SurfacePixel(x, y);
  if (IsTable(p) || PieceOf(p) == 0) return {};
  return Found{PieceOf(p), x - int(p >> 16), y - int((p >> 8) & 0xFF)};
}

inline void PrintTo(const Found& f, std::ostream* os) {
  *os << "piece " << f.piece << " at (" << f.x << ", " << f.y << ")";
}

// The main window of a fresh run, before its first paint, with every piece of the table replaced
// by synthetic art and the clips read from the source tree.
class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::test::UseVirtualClock();
    platform::test::ClearSoundLog();
    platform::test::ClearModalLog();
    platform::test::SetDataDirs({ZQ_SOUNDS_DIR});
    // Every box and dialog is answered by `answer`, which a test may change.
    platform::test::SetModalScript(
        [this](const platform::test::ModalRecord& r) { return answer(r); });
    w = std::make_unique<TQuorbleWindow>(nullptr, "test");
    // The same deal on every run, one that completes no book.
    w->Seed(7);
    w->NewGame();
    DressInTestArt(*w);
  }

  void TearDown() override {
    w.reset();
    platform::test::ClearModalScript();
    platform::test::SetDataDirs({});
  }

  static void DressInTestArt(TQuorbleWindow& w) {
    w.bmpTable = Painted(640, 453, TablePixel);
    w.bmpCardBack = PieceBitmap(kCardBack, 70, 80);
    w.bmpCardFace = PieceBitmap(kCardFace, 70, 80);
    w.bmpBackEdge = PieceBitmap(kBackEdge, 70, 6);
    w.bmpFaceEdge = PieceBitmap(kFaceEdge, 70, 6);
    w.bmpPond = PieceBitmap(kPond, 90, 83);
    w.bmpPondLast = PieceBitmap(kPondLast, 90, 83);
    w.bmpGoFishSign = PieceBitmap(kSign, 60, 50);
    w.bmpBookPile = PieceBitmap(kPile, 70, 60);
    w.bmpPaw =
        Painted(26, 40, [](int i, int j) { return InPaw(i, j) ? PiecePixel(kPaw, i, j) : 0u; });
    w.bmpPawMask = Painted(26, 40, [](int i, int j) { return InPaw(i, j) ? 0u : 0xFFFFFFu; });
    w.bmpFlyCard = Painted(
        90, 75, [](int i, int j) { return InFlyCard(i, j) ? PiecePixel(kFlyCard, i, j) : 0u; });
    w.bmpFlyCardMask =
        Painted(90, 75, [](int i, int j) { return InFlyCard(i, j) ? 0u : 0xFFFFFFu; });
    w.bmpMouth[0] = PieceBitmap(kMouthClosed, 40, 28);
    w.bmpMouth[1] = PieceBitmap(kMouthHalf, 40, 28);
    w.bmpMouth[2] = PieceBitmap(kMouthOpen, 40, 28);
    w.bmpLeftEyeOpen = PieceBitmap(kLeftEyeOpen, 32, 22);
    w.bmpLeftEyeClosed = PieceBitmap(kLeftEyeClosed, 32, 22);
    w.bmpRightEyeOpen = PieceBitmap(kRightEyeOpen, 36, 22);
    w.bmpRightEyeClosed = PieceBitmap(kRightEyeClosed, 36, 22);
    // The save buffers start with something that is neither table nor piece, so a buffer that was
    // never filled shows.
    for (TBitmap& save : w.bmpSlotSave) save = TBitmap::Create(70, 101);
    w.bmpPawSaveLeft = TBitmap::Create(26, 40);
    w.bmpPawSaveRight = TBitmap::Create(26, 40);
    w.bmpFlySave = TBitmap::Create(90, 75);
    w.bmpEdgeSave = TBitmap::Create(70, 4);
  }

  // The first paint: captures, clips, the introduction and the setup dialog, then the table.
  void FirstPaint() {
    ASSERT_EQ(w->firstPaintPending, 1);
    w->PaintWindow();
    ASSERT_EQ(w->tableShown, 1);
  }

  // Empties both hands and the table's counters, for a test that sets up its own.
  void ClearTable() {
    for (int s = 0; s <= 7; ++s) w->zindyHand[s] = w->playerHand[s] = HandSlot{};
    w->zindySlotsUsed = w->playerSlotsUsed = 0;
    w->playerBooks = w->zindyBooks = w->playerPileShown = w->zindyPileShown = 0;
  }

  std::function<int(const platform::test::ModalRecord&)> answer =
      [](const platform::test::ModalRecord&) { return IDOK; };
  std::unique_ptr<TQuorbleWindow> w;
};

// Samples the screen at every wait of virtual time: each sample is one frame of an animation as
// the screen shows it while the frame lasts.
template <class Sample>
class FrameRecorder {
 public:
  explicit FrameRecorder(std::function<Sample()> sample) : sample_(std::move(sample)) {
    platform::test::SetIdleHook([this] {
      samples.push_back(sample_());
      ticks.push_back(platform::GetTickCount());
    });
  }
  ~FrameRecorder() { platform::test::SetIdleHook(nullptr); }
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;
  std::vector<Sample> samples;
  std::vector<std::uint32_t> ticks;  // when each frame began

 private:
  std::function<Sample()> sample_;
};

// On the real clock: samples the screen each time the window's picture reaches it, which drawing
// does at once, inside a busy handler too. Needs a created window.
template <class Sample>
class ScreenRecorder : public QObject {
 public:
  ScreenRecorder(TFrameWindow& w, std::function<Sample()> sample)
      : w_(w), sample_(std::move(sample)) {
    w_.Impl().widget->installEventFilter(this);
  }
  ~ScreenRecorder() override {
    if (w_.Impl().widget) w_.Impl().widget->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) samples.push_back(sample_());
    return false;
  }
  std::vector<Sample> samples;

 private:
  TFrameWindow& w_;
  std::function<Sample()> sample_;
};

}  // namespace zq_test
