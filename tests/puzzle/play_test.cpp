// Playing the puzzle through the window's clicks: where a click lands, highlighting, swapping,
// the hint and the picture arrows.
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "puzzle_fixture.h"

namespace zq_puzzle_test {
namespace {

using PuzzlePlay = PuzzleTest;

// The window numbers its slots from 1, so slot k's piece lands at index k - 1 of the result. It is
// a copy, which keeps the order from before a click for comparison after it.
std::vector<int> Arrangement(const TQuorbleWindow& w) {
  return std::vector<int>(w.arrangement + 1, w.arrangement + 1 + w.pieceCount);
}

// Paints a single pixel straight onto the window. Redrawing the board covers it, so finding it
// again proves that nothing was redrawn there.
void Mark(TQuorbleWindow& w, TPoint p) {
  TWindowDC dc(w);
  dc.FillRect({p.x, p.y, p.x + 1, p.y + 1}, RGB(1, 2, 3));
}
// RGB(1, 2, 3) as the surface reads it. The coded pictures carry their number from bit 4 of blue
// upwards, so blue is at least 0x10 there and no picture pixel can pass for the mark.
constexpr TColor kMark = 0x010203;

struct HitCase {
  int count, x, y;
  int slot;  // 0: the click selects nothing
};
// The board's corner is (41, 47) and the picture is 552 x 320, so a single piece reaches to x = 41
// + 552 = 593 and y = 47 + 320 = 367, both included. With four pieces a slot is 276 wide: x = 317
// is 41 + 276 and still belongs to slot 1, while 318 is slot 2's. With 32 pieces a slot is 69
// wide, which puts the same border at 110 and 111.
constexpr HitCase kHits[] = {
    {1, 593, 367, 1}, {1, 594, 367, 0},  {1, 593, 368, 0},   {1, 41, 47, 1},   {1, 40, 47, 0},
    {4, 317, 100, 1},  // the column both slots share goes to the lower-numbered one
    {4, 318, 100, 2}, {4, 100, 207, 1},  {4, 100, 208, 3},   {4, 593, 100, 0},  // the board's last
                                                                                // column and row
                                                                                // lie in no slot
    {4, 100, 367, 0}, {32, 593, 367, 0}, {32, 592, 366, 32}, {32, 110, 47, 1}, {32, 111, 47, 2},
};

TEST_F(PuzzlePlay, AClickSelectsTheFirstSlotThatHoldsItsPoint) {
  OpenPuzzle();
  for (const HitCase& c : kHits) {
    window->arrangedCount = 0;
    // The cases share one window, so the counts below also rely on this leaving nothing selected
    // from the case before.
    window->SetPieceCount(c.count);
    Click(c.x, c.y);
    SCOPED_TRACE(std::to_string(c.count) + " pieces, click at (" + std::to_string(c.x) + ", " +
                 std::to_string(c.y) + ")");
    EXPECT_EQ(SelectedCount(), c.slot ? 1 : 0);
    if (c.slot) {
      EXPECT_EQ(window->selected[c.slot], 1);
      EXPECT_EQ(At(OnFrame(c.slot)), kRed);
    }
    EXPECT_EQ(window->pieceCount, c.count);  // a click beside the board hits no button either
  }
}

TEST_F(PuzzlePlay, ClickingAHighlightedPieceAgainTakesTheHighlightAway) {
  OpenPuzzle();
  PressCount(8);
  // A highlight must change neither the order nor the clock. Virtual time moves only in waits, so
  // an equal tick at the end means neither click waited.
  const std::vector<int> before = Arrangement(*window);
  const std::uint32_t start = platform::GetTickCount();

  ClickSlot(3);
  EXPECT_EQ(At(OnFrame(3)), kRed);
  EXPECT_EQ(window->selected[3], 1);
  ClickSlot(3);
  EXPECT_EQ(At(OnFrame(3)), kBlue);
  EXPECT_EQ(SelectedCount(), 0);

  EXPECT_EQ(Arrangement(*window), before);
  EXPECT_EQ(platform::GetTickCount(), start);
  // The log was last cleared in SetUp, so opening the puzzle and choosing eight pieces have to be
  // silent too.
  EXPECT_TRUE(platform::test::SoundLog().empty());
}

TEST_F(PuzzlePlay, ASwapRedrawsBothSlotsWithTwoClicksTwoHundredMillisecondsApart) {
  const std::pair<int, int> orders[] = {{2, 5}, {5, 2}, {1, 8}, {8, 1}, {4, 6}};
  OpenPuzzle();
  PressCount(8);
  for (auto [first, second] : orders) {
    SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
    // Read afresh for each pair, because the swaps add up on the same board.
    std::vector<int> expected = Arrangement(*window);
    // Slots count from 1 and the vector from 0: for slots 2 and 5 the entries 1 and 4 change
    // places.
    std::swap(expected[first - 1], expected[second - 1]);
    const auto live = platform::test::Live();
    platform::test::ClearSoundLog();

    ClickSlot(first);
    // Taken between the two clicks, so the sounds are timed from the second: 100 ms and 300 ms
    // after it, which is 200 ms apart.
    const std::uint32_t clicked = platform::GetTickCount();
    ClickSlot(second);

    EXPECT_EQ(Arrangement(*window), expected);
    EXPECT_EQ(SelectedCount(), 0);
    const auto& sounds = platform::test::SoundLog();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].clip, "click.wav");
    EXPECT_EQ(sounds[0].tick, clicked + 100);
    EXPECT_EQ(sounds[1].clip, "click.wav");
    EXPECT_EQ(sounds[1].tick, clicked + 300);
    for (int k : {first, second}) {
      const TPoint p = Inside(k);
      // The coded picture gives away a piece drawn from the wrong place, so this checks what is on
      // screen and not just the window's own list.
      EXPECT_EQ(At(p), PictureAt(1, expected[k - 1], k, p)) << "slot " << k;
      EXPECT_EQ(At(OnFrame(k)), kBlue) << "slot " << k;
    }
    EXPECT_EQ(platform::test::Live(), live) << "the swap's off-screen images outlive it";
  }
}

