// Keyboard play. The focus stands on one place of the screen that is up; its mark is shown only
// once a key of keyboard play has been pressed, so a child who plays with the mouse never sees it.
// Every press goes through the mouse's own handlers, so a key does exactly what a click does.
#include "app/keyboard_focus.h"

#include <algorithm>
#include <cstdlib>

#include "app/hit_map.h"
#include "app/quorble_window.h"

using namespace hit_map;

namespace {

constexpr int kInsidePieceFrames = 5;  // a piece's frame (2 pixels) and its chosen edging (3)
constexpr int kHelpEntry = 7;  // entries of the puzzle's buttons in the hit map
constexpr int kBackEntry = 8;
static_assert(kPuzzleButtons[kHelpEntry].button == PuzzleButton::Help);
static_assert(kPuzzleButtons[kBackEntry].button == PuzzleButton::Back);

// A place of the hit map as the rectangle its mark frames (kept on the picture) and the point a
// click on it lands on.
TRect RectOf(const Place& p) {
  return TRect{p.left, p.top, p.right + 1, std::min(p.bottom + 1, kSurfaceHeight)};
}
TPoint PointOf(const Place& p) { return TPoint{(p.left + p.right) / 2, (p.top + p.bottom) / 2}; }

}  // namespace

bool TKeyboardFocus::IsCommandCharacter(unsigned character) {
  return character == '\t' || character == '\r' || character == ' ' || character == 0x1B;
}

std::vector<TKeyboardFocus::Spot> TKeyboardFocus::Spots() const {
  std::vector<Spot> spots;
  spots.reserve(48);  // the largest puzzle's pieces and its buttons, in one allocation
  auto add = [&spots](Focus focus, const Place& place) {
    spots.push_back(Spot{focus, RectOf(place), PointOf(place)});
  };
  if (w_.puzzleMode) {
    for (int k = 1; k <= w_.pieceCount; ++k) {
      const TPoint at = w_.boardSlot[k];
      // The mark stands inside the piece's frame and the edging of a chosen piece, so a piece
      // chosen with the keyboard still shows that it is.
      add({Target::Piece, k},
          Place{at.x + kInsidePieceFrames, at.x + w_.pieceWidth - 1 - kInsidePieceFrames,
                at.y + kInsidePieceFrames, at.y + w_.pieceHeight - 1 - kInsidePieceFrames});
    }
    for (int b = 0; b < int(std::size(kPuzzleButtons)); ++b) {
      add({Target::Button, b}, kPuzzleButtons[b].place);
    }
    return spots;
  }
  for (int s = 1; s <= 7; ++s) {
    if (w_.playerHand[s].count > 0) add({Target::Card, s, w_.playerHand[s].kind}, PlayerSlot(s));
  }
  add({Target::Pond}, kPond);
  add({Target::Zindy}, kZindy);
  add({Target::Help}, kHelpButton);
  add({Target::Stop}, kStopButton);
  return spots;
}

// A focus on the cards while the hand is empty stands on the pond, and goes back to the cards
// when they come: a hand is empty only for a moment while the pond has cards.
int TKeyboardFocus::Current(const std::vector<Spot>& spots) const {
  int pond = -1;
  for (int i = 0; i < int(spots.size()); ++i) {
    const Focus& f = spots[i].focus;
    if (f.target == focus_.target && f.index == focus_.index) return i;
    if (f.target == Target::Pond) pond = i;
  }
  return focus_.target == Target::Card ? pond : -1;
}

// The table starts on the child's first card (Follow finds it); the puzzle, which opens as one
// whole piece, on the button that cuts it into four.
TKeyboardFocus::Focus TKeyboardFocus::Start() const {
  return w_.puzzleMode ? Focus{Target::Button, 0} : Focus{Target::Card, 0};
}

void TKeyboardFocus::Follow() {
  const bool puzzle = w_.puzzleMode != 0;
  if (puzzle != onPuzzle_) {
    onPuzzle_ = puzzle;
    focus_ = Start();
  }
  if (!puzzle && focus_.target == Target::Card) {
    // The card itself, wherever the hand has moved it; else the nearest card left.
    int slot = 0;
    for (int s = 1; s <= 7 && focus_.kind != 0; ++s) {
      if (w_.playerHand[s].count > 0 && w_.playerHand[s].kind == focus_.kind) slot = s;
    }
    for (int d = 0; slot == 0 && d <= 7; ++d) {
      for (const int s : {focus_.index - d, focus_.index + d}) {
        if (slot == 0 && s >= 1 && s <= 7 && w_.playerHand[s].count > 0) slot = s;
      }
    }
    if (slot != 0) focus_ = Focus{Target::Card, slot, w_.playerHand[slot].kind};
  } else if (focus_.target == Target::Piece) {
    focus_.index = std::clamp(focus_.index, 1, w_.pieceCount);
  }
  const std::vector<Spot> spots = Spots();
  int current = Current(spots);
  if (current < 0) {
    focus_ = spots.front().focus;
    current = 0;
  }
  w_.SetFocusMark(shown_ && w_.tableShown ? spots[current].rect : TRect{});
}

