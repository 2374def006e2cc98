// The deck and the deal: seeded games, the fill order, the draws, the slot removals and their
// messages, with the game's invariants checked after every operation.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>
#include <set>

#include "app/quorble_window.h"
#include "invariants.h"
#include "platform/testing.h"

namespace {

using platform::test::ModalLog;
using zq_test::BrokenInvariant;
using zq_test::kFillOrder;

class Deal : public testing::Test {
 protected:
  void SetUp() override {
    platform::test::UseVirtualClock();
    platform::test::SetModalScript([](const auto&) { return IDOK; });
    platform::test::ClearModalLog();
  }
  void TearDown() override { platform::test::ClearModalScript(); }

  // A window with hands, pond and kinds as the deal left them for `seed`.
  std::unique_ptr<TQuorbleWindow> Window(std::uint32_t seed) {
    auto w = std::make_unique<TQuorbleWindow>(nullptr, "test");
    w->Seed(seed);
    w->NewGame();
    return w;
  }

  // Empties both hands and puts every card back in the pond.
  static void EmptyTable(TQuorbleWindow& w) {
    for (int s = 0; s <= 7; ++s) w.zindyHand[s] = w.playerHand[s] = HandSlot{};
    for (int k = 1; k <= 7; ++k) {
      for (int c = 1; c <= 4; ++c) w.cardKinds[k].copyUsed[c] = 0;
    }
    w.zindySlotsUsed = w.playerSlotsUsed = w.cardsDrawn = 0;
  }
};

TEST_F(Deal, NewGameDealsSevenCardsEachFromSevenDifferentSums) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    auto w = Window(seed);
    SCOPED_TRACE(seed);
    EXPECT_EQ(w->cardsDrawn, 14);
    int player = 0, zindy = 0;
    for (int s = 1; s <= 7; ++s) player += w->playerHand[s].count, zindy += w->zindyHand[s].count;
    EXPECT_EQ(player, 7);
    EXPECT_EQ(zindy, 7);
    std::set<int> sums;
    for (int k = 1; k <= 7; ++k) {
      const CardKind& kind = w->cardKinds[k];
      EXPECT_GE(kind.addendA, 0);
      EXPECT_LE(kind.addendA, 6);
      EXPECT_GE(kind.addendB, 0);
      EXPECT_LE(kind.addendB, 6);
      EXPECT_EQ(kind.valueIndex, kind.addendA + kind.addendB + 1);
      sums.insert(kind.addendA + kind.addendB);
    }
    EXPECT_EQ(sums.size(), 7u);
    EXPECT_LE(*sums.rbegin(), 12);
    EXPECT_EQ(w->playerTurn, 1);
    EXPECT_EQ(w->gameInProgress, 1);
    EXPECT_EQ(w->pendingBookCheck, 1);
    EXPECT_EQ(w->puzzleMode, 0);
    EXPECT_EQ(BrokenInvariant(*w), "");
  }
  EXPECT_TRUE(ModalLog().empty());
}

// The generator as the game draws from it, seeded as the game was.
struct Replay {
  explicit Replay(std::uint32_t seed) : g(seed) {}
  int operator()() { return int(g() >> 1); }
  std::mt19937 g;
};

// The addends of kinds 1..7 as NewGame chooses them from `r`: a kind keeps its first pair unless
// that sum is taken, and every pair drawn again lies in 1..6.
std::vector<std::pair<int, int>> ReplayKinds(Replay& r, int& redraws) {
  std::vector<std::pair<int, int>> kinds(8);
  std::set<int> taken;
  for (int k = 1; k <= 7; ++k) {
    int a = r() % 7, b = r() % 7;
    while (taken.count(a + b)) {
      a = r() % 6 + 1, b = r() % 6 + 1;
      ++redraws;
    }
    taken.insert(a + b);
    kinds[k] = {a, b};
  }
  return kinds;
}

TEST_F(Deal, AKindDrawnAgainHasNoZeroAddend) {
  int redraws = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    auto w = Window(seed);
    Replay r(seed);
    const auto kinds = ReplayKinds(r, redraws);
    for (int k = 1; k <= 7; ++k) {
      EXPECT_EQ(w->cardKinds[k].addendA, kinds[k].first) << seed << " kind " << k;
      EXPECT_EQ(w->cardKinds[k].addendB, kinds[k].second) << seed << " kind " << k;
    }
  }
  EXPECT_GT(redraws, 100);  // the rule was exercised
}

