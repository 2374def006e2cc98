// The turn state moves only as the rules say: each transition from a laid-out state, through the
// click that the child makes, including the takes, gives and draws that empty a hand.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "game_fixture.h"
#include "invariants.h"

namespace {

using zq_test::GameTable;
using Turn = GameTable::Turn;

enum class From { PlayerToAsk, PlayerMustDraw, ZindyAsked };

// Puts the laid-out table in a turn state; `kind` is the kind asked for, if any.
void Enter(GameTable& t, From from, int kind) {
  switch (from) {
    case From::PlayerToAsk: t.PlayerToAsk(); break;
    case From::PlayerMustDraw: t.PlayerMustDraw(kind); break;
    case From::ZindyAsked: t.ZindyAsked(kind); break;
  }
}

// The state after the click, and where the cards went.
struct After {
  Turn turn;
  int playerSlots, zindySlots;
  int cardsFromPond;
  int playerBooks, zindyBooks;
};

struct Transition {
  const char* name;
  zq_test::Layout layout;
  From from;
  int kind;         // the kind asked for (by the child when he must draw, else by Zindy)
  int clickedKind;  // the child's card of this kind is clicked; 0: the pond
  After after;
  // Where the pond's draw is left to chance: the outcome this row is about (tried on seeds
  // until it comes up).
  std::function<bool(const GameTable&)> outcome = nullptr;
};

void PrintTo(const Transition& t, std::ostream* os) { *os << t.name; }

class Transitions : public testing::TestWithParam<Transition> {};

TEST_P(Transitions, LeadToTheNextState) {
  const Transition& c = GetParam();
  for (std::uint32_t seed = 1; seed <= 64; ++seed) {
    GameTable t(GameTable::Opening::Skipped, seed);
    t.Lay(c.layout);
    Enter(t, c.from, c.kind);
    ASSERT_EQ(zq_test::BrokenInvariant(t.w), "") << "laid out: " << t.Describe();
    const int drawn = t.w.cardsDrawn;
    if (c.clickedKind == 0) {
      t.ClickPond();
    } else {
      ASSERT_NE(t.PlayerSlot(c.clickedKind), 0);
      t.ClickCard(t.PlayerSlot(c.clickedKind));
    }
    if (c.outcome && !c.outcome(t)) continue;

    EXPECT_EQ(t.TurnState(), c.after.turn) << t.Describe();
    EXPECT_EQ(t.w.playerSlotsUsed, c.after.playerSlots) << t.Describe();
    EXPECT_EQ(t.w.zindySlotsUsed, c.after.zindySlots) << t.Describe();
    EXPECT_EQ(t.w.cardsDrawn - drawn, c.after.cardsFromPond) << t.Describe();
    EXPECT_EQ(t.w.playerBooks, c.after.playerBooks);
    EXPECT_EQ(t.w.zindyBooks, c.after.zindyBooks);
    EXPECT_EQ(zq_test::BrokenInvariant(t.w), "") << t.Describe();
    EXPECT_TRUE(GameTable::ErrorBoxes().empty());
    return;
  }
  FAIL() << "the outcome never came up in 64 seeds";
}

bool DrewNeitherOfHisKinds(const GameTable& t) {
  return t.PlayerCount(1) == 1 && t.PlayerSlot(2) != 0 && t.PlayerCount(2) == 1;
}
bool HeMadeABook(const GameTable& t) { return t.w.playerBooks == 1; }
bool SheDrewAnotherKind(const GameTable& t) { return t.ZindyCount(1) == 1; }
bool SheMadeABook(const GameTable& t) { return t.w.zindyBooks == 1; }

// Kinds are 1..7. After: turn, his and her occupied slots, cards from the pond, his and her
// books. "Pond K1x3": the layout leaves three cards of kind 1, and nothing else, in the pond.
// clang-format off
INSTANTIATE_TEST_SUITE_P(PlayersTurn, Transitions, testing::Values(
    Transition{"take, he keeps cards: asks again",
               {.player = {{1, 1}, {2, 1}}, .zindy = {{1, 2}, {3, 1}}},
               From::PlayerToAsk, 0, 1, {Turn::PlayerToAsk, 2, 1, 0, 0, 0}},
    Transition{"Zindy lacks the kind: he must draw",
               {.player = {{1, 1}, {2, 1}}, .zindy = {{3, 1}}},
               From::PlayerToAsk, 0, 2, {Turn::PlayerMustDraw, 2, 1, 0, 0, 0}},
    Transition{"take makes his last book, pond left: he gets a card, Zindy asks",
               {.player = {{1, 1}}, .zindy = {{1, 3}, {2, 1}}},
               From::PlayerToAsk, 0, 1, {Turn::ZindyAsked, 1, 1, 1, 1, 0}},
    Transition{"take empties her hand, pond left: she gets a card, he asks again",
               {.player = {{1, 1}, {2, 1}}, .zindy = {{1, 2}}},
               From::PlayerToAsk, 0, 1, {Turn::PlayerToAsk, 2, 1, 1, 0, 0}},
    Transition{"take empties both hands, pond left: she gets a card, he gets one, she asks",
               {.player = {{1, 3}}, .zindy = {{1, 1}}},
               From::PlayerToAsk, 0, 1, {Turn::ZindyAsked, 1, 1, 2, 1, 0}},
    Transition{"take empties both hands, pond empty: the game ends, he won",
               {.player = {{1, 1}}, .zindy = {{1, 3}}, .playerBooks = {2, 3, 4}, .zindyBooks = {5, 6, 7}},
               From::PlayerToAsk, 0, 1, {Turn::GameOver, 0, 0, 0, 4, 3}},
    Transition{"drew the asked kind (pond K1x3): asks again",
               {.player = {{1, 1}, {2, 1}, {3, 3}}, .zindy = {{2, 3}, {3, 1}},
                .playerBooks = {4, 5}, .zindyBooks = {6, 7}},
               From::PlayerMustDraw, 1, 0, {Turn::PlayerToAsk, 3, 2, 1, 2, 2}},
    Transition{"drew another kind: Zindy asks",
               {.player = {{1, 1}, {2, 1}}, .zindy = {{3, 1}}},
               From::PlayerMustDraw, 1, 0, {Turn::ZindyAsked, 3, 1, 1, 0, 0}, DrewNeitherOfHisKinds},
    Transition{"drew the asked kind, his last book, pond left: one more card, Zindy asks",
               {.player = {{1, 3}}, .zindy = {{2, 1}}},
               From::PlayerMustDraw, 1, 0, {Turn::ZindyAsked, 1, 1, 2, 1, 0}, HeMadeABook},
    Transition{"drew the pond's last card, the asked kind, a book: asks again",
               {.player = {{1, 1}, {2, 3}}, .zindy = {{1, 3}}, .playerBooks = {3, 4, 5}, .zindyBooks = {6, 7}},
               From::PlayerMustDraw, 2, 0, {Turn::PlayerToAsk, 1, 1, 1, 4, 2}}));

INSTANTIATE_TEST_SUITE_P(ZindysTurn, Transitions, testing::Values(
    Transition{"give, she keeps cards: she asks again",
               {.player = {{1, 1}, {2, 1}}, .zindy = {{1, 1}, {3, 1}}},
               From::ZindyAsked, 1, 1, {Turn::ZindyAsked, 1, 2, 0, 0, 0}},
    Transition{"give empties his hand, pond left: he gets a card, she asks again",
               {.player = {{1, 1}}, .zindy = {{1, 1}, {3, 1}}},
               From::ZindyAsked, 1, 1, {Turn::ZindyAsked, 1, 2, 1, 0, 0}},
    Transition{"give makes her last book, pond left: she gets a card, his turn",
               {.player = {{1, 3}, {2, 1}}, .zindy = {{1, 1}}},
               From::ZindyAsked, 1, 1, {Turn::PlayerToAsk, 1, 1, 1, 0, 1}},
    Transition{"give empties both hands, pond left: he gets a card, she gets one, his turn",
               {.player = {{1, 3}}, .zindy = {{1, 1}}},
               From::ZindyAsked, 1, 1, {Turn::PlayerToAsk, 1, 1, 2, 0, 1}},
    Transition{"give empties both hands, pond empty: the game ends, she won",
               {.player = {{1, 3}}, .zindy = {{1, 1}}, .playerBooks = {2, 3, 4}, .zindyBooks = {5, 6, 7}},
               From::ZindyAsked, 1, 1, {Turn::GameOver, 0, 0, 0, 3, 4}},
    Transition{"another card: unchanged",
               {.player = {{1, 1}, {2, 1}}, .zindy = {{1, 1}}},
               From::ZindyAsked, 1, 2, {Turn::ZindyAsked, 2, 1, 0, 0, 0}},
    Transition{"pond while he holds the kind: unchanged",
               {.player = {{1, 1}, {2, 1}}, .zindy = {{1, 1}}},
               From::ZindyAsked, 1, 0, {Turn::ZindyAsked, 2, 1, 0, 0, 0}},
    Transition{"pond, she draws another kind: his turn",
               {.player = {{2, 1}}, .zindy = {{1, 1}}},
               From::ZindyAsked, 1, 0, {Turn::PlayerToAsk, 1, 2, 1, 0, 0}, SheDrewAnotherKind},
    Transition{"pond, she draws the asked kind (pond K1x3): she asks again",
               {.player = {{2, 3}}, .zindy = {{1, 1}, {2, 1}}, .playerBooks = {3, 4, 5}, .zindyBooks = {6, 7}},
               From::ZindyAsked, 1, 0, {Turn::ZindyAsked, 1, 2, 1, 3, 2}},
    Transition{"pond, the asked kind makes her last book, pond left: she gets a card, his turn",
               {.player = {{2, 1}}, .zindy = {{1, 3}}},
               From::ZindyAsked, 1, 0, {Turn::PlayerToAsk, 1, 1, 2, 0, 1}, SheMadeABook}));
// clang-format on

// Clicks that do not fit the state change nothing and say nothing.
struct Ignored {
  const char* name;
  zq_test::Layout layout;
  From from;
  int kind;
  TPoint where;
};

void PrintTo(const Ignored& c, std::ostream* os) { *os << c.name; }

class IgnoredClicks : public testing::TestWithParam<Ignored> {};

TEST_P(IgnoredClicks, ChangeNothing) {
  const Ignored& c = GetParam();
  GameTable t;
  t.Lay(c.layout);
  Enter(t, c.from, c.kind);
  const std::string before = t.Describe();
  const std::size_t mark = t.SoundMark();
  t.Click(c.where);
  EXPECT_EQ(t.Describe(), before);
  EXPECT_TRUE(t.ClipsSince(mark).empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OutOfTurn, IgnoredClicks, testing::Values(
    Ignored{"an empty slot", {.player = {{1, 1}}, .zindy = {{1, 1}}},
            From::PlayerToAsk, 0, GameTable::CardPlace(1)},
    Ignored{"his card after he asked", {.player = {{1, 1}, {2, 1}}, .zindy = {{3, 1}}},
            From::PlayerMustDraw, 1, GameTable::CardPlace(3)},
    Ignored{"the pond before he was sent fishing", {.player = {{1, 1}}, .zindy = {{3, 1}}},
            From::PlayerToAsk, 0, GameTable::kPond},
    Ignored{"the pond once it is empty",
            {.player = {{1, 2}, {2, 1}}, .zindy = {{1, 2}, {2, 3}}, .playerBooks = {3, 4, 5}, .zindyBooks = {6, 7}},
            From::ZindyAsked, 2, GameTable::kPond},
    Ignored{"the table beside the pond", {.player = {{1, 1}}, .zindy = {{1, 1}}},
            From::PlayerToAsk, 0, TPoint{264, 300}},
    Ignored{"the player's row past slot 7", {.player = {{1, 1}}, .zindy = {{1, 1}}},
            From::PlayerToAsk, 0, TPoint{560, 410}}));
// clang-format on

// Zindy picks a slot, not a card: with two slots, one of three cards and one of a single card,
// each slot is asked for about half the time.
TEST(ZindyAsks, EveryOccupiedSlotIsEquallyLikely) {
  std::map<int, int> asked;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    GameTable t(GameTable::Opening::Skipped, seed);
    t.Lay({.player = {{6, 1}}, .zindy = {{1, 3}, {2, 1}}});
    t.w.ZindyAsks();
    ++asked[t.w.zindyAskedSlot];
    EXPECT_EQ(t.w.zindyAskedKind, t.w.zindyHand[t.w.zindyAskedSlot].kind);
  }
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_NEAR(asked[3], 200, 40);
  EXPECT_NEAR(asked[4], 200, 40);
}

// Whatever the size of her hand, she asks for each of its slots and for no empty one.
TEST(ZindyAsks, EveryOccupiedSlotComesUpForEveryHandSize) {
  for (int size = 1; size <= 7; ++size) {
    std::map<int, int> asked;
    for (std::uint32_t seed = 1; seed <= 30u * size; ++seed) {
      GameTable t(GameTable::Opening::Skipped, seed);
      zq_test::Layout layout;
      for (int kind = 1; kind <= size; ++kind) layout.zindy.push_back({kind, 1});
      t.Lay(layout);
      t.w.ZindyAsks();
      ++asked[t.w.zindyAskedSlot];
    }
    EXPECT_EQ(int(asked.size()), size) << size << " slots";
    for (int n = 1; n <= size; ++n) {
      EXPECT_GT(asked[zq_test::kFillOrder[n]], 5)
          << size << " slots, slot " << zq_test::kFillOrder[n];
    }
  }
}

TEST(ZindyAsks, WithAnEmptyHandSheDrawsAndAsksForThatCard) {
  GameTable t;
  t.Lay({.player = {{1, 1}}});
  const std::size_t mark = t.SoundMark();
  t.w.ZindyAsks();
  EXPECT_EQ(t.w.zindySlotsUsed, 1);
  EXPECT_EQ(t.w.zindyAskedSlot, 4);
  EXPECT_EQ(t.w.zindyAskedKind, t.w.zindyHand[4].kind);
  const auto clips = t.ClipsSince(mark);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[1], t.NumberClip(t.w.zindyAskedKind));
}

