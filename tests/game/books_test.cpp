// Books laid down from either hand, the books of a deal, and the end of a game handing the
// screen to the puzzle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "invariants.h"

namespace {

using zq_test::GameTable;

TEST(Books, HisBookLeavesHisRowWhichClosesUpInOrder) {
  GameTable t;
  // Slots 4, 3, 5, 2: kinds 1, 2, 3 and 4; kind 2 is the book.
  t.Lay({.player = {{1, 1}, {2, 4}, {3, 2}, {4, 1}}, .zindy = {{5, 1}}});
  t.w.CheckBooks(Side::Player);
  EXPECT_EQ(t.w.playerBooks, 1);
  EXPECT_EQ(t.w.playerPileShown, 1);
  EXPECT_EQ(t.w.playerSlotsUsed, 3);
  EXPECT_EQ(t.PlayerSlot(2), 0);
  EXPECT_LT(t.PlayerSlot(4), t.PlayerSlot(1));
  EXPECT_LT(t.PlayerSlot(1), t.PlayerSlot(3));
  EXPECT_EQ(zq_test::BrokenInvariant(t.w), "");
}

TEST(Books, HerBookLeavesHerRow) {
  GameTable t;
  t.Lay({.player = {{1, 1}}, .zindy = {{5, 1}, {6, 4}, {7, 2}}});
  t.w.CheckBooks(Side::Zindy);
  EXPECT_EQ(t.w.zindyBooks, 1);
  EXPECT_EQ(t.w.zindyPileShown, 1);
  EXPECT_EQ(t.w.zindySlotsUsed, 2);
  EXPECT_EQ(t.ZindySlot(6), 0);
  EXPECT_EQ(t.w.playerBooks, 0);
  EXPECT_EQ(t.w.playerPileShown, 0);
  EXPECT_EQ(zq_test::BrokenInvariant(t.w), "");
}

// Her book stays in her row while its first frame is shown, and leaves it right after.
TEST(Books, HerBookLeavesHerRowAfterTheFirstFrameOfItsFlight) {
  GameTable t;
  t.Lay({.player = {{1, 1}}, .zindy = {{5, 1}, {6, 4}}});  // the book lies in slot 3
  ASSERT_EQ(t.ZindySlot(6), 3);
  t.w.DrawZindyHand();
  // A pixel of her slot 3 that no frame of the flight covers.
  const TPoint corner{212, 262};
  const TColor back = t.w.bmpCardBack ? t.w.bmpCardBack.Pixel(2, 77) : 0;
  struct Frame {
    int slotsUsed, bookCount;
    TColor corner;
  };
  std::vector<Frame> frames;
  t.OnIdle([&] {
    frames.push_back({t.w.zindySlotsUsed, t.w.zindyHand[3].kind == 6 ? t.w.zindyHand[3].count : 0,
                      t.w.SurfacePixel(corner.x, corner.y)});
  });
  t.w.FlyBook(Side::Zindy, 3);
  ASSERT_EQ(frames.size(), 12u);
  EXPECT_EQ(frames[0].slotsUsed, 2);
  EXPECT_EQ(frames[0].bookCount, 4);
  if (t.w.bmpCardBack) {
    EXPECT_EQ(frames[0].corner, back) << "her card is still in its slot";
  }
  for (std::size_t n = 1; n < frames.size(); ++n) {
    EXPECT_EQ(frames[n].slotsUsed, 1) << "frame " << n + 1;
    EXPECT_EQ(frames[n].bookCount, 0) << "frame " << n + 1;
    if (t.w.bmpCardBack) {
      EXPECT_NE(frames[n].corner, back) << "frame " << n + 1;
    }
  }
  EXPECT_EQ(t.ZindySlot(5), 4);
}

TEST(Books, AHandWithoutFourOfAKindLaysNothingDown) {
  GameTable t;
  t.Lay({.player = {{1, 3}, {2, 3}}, .zindy = {{1, 1}, {2, 1}}});
  const std::string before = t.Describe();
  t.w.CheckBooks(Side::Player);
  t.w.CheckBooks(Side::Zindy);
  EXPECT_EQ(t.Describe(), before);
  EXPECT_TRUE(t.ClipsSince(0).empty());
}

// The first drawing of the hands after a deal lays down what the deal completed, the child's
// book first, before he can ask; then Zindy starts blinking.
TEST(Books, DealtBooksAreLaidDownWhenTheHandsAreFirstDrawnHisFirst) {
  GameTable t;
  t.Lay({.player = {{1, 4}, {2, 1}, {3, 2}}, .zindy = {{4, 4}, {2, 3}}});
  t.PlayerToAsk();
  t.w.KillTimer(1);
  t.w.pendingBookCheck = 1;
  t.w.DrawPlayerHand();
  const std::vector<std::string> clips = t.ClipsSince(0);
  ASSERT_EQ(clips.size(), 4u);
  EXPECT_EQ(clips[0], "ubookof.wav");
  EXPECT_EQ(clips[1], t.NumberClip(1));
  EXPECT_EQ(clips[2], "bookof.wav");
  EXPECT_EQ(clips[3], t.NumberClip(4));
  EXPECT_EQ(t.w.playerBooks, 1);
  EXPECT_EQ(t.w.zindyBooks, 1);
  EXPECT_EQ(t.w.pendingBookCheck, 0);
  EXPECT_TRUE(t.w.TimerRunning(1));
  EXPECT_EQ(zq_test::BrokenInvariant(t.w), "");

  // A click on Zindy before the first ask repeats her own book.
  const std::size_t mark = t.SoundMark();
  t.ClickZindy();
  EXPECT_EQ(t.ClipsSince(mark), (std::vector<std::string>{"bookof.wav", t.NumberClip(4)}));
  // Drawn again, nothing more is laid down.
  t.w.DrawPlayerHand();
  EXPECT_EQ(t.SoundMark(), mark + 2);
}

// His dealt book is counted and shown before Zindy starts on hers. Laying his book down redraws
// his hand; that drawing must not start on the dealt books a second time.
TEST(Books, HisDealtBookIsCountedBeforeZindyAnnouncesHers) {
  GameTable t;
  t.Lay({.player = {{1, 4}, {2, 1}}, .zindy = {{4, 4}, {2, 3}}});
  t.PlayerToAsk();
  t.w.pendingBookCheck = 1;
  int hisBooksWhileSheSpoke = -1;
  t.OnIdle([&] {
    if (platform::test::SoundLog().back().clip == "bookof.wav")
      hisBooksWhileSheSpoke = t.w.playerBooks;
  });
  t.w.DrawPlayerHand();
  EXPECT_EQ(hisBooksWhileSheSpoke, 1);
}

// Whoever holds the last books, a game ends only once the pond and both hands are empty.
struct EndCase {
  const char* name;
  zq_test::Layout layout;
  bool ends;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class GameEnd : public testing::TestWithParam<EndCase> {};

TEST_P(GameEnd, OnlyWhenThePondAndBothHandsAreEmpty) {
  const EndCase& c = GetParam();
  GameTable t;
  t.Lay(c.layout);
  t.w.CheckGameEnd();
  EXPECT_EQ(t.w.puzzleMode, c.ends ? 1 : 0);
  EXPECT_EQ(t.w.gameInProgress, c.ends ? 0 : 1);
  EXPECT_EQ(t.w.TimerRunning(1), !c.ends) << "Zindy blinks while the card game is up";
  EXPECT_EQ(bool(t.w.clipData[clipGimme]), !c.ends);
  EXPECT_EQ(bool(t.w.clipData[clipHaveFun]), c.ends);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, GameEnd, testing::Values(
    EndCase{"all seven books down", {.playerBooks = {1, 2, 3, 4}, .zindyBooks = {5, 6, 7}}, true},
    EndCase{"pond empty, his hand holds cards",
            {.player = {{1, 2}}, .zindy = {{1, 2}}, .playerBooks = {2, 3, 4}, .zindyBooks = {5, 6, 7}}, false},
    EndCase{"pond empty, her hand holds cards",
            {.player = {{1, 1}}, .zindy = {{1, 3}}, .playerBooks = {2, 3}, .zindyBooks = {4, 5, 6, 7}}, false},
    EndCase{"both hands empty, cards in the pond", {.playerBooks = {1, 2, 3}, .zindyBooks = {4, 5, 6}}, false}));
// clang-format on

TEST(GameEnd, EveryGameClipIsFreedAndOnlyThePuzzlesAreLoaded) {
  GameTable t;
  t.Lay({.playerBooks = {1, 2, 3}, .zindyBooks = {4, 5, 6, 7}});
  t.w.CheckGameEnd();
  for (int entry = 0; entry < clipCount; ++entry) {
    const bool puzzleClip = entry >= clipHaveFun;
    EXPECT_EQ(bool(t.w.clipData[entry]), puzzleClip) << "entry " << entry;
  }
}

}  // namespace
