// Leaving the puzzle: solving it, its back button, the quit question while it is up, and its
// help message.
#include <algorithm>
#include <string>

#include "puzzle_fixture.h"

namespace zq_puzzle_test {
namespace {

using PuzzleLeave = PuzzleTest;

// Written as 0xRRGGBB, the form in which a screen pixel reads back: the frame painted with
// RGB(0x0A, 0, 0x80) is found as 0x0A0080.
constexpr TColor kMouthA = 0x0A0080, kMouthB = 0x0B0080, kMouthC = 0x0C0080;

// Gives both pictures three mouth frames of one flat colour each, cut to the size of that
// picture's mouth rectangle. The frames differ only in red, so a single pixel tells which one is
// on screen.
void GiveMouths(TQuorbleWindow& w) {
  for (int p = 1; p <= 2; ++p) {
    const TBox r = w.pictureMouthRect[p];
    w.bmpPictureMouth[p][1] = Solid(r.w, r.h, RGB(0x0A, 0, 0x80));
    w.bmpPictureMouth[p][2] = Solid(r.w, r.h, RGB(0x0B, 0, 0x80));
    w.bmpPictureMouth[p][3] = Solid(r.w, r.h, RGB(0x0C, 0, 0x80));
  }
}

// What a user sees of a new deal: the card game is on, its clips are in, the table is on screen.
void ExpectBackAtTheTable(PuzzleTest& t) {
  TQuorbleWindow& w = *t.window;
  EXPECT_EQ(w.puzzleMode, 0);
  EXPECT_EQ(w.gameInProgress, 1);
  EXPECT_EQ(w.cardsDrawn, 14);
  EXPECT_EQ(w.playerTurn, 1);
  EXPECT_EQ(t.ClipsLoaded(), kGameClips);
  // The total alone would not show a puzzle clip left in the place of a game clip, so entries of
  // both sets are looked at by name.
  for (int entry : {clipHaveFun, clipClick, clipBackGame}) EXPECT_FALSE(w.clipData[entry]) << entry;
  EXPECT_TRUE(w.clipData[clipIWon]);
  EXPECT_EQ(t.At({20, 20}), w.bmpTable.Pixel(20, 20));
  EXPECT_EQ(w.pendingBookCheck, 0) << "the hands were not drawn";
  EXPECT_TRUE(w.TimerRunning(1)) << "Zindy does not blink";
}

// Slots 1 and 2 hold each other's piece, so one swap solves the board. The ticks are compared
// exactly and add up from the end of the first click: the second click sounds at 300 ms,
// backgame.wav at 300 + 1600 = 1900, and the silence at 3900.
TEST_F(PuzzleLeave, TheLastSwapFlashesTheBoardLetsThePictureSpeakAndDealsANewGame) {
  OpenPuzzle();
  PressCount(4);
  Arrange({2, 1, 3, 4});
  const auto live = platform::test::Live();
  platform::test::ClearSoundLog();

  ClickSlot(1);
  // Read after the first click has been handled, so the 300 ms below do not include it.
  const std::uint32_t clicked = platform::GetTickCount();
  ClickSlot(2);

  const auto& sounds = platform::test::SoundLog();
  ASSERT_GE(sounds.size(), 4u);
  EXPECT_EQ(sounds[0].clip, "click.wav");
  EXPECT_EQ(sounds[1].clip, "click.wav");
  EXPECT_EQ(sounds[1].tick, clicked + 300);
  EXPECT_EQ(sounds[2].clip, "backgame.wav");
  EXPECT_EQ(sounds[2].tick, clicked + 300 + 8 * 200) << "four flashes of 400 ms";
  EXPECT_EQ(sounds[3].clip, "") << "the puzzle clips go while backgame.wav may still play";
  EXPECT_EQ(sounds[3].tick, sounds[2].tick + 2000) << "the picture speaks for 2000 ms";
  ExpectBackAtTheTable(*this);
  auto after = platform::test::Live();
  // The puzzle's clips have been exchanged for the game's, so their number rightly differs. Every
  // other count must be what it was before the swap.
  after.clips = live.clips;
  EXPECT_EQ(after, live) << "a drawing operation leaks";
}

TEST_F(PuzzleLeave, AFinishedGameOpensThePuzzleAndSolvingItByClicksDealsTheNextGame) {
  // A finished game: both hands empty, all 28 cards drawn and the seven books shared out 4 to 3.
  for (int s = 1; s <= 7; ++s) window->playerHand[s] = window->zindyHand[s] = HandSlot{};
  window->playerSlotsUsed = window->zindySlotsUsed = 0;
  window->cardsDrawn = 28;
  window->playerBooks = 4;
  window->zindyBooks = 3;
  window->CheckGameEnd();

  ASSERT_EQ(window->puzzleMode, 1);
  EXPECT_EQ(ClipsLoaded(), 3);
  EXPECT_EQ(window->pieceCount, 1);
  EXPECT_EQ(window->picture, 1);
  // Less the board's corner (41, 47), the outer two points are picture pixels (2, 2) and (549,
  // 317), the first and last inside the 2-pixel frame of a 552 by 320 piece.
  for (TPoint p : {TPoint{43, 49}, TPoint{300, 200}, TPoint{590, 364}}) {
    EXPECT_EQ(At(p), window->bmpPicture[1].Pixel(p.x - 41, p.y - 47)) << "the whole first picture";
  }

  PressCount(32);
  platform::test::ClearSoundLog();
  int swaps = 0;
  // Each swap brings piece k home to slot k. Pieces 3, 1, 2 become 1, 3, 2 and then 1, 2, 3, in
  // two swaps. The loop also watches puzzleMode because the solving swap leaves the puzzle.
  for (int k = 1; k <= 32 && window->puzzleMode; ++k) {
    if (window->arrangement[k] == k) continue;
    // The slots below k are already right, so piece k can only lie further on and the search ends
    // inside the board.
    int j = k + 1;
    while (window->arrangement[j] != k) ++j;
    ClickSlot(j);
    ClickSlot(k);
    ++swaps;
  }
  // At least 31 of the 32 pieces start out of place and a swap brings home two at most, so 15
  // swaps could settle only 30.
  EXPECT_GE(swaps, 16) << "no piece but the last starts in its place";
  EXPECT_EQ(window->puzzleMode, 0);
  const std::vector<std::string> clips = ClipsPlayed();
  // Two clicks a swap, then backgame.wav and the silence after it. This must hold before clips[2 *
  // swaps] is read.
  ASSERT_GE(clips.size(), std::size_t(2 * swaps + 2));
  EXPECT_EQ(std::count(clips.begin(), clips.end(), "click.wav"), 2 * swaps);
  EXPECT_EQ(clips[2 * swaps], "backgame.wav") << "the last swap, and only it, solves the puzzle";
  ExpectBackAtTheTable(*this);
}

struct MouthCase {
  int picture;
  int speakingMs;
  std::uint32_t elapsedMs;  // 200 ms a frame until the speaking time is over, 37 frames at most
};
// The time is looked at between frames, so 450 ms takes three frames, 600 ms in all. Zero shows no
// delay, and 10000 ms stops at the limit of 37 frames, 7400 ms.
constexpr MouthCase kMouths[] = {
    {1, 2000, 2000}, {2, 2000, 2000}, {1, 450, 600}, {2, 0, 0}, {1, 10000, 37 * 200},
};

TEST_F(PuzzleLeave, ThePictureMovesItsMouthUntilTheSpeakingTimeIsOverAndRestsOnTheFirstFrame) {
  GiveMouths(*window);
  OpenPuzzle();
  for (const MouthCase& c : kMouths) {
    SCOPED_TRACE("picture " + std::to_string(c.picture) + ", " + std::to_string(c.speakingMs) +
                 " ms");
    window->picture = c.picture;
    // Puts the chosen picture on screen whole; the pixels beside the mouth are compared with it
    // below.
    window->ShowHint();
    const TBox r = window->pictureMouthRect[c.picture];
    const std::uint32_t start = platform::GetTickCount();
    // The speaking time is set by hand, so the animation runs for the length of the case and not
    // for that of a clip.
    window->speechStartTick = start;
    window->speechEndTick = start + std::uint32_t(c.speakingMs);
    window->AnimatePictureMouth();
    EXPECT_EQ(platform::GetTickCount() - start, c.elapsedMs);
    EXPECT_EQ(At({r.x, r.y}), kMouthA);
    EXPECT_EQ(At({r.x + r.w - 1, r.y + r.h - 1}), kMouthA);
    // One pixel left of the rectangle and one right of it: a mouth drawn too wide or shifted
    // sideways would cover one of them.
    for (TPoint outside : {TPoint{r.x - 1, r.y}, TPoint{r.x + r.w, r.y + r.h - 1}}) {
      EXPECT_EQ(At(outside), window->bmpPicture[c.picture].Pixel(outside.x - 41, outside.y - 47));
    }
  }
}

class PuzzleBackButton : public PuzzleTest, public testing::WithParamInterface<int> {};

// The parameter is the button pressed in the question. A highlighted piece and a copy of the
// arrangement are set up first, so that after No a new shuffle, a redraw or a lost choice would
// show.
TEST_P(PuzzleBackButton, OnlyYesLeavesThePuzzleForANewGame) {
  answer = GetParam();
  OpenPuzzle();
  PressCount(16);
  ClickSlot(5);
  // Slots count from 1, so the copy runs from element 1 up to and including 16.
  const std::vector<int> before(window->arrangement + 1, window->arrangement + 17);
  platform::test::ClearSoundLog();
  platform::test::ClearModalLog();

  Click(kBack.x, kBack.y);

  const auto& modals = platform::test::ModalLog();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].text, "Do you want to go back to Zindy?");
  EXPECT_EQ(modals[0].caption, "Are you sure?");
  EXPECT_EQ(modals[0].type, MB_YESNO);
  if (answer == IDYES) {
    ASSERT_FALSE(platform::test::SoundLog().empty());
    EXPECT_EQ(platform::test::SoundLog()[0].clip, "") << "silence before the puzzle clips go";
    ExpectBackAtTheTable(*this);
  } else {
    EXPECT_EQ(window->puzzleMode, 1);
    EXPECT_EQ(std::vector<int>(window->arrangement + 1, window->arrangement + 17), before);
    EXPECT_EQ(window->selected[5], 1);
    EXPECT_EQ(At(OnFrame(5)), kRed);
    EXPECT_EQ(ClipsLoaded(), 3);
    EXPECT_TRUE(platform::test::SoundLog().empty());
  }
}
INSTANTIATE_TEST_SUITE_P(Answers, PuzzleBackButton, testing::Values(IDNO, IDYES),
                         [](const auto& info) { return info.param == IDYES ? "Yes" : "No"; });

