// The card game's invariants, checked between two handled clicks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/quorble_window.h"

namespace zq_test {

// Recounts a window's card state from several sides: each hand against the fill order, used copies
// against cards in hands and books, kinds against the value table. BrokenInvariant only reads the
// window and returns at the first rule that fails, so later ones may be broken too. The array
// below maps the nth occupied place, from n = 1, to its slot.
inline constexpr int kFillOrder[8] = {0, 4, 3, 5, 2, 6, 1, 7};

// The seven kinds or values met so far, without allocating: the checks run after every message of
// thousands of games.
class Seen {
 public:
  // False when `n` was met before.
  bool Insert(int n) {
    for (int i = 0; i < count_; ++i) {
      if (seen_[i] == n) return false;
    }
    // Only distinct numbers take a place, and there is room for seven: a caller must not insert an
    // eighth.
    seen_[count_++] = n;
    return true;
  }

 private:
  int seen_[7] = {};
  int count_ = 0;
};

// Empty string when every invariant holds, else what broke.
inline std::string BrokenInvariant(const TQuorbleWindow& w) {
  auto hand = [&](const HandSlot (&h)[8], int used, const char* who) -> std::string {
    if (used < 0 || used > 7) return std::string(who) + ": slot count out of range";
    Seen kinds;
    for (int n = 1; n <= 7; ++n) {
      const HandSlot& s = h[kFillOrder[n]];
      const bool occupied = n <= used;
      // With used = 3, slots 4, 3 and 5 must hold a kind and the other four must have kind 0.
      if (occupied != (s.kind != 0)) return std::string(who) + ": occupied slots not the fill order";
      if (occupied && (s.count < 1 || s.count > 4)) return std::string(who) + ": bad count";
      if (!occupied && s.count != 0) return std::string(who) + ": count in an empty slot";
      if (occupied && !kinds.Insert(s.kind)) return std::string(who) + ": kind twice";
    }
    return {};
  };
  if (auto e = hand(w.zindyHand, w.zindySlotsUsed, "Zindy"); !e.empty()) return e;
  if (auto e = hand(w.playerHand, w.playerSlotsUsed, "player"); !e.empty()) return e;

  int used = 0;
  for (int k = 1; k <= 7; ++k) {
    for (int c = 1; c <= 4; ++c) used += w.cardKinds[k].copyUsed[c];
  }
  if (used != w.cardsDrawn) return "cardsDrawn differs from the copies used";
  int inHands = 0;
  for (int s = 1; s <= 7; ++s) inHands += w.zindyHand[s].count + w.playerHand[s].count;
  // A book stands for four cards: 4 cards held and one book need cardsDrawn to be 8.
  if (inHands + 4 * (w.playerBooks + w.zindyBooks) != w.cardsDrawn) {
    return "cards in hands and books differ from cardsDrawn";
  }
  Seen values;
  for (int k = 1; k <= 7; ++k) {
    const CardKind& kind = w.cardKinds[k];
    if (!values.Insert(kind.addendA + kind.addendB)) return "two kinds share a value";
    if (w.valueTable[kind.valueIndex].value != kind.addendA + kind.addendB) return "bad valueIndex";
  }
  for (int j = 0; j <= 40; ++j) {
    bool isKind = false;
    for (int k = 1; k <= 7; ++k) isKind |= w.cardKinds[k].valueIndex == j;
    // Works both ways: a mark left on an entry that no kind points to fails too.
    if ((w.valueTable[j].inUse == 1) != isKind) return "inUse flags differ from the kinds";
  }
  return {};
}

}  // namespace zq_test