void TKeyboardFocus::Show() {
  shown_ = true;
  Follow();
}

void TKeyboardFocus::Hide() {
  shown_ = false;
  Follow();
}

// The nearest place whose middle lies beyond the focused place's edge in the arrow's direction;
// a place off to the side counts as twice as far, so the focus keeps to its row or column.
void TKeyboardFocus::Move(int dx, int dy) {
  const std::vector<Spot> spots = Spots();
  const int current = Current(spots);
  if (current < 0) return;
  const TRect& a = spots[current].rect;
  const int ax = a.left + a.right, ay = a.top + a.bottom;  // doubled middles
  int best = -1, bestScore = 0;
  for (int i = 0; i < int(spots.size()); ++i) {
    const TRect& b = spots[i].rect;
    const int bx = b.left + b.right, by = b.top + b.bottom;
    const bool beyond = dx > 0   ? bx >= 2 * a.right
                        : dx < 0 ? bx < 2 * a.left
                        : dy > 0 ? by >= 2 * a.bottom
                                 : by < 2 * a.top;
    if (i == current || !beyond) continue;
    const int along = dx != 0 ? std::abs(bx - ax) : std::abs(by - ay);
    const int across = dx != 0 ? std::abs(by - ay) : std::abs(bx - ax);
    const int score = along + 2 * across;
    if (best < 0 || score < bestScore) best = i, bestScore = score;
  }
  if (best >= 0) focus_ = spots[best].focus;
  Follow();
}

void TKeyboardFocus::Step(bool backwards) {
  const std::vector<Spot> spots = Spots();
  const int n = int(spots.size());
  const int current = std::max(Current(spots), 0);
  focus_ = spots[(current + (backwards ? n - 1 : 1)) % n].focus;
  Follow();
}

void TKeyboardFocus::Press(const Spot& spot, bool right) {
  if (right) {
    w_.EvRButtonDown(0, spot.point);
    return;
  }
  pressed_ = true;
  pressedAt_ = spot.point;
  w_.EvLButtonDown(0, spot.point);
}

void TKeyboardFocus::PressPlace(Target target) {
  Focus wanted{target};
  if (w_.puzzleMode) wanted = Focus{Target::Button, target == Target::Help ? kHelpEntry : kBackEntry};
  for (const Spot& spot : Spots()) {
    if (spot.focus.target != wanted.target || spot.focus.index != wanted.index) continue;
    w_.EvLButtonDown(0, spot.point);
    w_.EvLButtonUp(0, spot.point);
    return;
  }
}

void TKeyboardFocus::KeyDown(unsigned key, unsigned flags) {
  if (!w_.tableShown) return;  // the opening is still on
  Follow();
  const bool repeat = (flags & KF_REPEAT) != 0;
  // A held key moves on and on, but presses its place once, as a held mouse button does.
  const bool moves = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN ||
                     key == VK_TAB;
  const bool presses = key == VK_RETURN || key == VK_SPACE || key == VK_APPS || key == 'R';
  if (key == VK_F1 || key == VK_ESCAPE) {
    if (!repeat) PressPlace(key == VK_F1 ? Target::Help : Target::Stop);
    return;
  }
  if (!moves && !(presses && !repeat)) return;
  if (!shown_) {
    Show();  // the first key only shows where the focus is
    return;
  }
  switch (key) {
    case VK_LEFT: Move(-1, 0); return;
    case VK_RIGHT: Move(1, 0); return;
    case VK_UP: Move(0, -1); return;
    case VK_DOWN: Move(0, 1); return;
    case VK_TAB: Step((flags & KF_SHIFT) != 0); return;
    default: break;
  }
  const std::vector<Spot> spots = Spots();
  if (const int current = Current(spots); current >= 0) {
    Press(spots[current], key == VK_APPS || key == 'R');
  }
}

void TKeyboardFocus::KeyUp(unsigned key) {
  if ((key != VK_RETURN && key != VK_SPACE) || !pressed_) return;
  pressed_ = false;
  w_.EvLButtonUp(0, pressedAt_);
}