// CanClose is asked directly. Its refusal keeps the window open but does not keep the puzzle: the
// board is given up and the table comes back with a new deal.
TEST_F(PuzzleLeave, DecliningToQuitWhileThePuzzleIsUpDealsANewGame) {
  OpenPuzzle();
  PressCount(8);
  platform::test::ClearSoundLog();

  EXPECT_FALSE(window->CanClose());

  ASSERT_EQ(platform::test::ModalLog().size(), 1u);
  EXPECT_EQ(platform::test::ModalLog()[0].text, "Do you want to quit?");
  ASSERT_FALSE(platform::test::SoundLog().empty());
  EXPECT_EQ(platform::test::SoundLog()[0].clip, "");
  ExpectBackAtTheTable(*this);
}

TEST_F(PuzzleLeave, TheHelpButtonExplainsThePuzzleAndChangesNothing) {
  // The help box has only an OK button, so the scripted answer must be one it can give.
  answer = IDOK;
  OpenPuzzle();
  PressCount(4);
  const std::vector<int> before(window->arrangement + 1, window->arrangement + 5);

  Click(kHelp.x, kHelp.y);

  const auto& modals = platform::test::ModalLog();
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].caption, "Puzzle Help");
  EXPECT_EQ(modals[0].type, MB_OK);
  EXPECT_EQ(modals[0].text,
            "Select which puzzle you want to work with by\n"
            "clicking on the arrow buttons on the bottom\n"
            "of the screen.  Then select the number of\n"
            "puzzle pieces you want.\n\n"
            "Click on one puzzle piece to highlight it.\n"
            "Then click on another puzzle piece to swap\n"
            "it with the first selected piece.\n\n"
            "Hold the hint button down for as long as\n"
            "you would like to see the completed puzzle.\n");
  EXPECT_EQ(window->puzzleMode, 1);
  EXPECT_EQ(std::vector<int>(window->arrangement + 1, window->arrangement + 5), before);
}

}  // namespace
}  // namespace zq_puzzle_test
