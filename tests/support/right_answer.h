// A child who always answers rightly: asks for the first kind he holds, draws when sent fishing,
// hands over what Zindy asks for or sends her to the pond. Returns where to click next.
#pragma once

#include "app/quorble_window.h"

namespace zq_test {

inline constexpr TPoint kPondPlace{312, 309};
inline TPoint PlayerCardPlace(int slot) { return TPoint{70 * slot + 35, 410}; }

inline TPoint RightClick(const TQuorbleWindow& w) {
  if (w.playerTurn == 1) {
    if (w.playerMustDraw == 1 || w.playerSlotsUsed == 0) return kPondPlace;
    for (int s = 1; s <= 7; ++s) {
      if (w.playerHand[s].count > 0) return PlayerCardPlace(s);
    }
    return kPondPlace;
  }
  for (int s = 1; s <= 7; ++s) {
    if (w.playerHand[s].count > 0 && w.playerHand[s].kind == w.zindyAskedKind) return PlayerCardPlace(s);
  }
  return kPondPlace;
}

}  // namespace zq_test