TEST(ZindyAsks, WithAnEmptyHandAndAnEmptyPondSheSaysNothing) {
  GameTable t;
  t.Lay({.playerBooks = {1, 2, 3}, .zindyBooks = {4, 5, 6, 7}});
  const std::size_t mark = t.SoundMark();
  t.w.ZindyAsks();
  EXPECT_EQ(t.w.zindyAskedSlot, 0);
  EXPECT_EQ(t.w.zindyAskedKind, 0);
  EXPECT_TRUE(t.ClipsSince(mark).empty());
}

// Once the pond is empty every ask succeeds: the other copies of his kinds are all hers.
TEST(Takes, OnceThePondIsEmptyEveryAskSucceeds) {
  GameTable t;
  t.Lay({.player = {{1, 1}, {2, 2}},
         .zindy = {{1, 3}, {2, 2}},
         .playerBooks = {3, 4},
         .zindyBooks = {5, 6, 7}});
  t.PlayerToAsk();
  t.ClickCard(t.PlayerSlot(2));
  EXPECT_EQ(t.TurnState(), Turn::PlayerToAsk);
  EXPECT_EQ(t.w.playerBooks, 3);
  EXPECT_EQ(t.w.lastSpeech, 13);
  t.ClickCard(t.PlayerSlot(1));
  EXPECT_EQ(t.TurnState(), Turn::GameOver);
  EXPECT_EQ(t.w.playerBooks, 4);
}

