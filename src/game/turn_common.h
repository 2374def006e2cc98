// What the two turns and the books share: the sizes of the game, finding a kind in a hand, the
// flight of cards from one hand to the other, and what Zindy says, as rows of speech steps.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <span>

#include "app/quorble_window.h"

namespace game {

inline constexpr int kCards = 28;
inline constexpr int kFlightFrames = 12;
inline constexpr int kStackRows = 21;  // the stacking area of a slot, above its card
inline constexpr int kPlayerRow = 7;   // slotPos entry of the player's slot s is s + 7

inline bool PondHasCards(const TQuorbleWindow& w) { return w.cardsDrawn < kCards; }

// The first slot 1..7 of `hand` that holds `kind`; 0 when none does.
inline int SlotHolding(const HandSlot (&hand)[8], int kind) {
  for (int s = 1; s <= 7; ++s) {
    if (hand[s].count > 0 && hand[s].kind == kind) return s;
  }
  return 0;
}

// Cards fly from the top of the stacking area of slotPos entry `from` to the card place of entry
// `to`; the steps are measured between the two slots' card places.
inline void FlySlotToSlot(TQuorbleWindow& w, int from, int to) {
  const TPoint a = w.slotPos[from];
  const TPoint b = w.slotPos[to];
  w.FlightFrames(a.x, a.y - kStackRows, b.x, b.y, std::abs(a.x - b.x) / kFlightFrames,
                 std::abs(a.y - b.y) / kFlightFrames);
}

// One step: a clip of the bank spoken for its speaking time, then a pause (0: none).
// kNumberWord stands for the next of the numbers the utterance is about.
struct SpeechStep {
  int clip;
  int pauseMs = 0;
};
inline constexpr int kNumberWord = -1;

// Speaks `steps` in order; each number word takes the next entry of `numbers` (a valueIndex, or
// an addend + 1).
inline void SayAll(TQuorbleWindow& w, std::span<const SpeechStep> steps,
                   std::initializer_list<int> numbers = {}) {
  const int* number = numbers.begin();
  for (const SpeechStep& step : steps) {
    if (step.clip == kNumberWord) {
      w.SayNumber(number != numbers.end() ? *number++ : 0, step.pauseMs);
    } else {
      w.Say(step.clip, TQuorbleWindow::SpeakingMs(step.clip), step.pauseMs);
    }
  }
}

// The codes kept in lastSpeech.
enum Repeatable : int {
  kSaidNothing = 0,
  kSaidGimme = 1,
  kSaidCardWith = 2,
  kSaidGoFish = 3,
  kSaidPickCard = 4,
  kSaidComeOn = 8,
  kSaidYourBook = 11,
  kSaidMyBook = 12,
  kSaidYouGo = 13,
  kSaidYourTurn = 14,
  kSaidTurnNow = 15,
};

// Each repeatable utterance is one clip, and for some the number it is about.
struct RepeatableUtterance {
  Repeatable code;
  SpeechStep clip;
  bool withNumber;
};
inline constexpr RepeatableUtterance kRepeatables[] = {
    {kSaidGimme, {clipGimme, 250}, true},   {kSaidCardWith, {clipCardWith, 250}, true},
    {kSaidGoFish, {clipGoFish}, false},     {kSaidPickCard, {clipPickCard}, false},
    {kSaidComeOn, {clipComeOn, 500}, true}, {kSaidYourBook, {clipUBookOf, 500}, true},
    {kSaidMyBook, {clipBookOf, 500}, true}, {kSaidYouGo, {clipYouGo}, false},
    {kSaidYourTurn, {clipYourTurn}, false}, {kSaidTurnNow, {clipTurnNow}, false},
};

inline const RepeatableUtterance* FindRepeatable(int code) {
  for (const RepeatableUtterance& u : kRepeatables) {
    if (u.code == code) return &u;
  }
  return nullptr;
}

inline void SayUtterance(TQuorbleWindow& w, const RepeatableUtterance& u, int number) {
  const SpeechStep steps[] = {u.clip, {kNumberWord}};
  SayAll(w, std::span(steps, u.withNumber ? 2 : 1), {number});
}

// Says the utterance `code` and records it, so that a click on Zindy says it again.
inline void SayRepeatable(TQuorbleWindow& w, Repeatable code, int number = 0) {
  const RepeatableUtterance* u = FindRepeatable(code);
  if (u == nullptr) return;
  SayUtterance(w, *u, number);
  w.lastSpeech = code;
  if (u->withNumber) w.lastNumber = number;
}

}  // namespace game