// A redraw of the board shows every frame blue, yet the piece highlighted before it stays chosen.
struct Redraw {
  const char* name;
  // Receives the fixture itself, so a case can click, release or reach the window.
  std::function<void(PuzzleTest&)> run;
};
// GoogleTest finds this by argument lookup and prints the name in place of the object's raw bytes.
void PrintTo(const Redraw& redraw, std::ostream* os) { *os << redraw.name; }

class PuzzleRedraw : public PuzzleTest, public testing::WithParamInterface<Redraw> {};

TEST_P(PuzzleRedraw, ShowsEveryFrameBlueAndKeepsTheHighlightedPieceChosen) {
  OpenPuzzle();
  PressCount(4);
  ClickSlot(1);
  // The order as it should be once slots 1 and 2 have been swapped, worked out before the redraw
  // so that a redraw that moved pieces would show as well.
  std::vector<int> expected = Arrangement(*window);
  std::swap(expected[0], expected[1]);

  GetParam().run(*this);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(At(OnFrame(k)), kBlue) << "slot " << k;
  EXPECT_EQ(window->selected[1], 1);

  platform::test::ClearSoundLog();
  // One click is enough to tell: if slot 1 is still chosen this completes the swap, and if the
  // choice was lost it would merely highlight slot 2 and leave the order as it was.
  ClickSlot(2);
  EXPECT_EQ(Arrangement(*window), expected);
  EXPECT_EQ(ClipsPlayed(), (std::vector<std::string>{"click.wav", "click.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Redraws, PuzzleRedraw,
                         testing::Values(Redraw{"Hint",
                                                [](PuzzleTest& t) {
                                                  t.Click(PuzzleTest::kHint.x, PuzzleTest::kHint.y);
                                                  // The hint covers the pieces while it is held, so
                                                  // the frames can be checked only after the release.
                                                  t.Release(5, 5);
                                                }},
                                         Redraw{"Arrow",
                                                [](PuzzleTest& t) {
                                                  t.Click(PuzzleTest::kNext.x, PuzzleTest::kNext.y);
                                                }},
                                         Redraw{"Repaint",
                                                [](PuzzleTest& t) {
                                                  t.window->Invalidate();
                                                  // Invalidate only asks for a repaint; it is carried
                                                  // out when the messages are processed.
                                                  platform::test::ProcessMessages();
                                                }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PuzzlePlay, TheHintShowsTheWholePictureUntilTheButtonIsReleasedAnywhere) {
  // A point off the board, the hint button itself, a point on the board, and the last pixel of the
  // 632 x 453 puzzle screen.
  const TPoint releases[] = {{5, 5}, {300, 430}, {200, 200}, {631, 452}};
  OpenPuzzle();
  PressCount(16);
  for (TPoint release : releases) {
    Click(kHint.x, kHint.y);
    EXPECT_EQ(window->hintShown, 1);
    for (int k : {1, 7, 16}) {
      // Sampled where a frame would lie, so a picture pixel here shows that the frames are gone as
      // well. Subtracting the board's corner turns the window's point into the picture's.
      const TPoint p = OnFrame(k);
      EXPECT_EQ(At(p), window->bmpPicture[1].Pixel(p.x - 41, p.y - 47)) << "slot " << k;
    }
    Release(release.x, release.y);
    EXPECT_EQ(window->hintShown, 0);
    for (int k : {1, 7, 16}) {
      const TPoint p = Inside(k);
      EXPECT_EQ(At(p), PictureAt(1, window->arrangement[k], k, p)) << "slot " << k;
      EXPECT_EQ(At(OnFrame(k)), kBlue) << "slot " << k;
    }
  }
  // A release with no hint up leaves the board alone.
  Mark(*window, Inside(1));
  Release(5, 5);
  EXPECT_EQ(At(Inside(1)), kMark);
}

// A child who cannot hear reads in the strip what to do next, at every step of a puzzle, and
// what the picture says when it is whole.
TEST_F(PuzzlePlay, TheStripSaysWhatToDoNowAndWhatIsSaidWhenThePuzzleIsSolved) {
  constexpr const char* kChoose = "Choose how many pieces: 4, 8, 16 or 32.";
  constexpr const char* kSwap = "Click two pieces to swap them. Hold the hint to see the picture.";
  constexpr const char* kSecond = "Now click the piece to swap it with.";
  constexpr const char* kHintHeld = "This is the whole picture. Let go to see your pieces again.";
  // The steps run in order on one window, each from the state the last one left. Slot 2 is chosen
  // before the hint, so letting go brings back the request for a second piece, and the click on
  // slot 3 then makes the swap.
  struct Step {
    const char* what;
    std::function<void(PuzzlePlay&)> act;
    const char* caption;
  } steps[] = {
      {"the puzzle opens whole",
       [](PuzzlePlay& t) { t.window->Dispatch(TMessage{WM_MOUSEMOVE, 0, {300, 200}}); }, kChoose},
      {"a click on the one piece, which has nothing to swap with",
       [](PuzzlePlay& t) { t.ClickSlot(1); }, kChoose},
      {"the same again", [](PuzzlePlay& t) { t.ClickSlot(1); }, kChoose},
      {"four pieces", [](PuzzlePlay& t) { t.PressCount(4); }, kSwap},
      {"one chosen", [](PuzzlePlay& t) { t.ClickSlot(2); }, kSecond},
      {"the hint held", [](PuzzlePlay& t) { t.Click(kHint.x, kHint.y); }, kHintHeld},
      {"the hint let go", [](PuzzlePlay& t) { t.Release(5, 5); }, kSecond},
      {"a swap", [](PuzzlePlay& t) { t.ClickSlot(3); }, kSwap},
      {"the other picture", [](PuzzlePlay& t) { t.Click(kNext.x, kNext.y); }, kSwap},
  };
  OpenPuzzle();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*this);
    EXPECT_EQ(window->CaptionText(), step.caption);
  }

  // The last swap: the board flashes with the strip's word, then the picture speaks.
  Arrange({2, 1, 3, 4});
  std::vector<std::string> shown;
  // The solving click returns only when the puzzle is over, so the captions in between can be seen
  // only from its waits. Each is kept once for as long as it stays the same.
  platform::test::SetIdleHook([&] {
    const std::string& now = window->CaptionText();
    if (shown.empty() || shown.back() != now) shown.push_back(now);
  });
  ClickSlot(1);
  ClickSlot(2);
  // The hook refers to a local variable, so it has to go before the test returns.
  platform::test::SetIdleHook(nullptr);
  // The first click waits for nothing, so the list starts in the second click's first wait, while
  // the strip still asks for the second piece.
  EXPECT_EQ(shown, (std::vector<std::string>{kSecond, "You did it! The picture is whole again.",
                                             "Let's go back and play with Zindy!"}));
  EXPECT_EQ(window->puzzleMode, 0);
}

TEST_F(PuzzlePlay, TheArrowsStopAtTheFirstAndLastPictureAndTheFirstPressOfAPuzzleRedraws) {
  struct Step {
    TPoint button;
    int picture;
    bool redraws;
  };
  const Step steps[] = {
      {kPrevious, 1, true},  // the first press of a puzzle, although the picture stays
      {kPrevious, 1, false}, {kNext, 2, true}, {kNext, 2, false},
      {kPrevious, 1, true},  {kNext, 2, true},
  };
  // Boxes now get a yes in place of the fixture's default no, so that the back button can end each
  // puzzle.
  answer = IDYES;
  // The first round ends on picture 2 with its first press used up. The second round shows that a
  // new puzzle resets both.
  for (int puzzle = 1; puzzle <= 2; ++puzzle) {
    OpenPuzzle();
    PressCount(4);
    EXPECT_EQ(window->picture, 1) << "puzzle " << puzzle << " opens on the first picture";
    EXPECT_EQ(At(Inside(1)), PictureAt(1, window->arrangement[1], 1, Inside(1)));
    int n = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE("puzzle " + std::to_string(puzzle) + ", step " + std::to_string(++n));
      // Marked anew before every press, since a redraw wipes the mark out. Afterwards the pixel
      // shows either the picture's colour or the untouched mark.
      Mark(*window, Inside(1));
      Click(step.button.x, step.button.y);
      EXPECT_EQ(window->picture, step.picture);
      EXPECT_EQ(At(Inside(1)), step.redraws
                                   ? PictureAt(step.picture, window->arrangement[1], 1, Inside(1))
                                   : kMark);
    }
    Click(kBack.x, kBack.y);
    ASSERT_EQ(window->puzzleMode, 0);
  }
}

}  // namespace
}  // namespace zq_puzzle_test