// The cards taken all join his slot of that kind; her row closes up.
TEST(Takes, AllHerCardsOfTheKindJoinHisSlot) {
  GameTable t;
  t.Lay({.player = {{3, 1}, {1, 1}, {2, 1}}, .zindy = {{4, 1}, {1, 2}, {5, 1}}});
  t.PlayerToAsk();
  const int slot = t.PlayerSlot(1);
  t.ClickCard(slot);
  EXPECT_EQ(t.w.playerHand[slot].kind, 1);
  EXPECT_EQ(t.w.playerHand[slot].count, 3);
  EXPECT_EQ(t.w.playerLastDraw, slot);
  EXPECT_EQ(t.ZindySlot(1), 0);
  EXPECT_EQ(t.w.zindySlotsUsed, 2);
  EXPECT_EQ(zq_test::BrokenInvariant(t.w), "");
}

// His cards of the asked kind all go to her slot of that kind.
TEST(Gives, AllHisCardsOfTheKindJoinHerSlot) {
  GameTable t;
  t.Lay({.player = {{3, 1}, {1, 2}, {2, 1}}, .zindy = {{4, 1}, {1, 1}}});
  t.ZindyAsked(1);
  const int herSlot = t.ZindySlot(1);
  t.ClickCard(t.PlayerSlot(1));
  EXPECT_EQ(t.w.zindyHand[herSlot].count, 3);
  EXPECT_EQ(t.PlayerSlot(1), 0);
  EXPECT_EQ(t.w.playerSlotsUsed, 2);
  // His remaining cards keep their order: kind 3 stays left of kind 2.
  EXPECT_LT(t.PlayerSlot(3), t.PlayerSlot(2));
  EXPECT_EQ(zq_test::BrokenInvariant(t.w), "");
}

