// What a child watching the screen sees during a swap and a completion, frame by frame. The
// window is on the (offscreen) screen and the clock is real, because only then does every drawing
// reach the screen as it happens; the tests take a swap's 300 ms and a completion's 4 s.
#include <QApplication>
#include <QEvent>
#include <functional>
#include <iterator>
#include <string>

#include "puzzle_fixture.h"

namespace zq_puzzle_test {
namespace {

// Samples some pixels of the surface each time the window is repainted, keeping each new picture
// once.
class ScreenWatch : public QObject {
 public:
  using Sample = std::vector<TColor>;
  explicit ScreenWatch(std::function<Sample()> sample) : sample_(std::move(sample)) {
    qApp->installEventFilter(this);
  }
  ~ScreenWatch() override { qApp->removeEventFilter(this); }
  const std::vector<Sample>& Seen() const { return seen_; }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      Sample s = sample_();
      if (seen_.empty() || seen_.back() != s) seen_.push_back(std::move(s));
    }
    return false;
  }

 private:
  std::function<Sample()> sample_;
  std::vector<Sample> seen_;
};

class PuzzleOnScreen : public PuzzleTest {
 public:
  void SetUp() override {
    PuzzleTest::SetUp();
    platform::test::UseRealClock();
    window->Create();
    platform::test::ProcessMessages();  // shown and exposed: repaints now reach it
  }
};

TEST_F(PuzzleOnScreen, ASwapRedrawsTheHigherSlotFirstWhicheverWasClickedFirst) {
  OpenPuzzle();
  PressCount(4);
  for (int firstClicked : {1, 3}) {
    const int other = firstClicked == 1 ? 3 : 1;
    SCOPED_TRACE("slot " + std::to_string(firstClicked) + " clicked first");
    const TColor low = At(Inside(1)), high = At(Inside(3));
    ClickSlot(firstClicked);
    ScreenWatch watch([&] { return ScreenWatch::Sample{At(Inside(1)), At(Inside(3))}; });
    ClickSlot(other);
    // The second highlight, then slot 3 takes what slot 1 showed, then slot 1 slot 3's old piece.
    EXPECT_EQ(watch.Seen(),
              (std::vector<ScreenWatch::Sample>{{low, high}, {low, low}, {high, low}}));
  }
}

TEST_F(PuzzleOnScreen, ASolvedPuzzleFlashesItsFrameAndThePictureSpeaksBeforeTheTableReturns) {
  const TBox mouth = window->pictureMouthRect[1];
  for (int f = 1; f <= 3; ++f) {
    window->bmpPictureMouth[1][f] = Solid(mouth.w, mouth.h, RGB(0x0A + f - 1, 0, 0x80));
  }
  const TColor mouthA = 0x0A0080, mouthB = 0x0B0080, mouthC = 0x0C0080;
  OpenPuzzle();
  PressCount(4);
  Arrange({2, 1, 3, 4});
  const TPoint frame{300, 47}, seam{316, 100}, mouthPoint{mouth.x + 5, mouth.y + 5}, corner{20, 20};
  const TColor pictureAtFrame = window->bmpPicture[1].Pixel(frame.x - 41, frame.y - 47);
  const TColor pictureAtSeam = window->bmpPicture[1].Pixel(seam.x - 41, seam.y - 47);
  const TColor pictureAtMouth = window->bmpPicture[1].Pixel(mouthPoint.x - 41, mouthPoint.y - 47);
  const TColor table = window->bmpTable.Pixel(corner.x, corner.y);
  ASSERT_NE(At(seam), pictureAtSeam) << "the frames of slots 1 and 2 should cover this point";

  ClickSlot(1);
  ScreenWatch watch([&] {
    // From the moment the table is back, only that matters.
    if (At(corner) == table) return ScreenWatch::Sample{0, 0, 0, 1};
    return ScreenWatch::Sample{At(frame), At(seam) == pictureAtSeam, At(mouthPoint), 0};
  });
  ClickSlot(2);

  // Keep what the screen showed from the whole picture on.
  std::vector<ScreenWatch::Sample> shown;
  for (const auto& s : watch.Seen()) {
    if (!shown.empty() || (s[1] == 1 && s[3] == 0)) shown.push_back(s);
  }
  ASSERT_FALSE(shown.empty()) << "the picture was never shown without the pieces' frames";
  ScreenWatch::Sample last = shown.back();
  EXPECT_EQ(last, (ScreenWatch::Sample{0, 0, 0, 1})) << "the table did not come back";
  shown.pop_back();
  for (const auto& s : shown) EXPECT_EQ(s[1], 1u) << "a piece's frame came back on the picture";

  auto track = [&](std::size_t pixel) {
    std::vector<TColor> t;
    for (const auto& s : shown) {
      if (t.empty() || t.back() != s[pixel]) t.push_back(s[pixel]);
    }
    return t;
  };
  EXPECT_EQ(track(0), (std::vector<TColor>{pictureAtFrame, kRed, kBlue, kRed, kBlue, kRed, kBlue,
                                           kRed, kBlue, kRed}));
  // The mouth runs A B C B A C B C A B for 2000 ms, then rests on A. How many frames fit is for
  // the virtual clock to tell; a busy machine may lose the last ones to the real clock.
  const TColor cycle[] = {mouthA, mouthB, mouthC, mouthB, mouthA,
                          mouthC, mouthB, mouthC, mouthA, mouthB};
  const std::vector<TColor> mouthTrack = track(2);
  bool matched = false;
  for (std::size_t frames = 1; frames <= std::size(cycle) && !matched; ++frames) {
    std::vector<TColor> expected{pictureAtMouth};
    for (std::size_t f = 0; f < frames; ++f) expected.push_back(cycle[f]);
    if (expected.back() != mouthA) expected.push_back(mouthA);
    matched = mouthTrack == expected;
  }
  EXPECT_TRUE(matched) << testing::PrintToString(mouthTrack);
  EXPECT_GE(mouthTrack.size(), 5u) << "the mouth hardly moved";
  // The flashes are over before the mouth moves: the frame is red from the first mouth frame on.
  for (const auto& s : shown) {
    if (s[2] != pictureAtMouth) {
      EXPECT_EQ(s[0], kRed);
    }
  }
  EXPECT_EQ(ClipsPlayed()[2], "backgame.wav");
}

}  // namespace
}  // namespace zq_puzzle_test
