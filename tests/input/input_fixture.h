// The opened table with a hand of seven distinct cards: a right click on slot k makes Zindy read
// "thats.wav" then the number word k.
#pragma once

#include "table_fixture.h"

namespace zq_test {

class InputTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    w->cursorCard = TCursor::Load("TEST_CURSOR_CARD");
    w->cursorQuestion = TCursor::Load("TEST_CURSOR_QUESTION");
    w->cursorStop = TCursor::Load("TEST_CURSOR_STOP");
    ASSERT_TRUE(w->cursorCard && w->cursorQuestion && w->cursorStop);
    FirstPaint();
    DealSevenKinds();
    platform::test::ClearSoundLog();
    platform::test::ClearModalLog();
  }

  // The player holds one card of each kind k in slot k, a card of value k; Zindy holds none.
  void DealSevenKinds() {
    ClearTable();
    for (int k = 1; k <= 7; ++k) {
      w->cardKinds[k] = CardKind{k - 1, 1, k + 1, {0, 1, 0, 0, 0}};
      w->playerHand[k] = HandSlot{k, 1};
    }
    w->playerSlotsUsed = 7;
    w->cardsDrawn = 7;
    w->playerTurn = 1;
    w->playerAsked = w->playerMustDraw = 0;
    w->PaintWindow();
  }

  void Click(int x, int y, bool right = false) {
    platform::test::PostClick(*w, x, y, right);
    platform::test::ProcessMessages();
  }

  std::vector<std::string> Said() const {
    std::vector<std::string> said;
    for (const auto& sound : platform::test::SoundLog()) said.push_back(sound.clip);
    return said;
  }

  bool Heard(const std::string& clip) const {
    for (const auto& sound : platform::test::SoundLog()) {
      if (sound.clip == clip) return true;
    }
    return false;
  }
};

}  // namespace zq_test
