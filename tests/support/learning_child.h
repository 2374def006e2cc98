// A child who is still learning: he knows the small facts better than the large ones, sometimes
// answers Zindy wrongly the first time (each of the three wrong answers that his hand allows),
// takes a while to answer, and always answers rightly after a reminder. He keeps his own account
// of what he did, as the learning records should have it.
//
//   zq_test::LearningChild child(seed);
//   while (!w.puzzleMode) child.Play(w);   // one posted click, after the time he takes
//   child.answers, child.asks               // what he did
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "app/quorble_window.h"
#include "platform/learning_store.h"
#include "platform/system.h"
#include "platform/testing.h"

namespace zq_test {

class LearningChild {
 public:
  explicit LearningChild(std::uint32_t seed, double skill = 0.75) : random_(seed), skill_(skill) {}

  std::vector<platform::AnswerRecord> answers;
  std::vector<platform::Fact> asks;

  // How likely the first answer about a + b is right, and about how long it takes.
  double Knows(platform::Fact f) const {
    return std::clamp(skill_ + 0.2 - 0.045 * (f.a + f.b) + (f.a == f.b ? 0.1 : 0.0), 0.05, 0.99);
  }
  int TypicalMs(platform::Fact f) const {
    return 900 + 260 * (f.a + f.b) + (f.a == 0 || f.b == 0 ? 0 : 300);
  }

  // Thinks, then makes one click, posted and handled. The blink timer is held from his thinking to
  // the end of what his click set off, so that the time he took is the time between the end of
  // her question and his click, to the millisecond.
  void Play(TQuorbleWindow& w) {
    platform::test::ProcessMessages();
    TPoint at = kPond;
    std::uint32_t thinkMs = 200 + random_() % 400;
    if (w.playerTurn == 0) {
      at = Answer(w, thinkMs);
    } else if (w.playerMustDraw == 1 || w.playerSlotsUsed == 0) {
      at = kPond;
    } else {
      std::vector<int> held;
      for (int s = 1; s <= 7; ++s) {
        if (w.playerHand[s].count > 0) held.push_back(s);
      }
      const int slot = held[random_() % held.size()];
      asks.push_back(FactOf(w, w.playerHand[slot].kind));
      at = CardPlace(slot);
    }
    const bool blinking = w.TimerRunning(1);
    if (blinking) w.KillTimer(1);
    platform::test::AdvanceClock(thinkMs);
    if (w.playerTurn == 0) answers.back().ms = platform::GetTickCount() - listeningSince_;
    platform::test::PostClick(w, at.x, at.y);
    platform::test::ProcessMessages();
    // What Zindy said in answer to that click is over: the game listens again.
    listeningSince_ = platform::GetTickCount();
    if (blinking && w.gameInProgress && !w.TimerRunning(1)) w.SetTimer(1, 10000);
  }

  static constexpr TPoint kPond{312, 309};
  static TPoint CardPlace(int slot) { return TPoint{70 * slot + 35, 410}; }

 private:
  static platform::Fact FactOf(const TQuorbleWindow& w, int kind) {
    return {w.cardKinds[kind].addendA, w.cardKinds[kind].addendB};
  }

  TPoint Answer(const TQuorbleWindow& w, std::uint32_t& thinkMs) {
    const int asked = w.zindyHand[w.zindyAskedSlot].kind;
    int held = 0;
    std::vector<int> others;
    for (int s = 1; s <= 7; ++s) {
      if (w.playerHand[s].count == 0) continue;
      if (w.playerHand[s].kind == asked) {
        held = s;
      } else {
        others.push_back(s);
      }
    }
    platform::AnswerRecord r;
    r.asked = FactOf(w, asked);
    r.held = held ? w.playerHand[held].count : 0;
    // She repeats her ask after a wrong answer, and asks anew after a right one.
    r.attempt = !answers.empty() && answers.back().kind != platform::AnswerKind::Right
                    ? answers.back().attempt + 1
                    : 1;
    const bool first = r.attempt == 1;
    const bool wrong = first && std::uniform_real_distribution<>(0, 1)(random_) > Knows(r.asked);
    thinkMs =
        std::uint32_t(TypicalMs(r.asked) * std::uniform_real_distribution<>(0.6, 1.6)(random_));
    if (wrong) thinkMs += 800;
    TPoint at = kPond;
    if (!wrong) {
      r.kind = platform::AnswerKind::Right;
      r.clickedPond = held == 0;
      if (held) {
        r.clicked = r.asked;
        at = CardPlace(held);
      }
    } else if (held && w.cardsDrawn < 28 && (others.empty() || random_() % 2)) {
      r.kind = platform::AnswerKind::PondWhileHolding;
      r.clickedPond = true;
    } else {
      const int slot = others.empty() ? held : others[random_() % others.size()];
      r.kind =
          held ? platform::AnswerKind::OtherCardWhileHolding : platform::AnswerKind::CardNotHolding;
      r.clicked = FactOf(w, w.playerHand[slot].kind);
      at = CardPlace(slot);
      if (slot == held) r.kind = platform::AnswerKind::Right;  // nothing else to click
    }
    answers.push_back(r);
    return at;
  }

  std::mt19937 random_;
  double skill_;
  std::uint32_t listeningSince_ = 0;
};

}  // namespace zq_test
