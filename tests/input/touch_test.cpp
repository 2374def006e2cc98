// Fingers on the window, through the window class as the toolkit delivers them: a tap is a click
// where the finger lifts, a finger held still for half a second reads a card or repeats Zindy,
// a finger that moves or a second finger is no long press, a tap made while Zindy answers is
// dropped like a click, and the puzzle's swaps and hint work by touch.
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "game/turn_common.h"
#include "game_fixture.h"
#include "platform/window_impl.h"

namespace zq_test {
namespace {

QPointingDevice* Finger() {
  static QPointingDevice* device = QTest::createTouchDevice();
  return device;
}

class Touch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.w.Create());
    platform::test::ProcessMessages();
    t.Lay({.player = {{1, 1}, {2, 1}, {3, 1}}, .zindy = {{4, 1}, {5, 1}}});
    t.PlayerToAsk();
    t.w.PaintWindow();
  }

  // Where game pixel `at` lies in the widget's own (logical) pixels.
  QPoint Logical(TPoint at) const {
    const auto& impl = t.w.Impl();
    const QPointF device = platform::DeviceRect(impl.layout, QRect(at.x, at.y, 1, 1)).center();
    return (device / impl.widget->devicePixelRatioF()).toPoint();
  }
  QWidget* Widget() const { return t.w.Impl().widget; }

  void Press(TPoint at) { QTest::touchEvent(Widget(), Finger()).press(0, Logical(at)); }
  void Move(TPoint to) { QTest::touchEvent(Widget(), Finger()).move(0, Logical(to)); }
  void Lift(TPoint at) {
    QTest::touchEvent(Widget(), Finger()).release(0, Logical(at));
    platform::test::ProcessMessages();
  }
  // The finger stays down for `ms` of the game's clock.
  void Hold(std::uint32_t ms) {
    platform::test::AdvanceClock(ms);
    platform::test::ProcessMessages();
  }
  void Tap(TPoint at) {
    Press(at);
    Lift(at);
  }

  std::vector<std::string> Said(std::size_t mark) const { return t.ClipsSince(mark); }

  GameTable t;
};

TEST_F(Touch, ATapOnACardAsksForIt) {
  const std::size_t mark = t.SoundMark();
  Tap(GameTable::CardPlace(t.PlayerSlot(2)));
  EXPECT_EQ(t.w.playerAsked, 1);
  EXPECT_EQ(t.w.playerAskedKind, 2);
  const auto said = Said(mark);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), std::to_string(t.w.cardKinds[2].addendA) + ".wav");
  EXPECT_TRUE(t.w.TouchInput());
}

TEST_F(Touch, AFingerHeldOnACardReadsItAndAsksNothing) {
  const TPoint card = GameTable::CardPlace(t.PlayerSlot(3));
  const std::size_t mark = t.SoundMark();
  Press(card);
  Hold(400);
  EXPECT_TRUE(Said(mark).empty()) << "not yet half a second";
  Hold(200);
  EXPECT_EQ(Said(mark), (std::vector<std::string>{"thats.wav", t.NumberClip(3)}));
  Lift(card);
  EXPECT_EQ(Said(mark).size(), 2u) << "the lift adds no click";
  EXPECT_EQ(t.w.playerAsked, 0);
}

TEST_F(Touch, AFingerHeldOnZindyHasHerSayItAgain) {
  t.w.lastSpeech = game::kSaidTurnNow;
  const std::size_t mark = t.SoundMark();
  Press(GameTable::kZindy);
  Hold(600);
  Lift(GameTable::kZindy);
  EXPECT_EQ(Said(mark), std::vector<std::string>{"turnnow.wav"});
}

TEST_F(Touch, AFingerThatMovesIsNoLongPressAndTapsWhereItLifts) {
  const TPoint from = GameTable::CardPlace(t.PlayerSlot(3));
  const TPoint to = GameTable::CardPlace(t.PlayerSlot(1));
  const std::size_t mark = t.SoundMark();
  Press(from);
  Move(TPoint{from.x, from.y - 30});
  Hold(800);
  EXPECT_TRUE(Said(mark).empty());
  Move(to);
  Lift(to);
  EXPECT_EQ(t.w.playerAskedKind, 1);
}

TEST_F(Touch, TwoFingersDoNothing) {
  const TPoint a = GameTable::CardPlace(t.PlayerSlot(1));
  const TPoint b = GameTable::CardPlace(t.PlayerSlot(2));
  const std::size_t mark = t.SoundMark();
  QTest::touchEvent(Widget(), Finger()).press(0, Logical(a));
  QTest::touchEvent(Widget(), Finger()).stationary(0).press(1, Logical(b));
  Hold(800);
  QTest::touchEvent(Widget(), Finger()).release(0, Logical(a)).release(1, Logical(b));
  platform::test::ProcessMessages();
  EXPECT_TRUE(Said(mark).empty());
  EXPECT_EQ(t.w.playerAsked, 0);
}

// Zindy asks; the child taps the right card, and taps again while his cards fly and she speaks:
// the second tap is dropped, as a second click would be.
TEST_F(Touch, ATapWhileZindyAnswersIsDropped) {
  t.Lay({.player = {{1, 1}, {4, 1}}, .zindy = {{4, 1}, {5, 1}}});
  t.ZindyAsked(4);
  t.w.PaintWindow();
  const TPoint other = GameTable::CardPlace(t.PlayerSlot(1));
  bool tapped = false;
  platform::test::SetIdleHook([&] {
    if (tapped) return;
    tapped = true;
    QTest::touchEvent(Widget(), Finger()).press(0, Logical(other));
    QTest::touchEvent(Widget(), Finger()).release(0, Logical(other));
  });
  Tap(GameTable::CardPlace(t.PlayerSlot(4)));
  platform::test::SetIdleHook(nullptr);
  ASSERT_TRUE(tapped);
  EXPECT_EQ(t.PlayerSlot(4), 0) << "the card she asked for went to her";
  EXPECT_NE(t.PlayerSlot(1), 0);
  EXPECT_EQ(t.w.playerAskedKind, 0) << "the dropped tap asked for nothing";
}

TEST_F(Touch, ThePuzzlesPiecesSwapByTapsAndItsHintShowsWhileTheFingerStays) {
  t.Lay({.player = {{1, 3}}, .playerBooks = {2, 3, 4}, .zindyBooks = {5, 6, 7}});
  t.PlayerMustDraw(1);
  t.ClickPond();  // the last book: the puzzle comes up
  ASSERT_TRUE(t.w.puzzleMode);
  Tap(TPoint{60, 430});  // 4 pieces
  ASSERT_EQ(t.w.pieceCount, 4);
  const auto before = std::vector<int>(t.w.arrangement + 1, t.w.arrangement + 5);
  const auto centre = [&](int slot) {
    return TPoint{t.w.boardSlot[slot].x + t.w.pieceWidth / 2,
                  t.w.boardSlot[slot].y + t.w.pieceHeight / 2};
  };
  Tap(centre(1));
  EXPECT_EQ(t.w.selected[1], 1);
  Tap(centre(2));
  const auto after = std::vector<int>(t.w.arrangement + 1, t.w.arrangement + 5);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[0]);

  const TPoint hint{300, 430};
  Press(hint);
  Hold(600);
  EXPECT_EQ(t.w.hintShown, 1);
  Hold(2000);
  EXPECT_EQ(t.w.hintShown, 1) << "as long as the finger stays";
  Lift(hint);
  EXPECT_EQ(t.w.hintShown, 0);
}

}  // namespace
}  // namespace zq_test
