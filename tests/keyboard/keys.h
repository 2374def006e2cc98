// Keys as the game window gets them: a key-down, the character it types (if any), a key-up; and
// a child who finds a place with the arrow keys.
#pragma once

#include <ostream>
#include <string>

#include "game_fixture.h"

inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace zq_test {

// The character a key types, 0 for none (arrows, function keys).
inline unsigned CharacterOf(unsigned key, bool shift) {
  switch (key) {
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_SPACE: return ' ';
    case VK_ESCAPE: return 0x1B;
    default: break;
  }
  if (key >= 'A' && key <= 'Z') return shift ? key : key - 'A' + 'a';
  return 0;
}

inline void KeyDown(TFrameWindow& w, unsigned key, unsigned flags = 0) {
  platform::test::Post(w, TMessage{WM_KEYDOWN, key | flags, {}});
  if (const unsigned c = CharacterOf(key, flags & KF_SHIFT); c != 0) {
    platform::test::Post(w, TMessage{WM_CHAR, c, {}});
  }
  platform::test::ProcessMessages();
}

inline void KeyUp(TFrameWindow& w, unsigned key) {
  platform::test::Post(w, TMessage{WM_KEYUP, key, {}});
  platform::test::ProcessMessages();
}

inline void Key(TFrameWindow& w, unsigned key, unsigned flags = 0) {
  KeyDown(w, key, flags);
  KeyUp(w, key);
}

// Typed letter by letter, as the keyboard delivers it.
inline void Type(TFrameWindow& w, const std::string& letters) {
  for (const char c : letters) Key(w, unsigned(c >= 'a' ? c - 'a' + 'A' : c), c < 'a' ? KF_SHIFT : 0);
}

inline bool Frames(const TRect& r, TPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The arrow keys towards `target` until the mark frames it; false when they do not get there.
inline bool ArrowTo(TFrameWindow& w, TPoint target) {
  for (int step = 0; step < 24; ++step) {
    const TRect m = w.FocusMark();
    if (!m.IsEmpty() && Frames(m, target)) return true;
    const unsigned key = m.IsEmpty()            ? VK_RIGHT
                         : target.y >= m.bottom ? VK_DOWN
                         : target.y < m.top     ? VK_UP
                         : target.x >= m.right  ? VK_RIGHT
                                                : VK_LEFT;
    Key(w, key);
  }
  return false;
}

// Tab until the mark frames `target`.
inline bool TabTo(TFrameWindow& w, TPoint target) {
  for (int step = 0; step < 48; ++step) {
    const TRect m = w.FocusMark();
    if (!m.IsEmpty() && Frames(m, target)) return true;
    Key(w, VK_TAB);
  }
  return false;
}

// The mark's rectangle of a place of the hit map given by its inclusive bounds.
constexpr TRect MarkOf(int left, int right, int top, int bottom) {
  return TRect{left, top, right + 1, bottom + 1 > 453 ? 453 : bottom + 1};
}
inline constexpr TRect kPondMark = MarkOf(265, 359, 267, 351);
inline constexpr TRect kZindyMark = MarkOf(243, 390, 31, 140);
inline constexpr TRect kHelpMark = MarkOf(9, 59, 405, 441);
inline constexpr TRect kStopMark = MarkOf(579, 622, 401, 441);
constexpr TRect CardMark(int slot) { return MarkOf(70 * slot, 70 * slot + 69, 373, 453); }

}  // namespace zq_test
