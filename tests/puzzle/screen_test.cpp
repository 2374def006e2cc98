// What a child watching the screen sees during a swap and a completion, frame by frame: the
// surface is sampled whenever a wait lets (virtual) time pass, which is when a frame stands on
// the screen, and once more when the click has been handled.
#include <functional>
#include <string>

#include "puzzle_fixture.h"

namespace zq_puzzle_test {
namespace {

// Samples some pixels of the surface at every wait, keeping each new picture once.
class ScreenWatch {
 public:
  using Sample = std::vector<TColor>;
  explicit ScreenWatch(std::function<Sample()> sample) : sample_(std::move(sample)) {
    platform::test::SetIdleHook([this] { Take(); });
  }
  ~ScreenWatch() { platform::test::SetIdleHook(nullptr); }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;
  void Take() {
    Sample s = sample_();
    if (seen_.empty() || seen_.back() != s) seen_.push_back(std::move(s));
  }
  const std::vector<Sample>& Seen() const { return seen_; }

 private:
  std::function<Sample()> sample_;
  std::vector<Sample> seen_;
};

class PuzzleOnScreen : public PuzzleTest {
 public:
  void SetUp() override {
    PuzzleTest::SetUp();
    window->Create();
    platform::test::ProcessMessages();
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
    watch.Take();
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
  watch.Take();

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
  // Four red and blue flashes, each colour standing for one wait, then red once more.
  EXPECT_EQ(track(0), (std::vector<TColor>{kRed, kBlue, kRed, kBlue, kRed, kBlue, kRed, kBlue, kRed}));
  // The mouth runs A B C B A C B C A B, 200 ms a frame, for the 2000 ms of "backgame.wav" (its
  // resting frame is drawn with no wait after it: the table follows at once).
  EXPECT_EQ(track(2), (std::vector<TColor>{pictureAtMouth, mouthA, mouthB, mouthC, mouthB, mouthA,
                                           mouthC, mouthB, mouthC, mouthA, mouthB}));
  // The flashes are over before the mouth moves: the frame is red from the first mouth frame on.
  for (const auto& s : shown) {
    if (s[2] != pictureAtMouth) {
      EXPECT_EQ(s[0], kRed);
    }
  }
  EXPECT_EQ(ClipsPlayed()[2], "backgame.wav");
}

// Given time enough, the picture's mouth runs its whole sequence, Zindy's: four passes of
// A B C B A C B C, then B A C B C, 37 frames of 200 ms, and comes to rest on A.
TEST_F(PuzzleOnScreen, ThePicturesMouthRunsThirtySevenFramesInZindysOrder) {
  for (int picture : {1, 2}) {
    SCOPED_TRACE("picture " + std::to_string(picture));
    const TBox mouth = window->pictureMouthRect[picture];
    for (int f = 1; f <= 3; ++f) {
      window->bmpPictureMouth[picture][f] = Solid(mouth.w, mouth.h, RGB(0x0A + f - 1, 0, 0x80));
    }
    constexpr TColor A = 0x0A0080, B = 0x0B0080, C = 0x0C0080;
    window->picture = picture;
    const TPoint inside{mouth.x + mouth.w / 2, mouth.y + mouth.h / 2};
    std::vector<TColor> frames;
    platform::test::SetIdleHook([&] { frames.push_back(At(inside)); });
    const std::uint32_t start = platform::GetTickCount();
    window->speechStartTick = start;
    window->speechEndTick = start + 20000;
    window->AnimatePictureMouth();
    platform::test::SetIdleHook(nullptr);

    std::vector<TColor> expected;
    for (int pass = 0; pass < 4; ++pass) expected.insert(expected.end(), {A, B, C, B, A, C, B, C});
    expected.insert(expected.end(), {B, A, C, B, C});
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(platform::GetTickCount() - start, 37u * 200);
    EXPECT_EQ(At(inside), A);
  }
}

}  // namespace
}  // namespace zq_puzzle_test