// The go-fish sign lies over the pond while Zindy waits for her answer, and the pond is drawn
// over it once the turn is the child's.
bool SignShown(const TQuorbleWindow& w) {
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (w.SurfacePixel(283 + x, 281 + y) != w.bmpGoFishSign.Pixel(x, y)) return false;
    }
  }
  return true;
}

TEST(GoFishSign, LiesOverThePondWhileZindyWaits) {
  GameTable t;
  if (!t.w.bmpGoFishSign || !t.w.bmpPond) GTEST_SKIP() << "built without the art";
  t.Lay({.player = {{1, 1}}, .zindy = {{1, 3}, {2, 1}}});
  t.PlayerToAsk();
  t.w.DrawPond();
  ASSERT_FALSE(SignShown(t.w));
  t.ClickCard(t.PlayerSlot(1));  // his last book: he gets a card and Zindy asks
  ASSERT_EQ(t.TurnState(), Turn::ZindyAsked);
  EXPECT_TRUE(SignShown(t.w));

  t.Lay({.player = {{1, 3}, {2, 1}}, .zindy = {{1, 1}}});
  t.ZindyAsked(1);
  t.ClickCard(t.PlayerSlot(1));  // her last book: she gets a card and it is his turn
  ASSERT_EQ(t.TurnState(), Turn::PlayerToAsk);
  EXPECT_FALSE(SignShown(t.w));
}

}  // namespace
