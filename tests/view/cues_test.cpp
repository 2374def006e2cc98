// The cues of where to click: the ring over the pond while the child must draw, with the strip
// saying where the card comes from; the two places of Zindy's question and never one card; the
// ring standing out once after a click the game lets pass; all of it off from the window menu,
// kept for the next run; and never a pixel of the picture itself changed.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <vector>

#include "app/hit_map.h"
#include "game_fixture.h"
#include "platform/window_impl.h"

namespace {

using zq_test::GameTable;

const TRect kPondPlace{hit_map::kPond.left, hit_map::kPond.top, hit_map::kPond.right + 1,
                       hit_map::kPond.bottom + 1};

class Cues : public testing::Test {
 protected:
  void SetUp() override { platform::test::UseSettingsFile({}); }
  void TearDown() override { platform::test::UseSettingsFile({}); }
  static void Command(TFrameWindow& w, std::uint32_t command) {
    platform::test::Post(w, TMessage{WM_COMMAND, command, {}});
    platform::test::ProcessMessages();
  }
  // The child asks for a card Zindy lacks: she says "Go fish!" or "Pick a card!".
  static void SentFishing(GameTable& t) {
    t.Lay({.player = {{1, 1}, {2, 1}}, .zindy = {{3, 1}}});
    t.PlayerToAsk();
    t.ClickCard(t.PlayerSlot(1));
    ASSERT_EQ(t.TurnState(), GameTable::Turn::PlayerMustDraw);
  }
};

TEST_F(Cues, AfterGoFishThePondIsRingedAndTheStripSaysWhereTheCardComesFrom) {
  GameTable t;
  ASSERT_TRUE(t.w.Create());
  platform::test::ProcessMessages();
  SentFishing(t);
  EXPECT_EQ(t.w.CueMarks(), std::vector<TRect>{kPondPlace});
  EXPECT_EQ(t.w.CaptionText(), "Your turn: pick a card from the pond");
  QWidget* widget = t.w.Impl().widget;
  const QImage withCue = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint32_t> surface;
  for (int y = 250; y < 370; ++y) {
    for (int x = 250; x < 375; ++x) surface.push_back(t.w.SurfacePixel(x, y));
  }

  Command(t.w, CM_CUES);
  EXPECT_FALSE(t.w.CuesShown());
  EXPECT_NE(t.w.CaptionText(), "Your turn: pick a card from the pond");
  const QImage without = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint32_t> surfaceWithout;
  for (int y = 250; y < 370; ++y) {
    for (int x = 250; x < 375; ++x) surfaceWithout.push_back(t.w.SurfacePixel(x, y));
  }
  EXPECT_EQ(surfaceWithout, surface) << "the picture itself is the same with the cue and without";

  // On the screen, the ring lies just outside the pond: there the two frames differ, and far
  // from it they do not.
  const auto& layout = t.w.Impl().layout;
  const auto at = [&](int x, int y) {
    return platform::DeviceRect(layout, QRect(x, y, 1, 1)).center();
  };
  const QPoint ring = at(hit_map::kPond.left - 3, (hit_map::kPond.top + hit_map::kPond.bottom) / 2);
  EXPECT_NE(withCue.pixel(ring), without.pixel(ring));
  const QPoint away = at(100, 300);
  EXPECT_EQ(withCue.pixel(away), without.pixel(away));
  const QPoint inside = at((hit_map::kPond.left + hit_map::kPond.right) / 2,
                           (hit_map::kPond.top + hit_map::kPond.bottom) / 2);
  EXPECT_EQ(withCue.pixel(inside), without.pixel(inside)) << "the pond itself is not covered";

  // Kept for the next run.
  GameTable next;
  EXPECT_FALSE(next.w.CuesShown());
}

TEST_F(Cues, ZindysQuestionRingsHisCardsAndThePondButNeverOneCard) {
  GameTable t;
  t.Lay({.player = {{1, 1}, {3, 1}, {5, 1}}, .zindy = {{3, 1}, {4, 1}}});
  t.ZindyAsked(3);
  t.w.gameInProgress = 1;
  t.Click(TPoint{5, 5});  // nowhere: the handler runs its closing steps
  const auto& marks = t.w.CueMarks();
  ASSERT_EQ(marks.size(), 2u);
  const TRect row = marks[0];
  for (int k = 1; k <= 7; ++k) {
    if (t.w.playerHand[k].count == 0) continue;
    const auto slot = hit_map::PlayerSlot(k);
    EXPECT_LE(row.left, slot.left);
    EXPECT_GE(row.right, slot.right + 1);
  }
  EXPECT_GT(row.Width(), 70 * 2) << "the row, not the card she asked for";
  EXPECT_EQ(marks[1], kPondPlace);
}

TEST_F(Cues, AClickTheGameLetsPassWhileItWaitsForThePondMakesTheRingStandOutOnce) {
  GameTable t;
  SentFishing(t);
  EXPECT_FALSE(t.w.CuesPulsing());
  t.ClickCard(t.PlayerSlot(2));
  EXPECT_TRUE(t.w.CuesPulsing());
  EXPECT_EQ(t.TurnState(), GameTable::Turn::PlayerMustDraw) << "the click changed nothing";
  platform::test::AdvanceClock(500);
  platform::test::ProcessMessages();
  EXPECT_FALSE(t.w.CuesPulsing());
  EXPECT_EQ(t.w.CueMarks(), std::vector<TRect>{kPondPlace});
  // Drawing ends the wait, and the ring with it.
  t.ClickPond();
  EXPECT_NE(t.w.CueMarks(), std::vector<TRect>{kPondPlace});
}

}  // namespace