// Replays the generator through the kinds and the deal: the player receives the 1st, 3rd, 5th ...
// card, Zindy the 2nd, 4th, 6th ...; a kind whose four copies are out is drawn again.
TEST_F(Deal, ThePlayerReceivesTheFirstCardAndEveryOtherOneAfterIt) {
  auto held = [](const HandSlot(&hand)[8], int kind) {
    for (int s = 1; s <= 7; ++s) {
      if (hand[s].kind == kind) return hand[s].count;
    }
    return 0;
  };
  for (std::uint32_t seed = 1; seed <= 100; ++seed) {
    auto w = Window(seed);
    Replay r(seed);
    int redraws = 0;
    ReplayKinds(r, redraws);
    int out[8] = {}, his[8] = {}, hers[8] = {}, first = 0;
    for (int card = 1; card <= 14; ++card) {
      int k = r() % 7 + 1;
      while (out[k] == 4) k = r() % 7 + 1;
      ++out[k];
      ++(card % 2 == 1 ? his : hers)[k];
      if (card == 1) first = k;
    }
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(w->playerHand[4].kind, first) << "the first card opens the middle of his row";
    for (int k = 1; k <= 7; ++k) {
      EXPECT_EQ(held(w->playerHand, k), his[k]) << "his cards of kind " << k;
      EXPECT_EQ(held(w->zindyHand, k), hers[k]) << "her cards of kind " << k;
    }
  }
}

TEST_F(Deal, CardsFillTheRowFromTheMiddleOutwards) {
  auto w = Window(7);
  EmptyTable(*w);
  for (int n = 1; n <= 7; ++n) {
    // Make sure the next card is a new kind: only kind n has copies left.
    for (int k = 1; k <= 7; ++k) {
      for (int c = 1; c <= 4; ++c) w->cardKinds[k].copyUsed[c] = (k == n) ? 0 : 1;
    }
    w->DrawToPlayer(false);
    EXPECT_EQ(w->playerHand[kFillOrder[n]].kind, n);
    EXPECT_EQ(w->playerSlotsUsed, n);
  }
  // A card of a kind already held joins its slot.
  for (int c = 1; c <= 4; ++c) w->cardKinds[5].copyUsed[c] = c == 1;
  w->DrawToPlayer(false);
  EXPECT_EQ(w->playerHand[kFillOrder[5]].count, 2);
  EXPECT_EQ(w->playerSlotsUsed, 7);
  EXPECT_EQ(w->playerLastDraw, 5);
}

TEST_F(Deal, DrawingFromAnEmptyPondShowsAMessageAndChangesNothing) {
  auto w = Window(3);
  // Hand every remaining card of the pond to Zindy.
  while (w->cardsDrawn < 28) w->DrawToZindy(false);
  ASSERT_TRUE(ModalLog().empty());
  const auto before = std::vector<HandSlot>(std::begin(w->playerHand), std::end(w->playerHand));
  const int lastDraw = w->playerLastDraw;
  w->DrawToPlayer(false);
  ASSERT_EQ(ModalLog().size(), 1u);
  EXPECT_EQ(ModalLog()[0].text, "trying to draw from empty deck");
  EXPECT_EQ(ModalLog()[0].caption, "");
  EXPECT_EQ(w->cardsDrawn, 28);
  EXPECT_EQ(w->playerLastDraw, lastDraw);
  EXPECT_EQ(std::vector<HandSlot>(std::begin(w->playerHand), std::end(w->playerHand)).size(),
            before.size());
  for (int s = 1; s <= 7; ++s) EXPECT_EQ(w->playerHand[s].count, before[s].count);
  EXPECT_EQ(BrokenInvariant(*w), "");
}

TEST_F(Deal, AKindWithOneCopyLeftIsAsLikelyAsOneWithFour) {
  auto w = Window(11);
  int drawnKindOne = 0;
  constexpr int kDraws = 7000;
  for (int i = 0; i < kDraws; ++i) {
    EmptyTable(*w);
    for (int c = 1; c <= 3; ++c) w->cardKinds[1].copyUsed[c] = 1;
    w->cardsDrawn = 3;
    w->DrawToZindy(false);
    drawnKindOne += w->zindyLastDraw == 1;
  }
  // Expected 1000 of 7000; a copy-weighted draw would give about 1/25 (280).
  EXPECT_GT(drawnKindOne, 850);
  EXPECT_LT(drawnKindOne, 1150);
}

