// Clicks that the child makes while Zindy speaks or cards fly are thrown away after a card-table
// action; a right click (Zindy reading a card) throws nothing away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"

namespace {

using zq_test::GameTable;
using Turn = GameTable::Turn;

void Post(GameTable& t, TPoint at, bool right = false) {
  platform::test::PostClick(t.w, at.x, at.y, right);
}

int Count(const std::vector<std::string>& clips, const std::string& clip) {
  int n = 0;
  for (const std::string& c : clips) n += c == clip;
  return n;
}

// The first ask succeeds, so a second click on a card would be a new ask: it must not happen.
TEST(StaleClicks, ACardClickMadeWhileZindySpeaksIsDropped) {
  GameTable t;
  t.Lay({.player = {{1, 1}, {2, 1}}, .zindy = {{1, 1}, {3, 1}}});
  t.PlayerToAsk();
  Post(t, GameTable::CardPlace(t.PlayerSlot(1)));
  Post(t, GameTable::CardPlace(t.PlayerSlot(2)));
  platform::test::ProcessMessages();
  EXPECT_EQ(Count(t.ClipsSince(0), "plus.wav"), 1) << "one reading only";
  EXPECT_EQ(t.TurnState(), Turn::PlayerToAsk) << t.Describe();
  EXPECT_EQ(t.PlayerCount(1), 2);
}

// Two quick clicks on the pond while Zindy waits for her answer: one reminder.
TEST(StaleClicks, TwoPondClicksActOnce) {
  GameTable t;
  t.Lay({.player = {{1, 1}}, .zindy = {{1, 1}}});
  t.ZindyAsked(1);
  Post(t, GameTable::kPond);
  Post(t, GameTable::kPond);
  platform::test::ProcessMessages();
  EXPECT_EQ(Count(t.ClipsSince(0), "oops.wav"), 1);
}

// A right click queued behind a card-table action is a mouse message like the others.
TEST(StaleClicks, ARightClickMadeDuringAnActionIsDroppedToo) {
  GameTable t;
  t.Lay({.player = {{1, 1}, {2, 1}}, .zindy = {{3, 1}}});
  t.PlayerToAsk();
  Post(t, GameTable::CardPlace(t.PlayerSlot(1)));
  Post(t, GameTable::CardPlace(t.PlayerSlot(2)), true);
  platform::test::ProcessMessages();
  EXPECT_EQ(Count(t.ClipsSince(0), "thats.wav"), 0);
}

// Zindy reading a card keeps the queue: the ask clicked meanwhile follows it.
TEST(StaleClicks, AClickMadeWhileZindyReadsACardIsKept) {
  GameTable t;
  t.Lay({.player = {{1, 1}, {2, 1}}, .zindy = {{3, 1}}});
  t.PlayerToAsk();
  Post(t, GameTable::CardPlace(t.PlayerSlot(2)), true);
  Post(t, GameTable::CardPlace(t.PlayerSlot(1)));
  platform::test::ProcessMessages();
  const std::vector<std::string> clips = t.ClipsSince(0);
  ASSERT_GE(clips.size(), 5u);
  EXPECT_EQ(clips[0], "thats.wav");
  EXPECT_EQ(clips[1], t.NumberClip(2));
  EXPECT_EQ(clips[2], "1.wav");  // kind 1 reads 1 + 2
  EXPECT_EQ(clips[3], "plus.wav");
  EXPECT_EQ(t.TurnState(), Turn::PlayerMustDraw);
}

// After the dropped clicks the next one acts again.
TEST(StaleClicks, AClickAfterTheActionActs) {
  GameTable t;
  t.Lay({.player = {{1, 1}, {2, 1}}, .zindy = {{1, 1}, {3, 1}}});
  t.PlayerToAsk();
  t.ClickCard(t.PlayerSlot(1));
  t.ClickCard(t.PlayerSlot(2));
  EXPECT_EQ(t.TurnState(), Turn::PlayerMustDraw);
  EXPECT_EQ(t.w.playerAskedKind, 2);
}

}  // namespace
