// The focus mark: hidden until a key of keyboard play, moved by Tab and the arrows over the places
// of the hit map, following the child's cards and the screens, and never drawn into the picture.
#include <gtest/gtest.h>

#include <vector>

#include "game_fixture.h"
#include "keys.h"

namespace {

using namespace zq_test;

// Three cards fill slots 4, 3 and 5: kinds 1, 2 and 3.
class Focus : public testing::Test {
 protected:
  void SetUp() override {
    t.Lay({.player = {{1, 1}, {2, 1}, {3, 1}}, .zindy = {{4, 1}, {5, 1}}});
    t.PlayerToAsk();
  }
  void Press(unsigned key, unsigned flags = 0) { Key(t.w, key, flags); }
  TRect Mark() const { return t.w.FocusMark(); }

  GameTable t;
};

TEST_F(Focus, StartsHiddenAndTheFirstKeyOnlyShowsItOnTheFirstCard) {
  for (const unsigned key : {VK_RETURN, VK_SPACE, VK_TAB, VK_DOWN, unsigned('R')}) {
    SCOPED_TRACE(key);
    GameTable table;
    table.Lay({.player = {{1, 1}, {2, 1}, {3, 1}}, .zindy = {{4, 1}}});
    table.PlayerToAsk();
    const std::size_t mark = table.SoundMark();
    const std::string before = table.Describe();
    EXPECT_TRUE(table.w.FocusMark().IsEmpty());
    Key(table.w, key);
    EXPECT_EQ(table.w.FocusMark(), CardMark(3));
    EXPECT_TRUE(table.ClipsSince(mark).empty()) << "the key that shows the mark does nothing else";
    EXPECT_EQ(table.Describe(), before);
  }
}

TEST_F(Focus, TabGoesOverTheCardsThePondZindyAndTheButtonsAndRoundAgain) {
  Press(VK_TAB);  // shows it
  const std::vector<TRect> order = {CardMark(4), CardMark(5), kPondMark, kZindyMark,
                                    kHelpMark,   kStopMark,   CardMark(3)};
  for (const TRect& expected : order) {
    Press(VK_TAB);
    EXPECT_EQ(Mark(), expected);
  }
  Press(VK_TAB, KF_SHIFT);
  EXPECT_EQ(Mark(), kStopMark);
  Press(VK_TAB, KF_SHIFT);
  EXPECT_EQ(Mark(), kHelpMark);
}

TEST_F(Focus, ArrowsGoToTheNearestPlaceThatWay) {
  Press(VK_RIGHT);  // shows it on card 3
  struct Step {
    unsigned key;
    TRect mark;
  } path[] = {
      {VK_RIGHT, CardMark(4)}, {VK_UP, kPondMark},      {VK_UP, kZindyMark},
      {VK_UP, kZindyMark},     {VK_DOWN, kPondMark},
      {VK_DOWN, CardMark(4)},  {VK_LEFT, CardMark(3)},  {VK_LEFT, kHelpMark},
      {VK_LEFT, kHelpMark},    {VK_DOWN, kHelpMark},    {VK_UP, kPondMark},
      {VK_DOWN, CardMark(4)},  {VK_RIGHT, CardMark(5)}, {VK_RIGHT, kStopMark},
      {VK_RIGHT, kStopMark},   {VK_LEFT, CardMark(5)},  {VK_RIGHT, kStopMark},
      {VK_UP, kPondMark},
  };
  for (const Step& step : path) {
    Press(step.key);
    EXPECT_EQ(Mark(), step.mark) << "after key " << step.key;
  }
}

TEST_F(Focus, FollowsItsCardWhenTheHandClosesUpAndTheNearestWhenItLeaves) {
  t.Lay({.player = {{1, 1}, {2, 1}, {3, 1}}, .zindy = {{2, 2}, {5, 1}}});
  t.ZindyAsked(2);
  Press(VK_RIGHT);
  ASSERT_TRUE(ArrowTo(t.w, GameTable::CardPlace(5)));  // kind 3

  // A click hands kind 2 over and hides the mark; the hand closes up, kind 3 moves to slot 4.
  t.ClickCard(3);
  ASSERT_EQ(t.PlayerSlot(3), 4);
  EXPECT_TRUE(Mark().IsEmpty());
  Press(VK_DOWN);
  EXPECT_EQ(Mark(), CardMark(4));

  // Handing over the focused card leaves the mark on the card nearest to it.
  t.Lay({.player = {{1, 1}, {5, 1}}, .zindy = {{5, 1}, {6, 1}}});
  t.ZindyAsked(5);
  ASSERT_TRUE(ArrowTo(t.w, GameTable::CardPlace(3)));
  Press(VK_RETURN);
  EXPECT_EQ(t.PlayerSlot(5), 0);
  EXPECT_EQ(Mark(), CardMark(4));
}

TEST_F(Focus, StandsOnThePondWhileTheHandIsEmpty) {
  t.Lay({.player = {{1, 1}}, .zindy = {{1, 2}, {5, 1}}});
  t.ZindyAsked(1);
  Press(VK_RIGHT);
  ASSERT_EQ(Mark(), CardMark(4));
  Press(VK_RETURN);  // his only card goes; one from the pond replaces it
  ASSERT_GT(t.w.playerSlotsUsed, 0);
  EXPECT_EQ(Mark(), CardMark(4));
  t.Lay({.player = {}, .zindy = {{5, 1}}});
  t.PlayerToAsk();
  Press(VK_TAB);
  EXPECT_EQ(Mark(), kZindyMark) << "from the pond, where it stood";
}

// The last card of the game is drawn by a key; the puzzle opens with the mark on its button 4,
// the arrows go over its pieces and buttons, and leaving it puts the mark on the first card.
TEST_F(Focus, GoesOverThePuzzleAndBackToTheTable) {
  t.Answer("Do you want to go back to Zindy?", IDYES);
  t.Lay({.player = {{1, 3}}, .playerBooks = {2, 3, 4}, .zindyBooks = {5, 6, 7}});
  t.PlayerMustDraw(1);
  Press(VK_RIGHT);
  ASSERT_TRUE(ArrowTo(t.w, GameTable::kPond));
  Press(VK_RETURN);
  ASSERT_TRUE(t.w.puzzleMode);
  const TRect four = MarkOf(40, 96, 413, 452);
  EXPECT_EQ(Mark(), four);

  Press(VK_RETURN);  // four pieces: slots 1, 2 above 3, 4
  ASSERT_EQ(t.w.pieceCount, 4);
  // A piece's mark stands inside its frame and the edging it gets when chosen: 5 pixels in.
  const TRect piece1{46, 52, 312, 202}, piece2{321, 52, 587, 202};
  const TRect piece3{46, 211, 312, 361}, piece4{321, 211, 587, 361};
  struct Step {
    unsigned key;
    unsigned flags;
    TRect mark;
  } path[] = {
      {VK_RIGHT, 0, MarkOf(98, 154, 413, 452)}, {VK_UP, 0, piece3},
      {VK_UP, 0, piece1},                       {VK_UP, 0, piece1},
      {VK_RIGHT, 0, piece2},                    {VK_DOWN, 0, piece4},
      {VK_DOWN, 0, MarkOf(409, 471, 413, 452)}, {VK_RIGHT, 0, MarkOf(496, 552, 413, 452)},
      {VK_RIGHT, 0, MarkOf(574, 622, 408, 452)}, {VK_TAB, 0, piece1},
      {VK_TAB, KF_SHIFT, MarkOf(574, 622, 408, 452)},
  };
  for (const Step& step : path) {
    Press(step.key, step.flags);
    EXPECT_EQ(Mark(), step.mark) << "after key " << step.key;
  }
  Press(VK_RETURN);  // the back button, answered Yes
  ASSERT_FALSE(t.w.puzzleMode);
  int first = 1;
  while (t.w.playerHand[first].count == 0) ++first;
  EXPECT_EQ(Mark(), CardMark(first));
}

// The mark is the window's to show over the picture: moving it over every place of both screens
// leaves every pixel of the picture as it was.
TEST(FocusMark, IsNeverDrawnIntoThePicture) {
  GameTable t(GameTable::Opening::Real, 3);
  auto picture = [&t] {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kSurfaceHeight; ++y)
      for (int x = 0; x < kSurfaceWidth; ++x) pixels.push_back(t.w.SurfacePixel(x, y));
    return pixels;
  };
  const auto before = picture();
  for (const unsigned key : {VK_TAB, VK_TAB, VK_TAB, VK_UP, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}) {
    Key(t.w, key);
  }
  for (int i = 0; i < 10; ++i) Key(t.w, VK_TAB);
  EXPECT_FALSE(t.w.FocusMark().IsEmpty());
  EXPECT_TRUE(picture() == before);
}

}  // namespace