TEST_F(Deal, UsingAKindWithNoCopyLeftIsReported) {
  auto w = Window(5);
  for (int c = 1; c <= 4; ++c) w->cardKinds[2].copyUsed[c] = 1;
  w->UseCopy(2);
  ASSERT_EQ(ModalLog().size(), 1u);
  EXPECT_EQ(ModalLog()[0].text, "all of this card used");
  EXPECT_EQ(ModalLog()[0].caption, "ERROR");
}

struct RemovalCase {
  const char* name;
  bool zindy;
  std::vector<int> occupied;  // slots holding kinds 1, 2, ... in slot order, left to right
  int remove;
  std::vector<int> expected;  // kind in slots 1..7 afterwards
};

class Removal : public testing::TestWithParam<RemovalCase> {};

TEST_P(Removal, TakesTheSlotOutAndKeepsTheFillOrder) {
  platform::test::UseVirtualClock();
  platform::test::SetModalScript([](const auto&) { return IDOK; });
  platform::test::ClearModalLog();
  TQuorbleWindow w(nullptr, "test");
  const RemovalCase& c = GetParam();
  HandSlot(&hand)[8] = c.zindy ? w.zindyHand : w.playerHand;
  for (auto& s : hand) s = HandSlot{};
  int kind = 1;
  for (int slot : c.occupied) hand[slot] = HandSlot{kind++, 1};
  (c.zindy ? w.zindySlotsUsed : w.playerSlotsUsed) = int(c.occupied.size());
  c.zindy ? w.RemoveZindySlot(c.remove) : w.RemovePlayerSlot(c.remove);
  for (int s = 1; s <= 7; ++s) EXPECT_EQ(hand[s].kind, c.expected[s - 1]) << "slot " << s;
  EXPECT_EQ(c.zindy ? w.zindySlotsUsed : w.playerSlotsUsed,
            std::max(0, int(c.occupied.size()) - 1));
  EXPECT_TRUE(platform::test::ModalLog().empty() == !c.occupied.empty());
  platform::test::ClearModalScript();
}

INSTANTIATE_TEST_SUITE_P(
    Deal, Removal,
    testing::Values(
        // Slots 2..5 hold kinds 1..4 (the last one taken is slot 2).
        RemovalCase{"PlayerRightEnd", false, {2, 3, 4, 5}, 5, {0, 0, 1, 2, 3, 0, 0}},
        RemovalCase{"PlayerLeftEnd", false, {2, 3, 4, 5, 6}, 2, {0, 2, 3, 4, 5, 0, 0}},
        RemovalCase{"PlayerOnlyCard", false, {4}, 4, {0, 0, 0, 0, 0, 0, 0}},
        RemovalCase{"PlayerFullRow", false, {1, 2, 3, 4, 5, 6, 7}, 3, {1, 2, 4, 5, 6, 7, 0}},
        RemovalCase{"ZindyFullRow", true, {1, 2, 3, 4, 5, 6, 7}, 3, {1, 2, 7, 4, 5, 6, 0}},
        RemovalCase{"ZindyLastTaken", true, {2, 3, 4, 5}, 2, {0, 0, 2, 3, 4, 0, 0}},
        RemovalCase{"ZindyMiddle", true, {3, 4, 5}, 4, {0, 0, 1, 3, 0, 0, 0}},
        RemovalCase{"ZindyEmpty", true, {}, 4, {0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Deal, RemovingFromAnEmptyHandIsReported) {
  auto w = Window(9);
  for (auto& s : w->playerHand) s = HandSlot{};
  w->playerSlotsUsed = 0;
  w->RemovePlayerSlot(4);
  ASSERT_EQ(ModalLog().size(), 1u);
  EXPECT_EQ(ModalLog()[0].text, "Trying to get rid of card that doesn't exist");
  EXPECT_EQ(ModalLog()[0].caption, "ERROR");
  EXPECT_EQ(w->playerSlotsUsed, 0);
}

}  // namespace
