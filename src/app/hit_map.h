// The places of the two screens that react to a click, as fixed rectangles of their background
// pictures. The mouse is tested against them; keyboard play moves its focus over them.
#pragma once

#include "platform/types.h"

namespace hit_map {

// A place of the screen; both bounds of each range belong to it.
struct Place {
  int left, right, top, bottom;
  constexpr bool Contains(const TPoint& p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

inline constexpr Place kZindy{243, 390, 31, 140};
inline constexpr Place kHelpButton{9, 59, 405, 441};
inline constexpr Place kPond{265, 359, 267, 351};
inline constexpr Place kStopButton{579, 622, 401, 441};
inline constexpr Place kPlayerRow{70, 560, 373, 453};  // the pointer's test runs one pixel past slot 7

// Slot k of the player's row covers x 70k .. 70k + 69.
constexpr Place PlayerSlot(int k) { return Place{70 * k, 70 * k + 69, 373, 453}; }

inline int PlayerSlotAt(const TPoint& p) {
  for (int k = 1; k <= 7; ++k) {
    if (PlayerSlot(k).Contains(p)) return k;
  }
  return 0;
}

// The puzzle screen's buttons, tested after the board.
enum class PuzzleButton { Four, Eight, Sixteen, ThirtyTwo, Hint, Previous, Next, Help, Back };
struct PuzzlePlace {
  Place place;
  PuzzleButton button;
};
inline constexpr PuzzlePlace kPuzzleButtons[] = {
    {{40, 96, 413, 452}, PuzzleButton::Four},       {{98, 154, 413, 452}, PuzzleButton::Eight},
    {{156, 212, 413, 452}, PuzzleButton::Sixteen},  {{214, 270, 413, 452}, PuzzleButton::ThirtyTwo},
    {{272, 328, 413, 452}, PuzzleButton::Hint},     {{344, 407, 413, 452}, PuzzleButton::Previous},
    {{409, 471, 413, 452}, PuzzleButton::Next},     {{496, 552, 413, 452}, PuzzleButton::Help},
    {{574, 622, 408, 452}, PuzzleButton::Back},
};

}  // namespace hit_map
