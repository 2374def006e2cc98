// Keyboard play: a focus mark over the places of the screen that is up (the child's cards, the
// pond, Zindy and the two buttons of the table; the pieces and buttons of the puzzle), moved with
// the arrow keys and Tab. Enter and Space press the focused place as the left mouse button does,
// Menu and R press it as the right one does, F1 is the screen's help button and Escape its way out
// (the stop sign, the puzzle's back button). The mark is shown over the picture by the window and
// never drawn into it.
#pragma once

#include <vector>

#include "platform/types.h"

class TQuorbleWindow;

class TKeyboardFocus {
 public:
  explicit TKeyboardFocus(TQuorbleWindow& window) : w_(window) {}
  TKeyboardFocus(const TKeyboardFocus&) = delete;
  TKeyboardFocus& operator=(const TKeyboardFocus&) = delete;

  // A key pressed on the window (a virtual-key code, with KF_SHIFT and KF_REPEAT in `flags`).
  void KeyDown(unsigned key, unsigned flags);
  void KeyUp(unsigned key);
  // The mouse has been clicked: the mark goes away until the next key of keyboard play.
  void Hide();
  // After the hand or the screen changed: the mark moves with what it stood on.
  void Follow();

  // Keys of keyboard play that type a character; they are commands, not typing.
  static bool IsCommandCharacter(unsigned character);

 private:
  enum class Target { Card, Pond, Zindy, Help, Stop, Piece, Button };
  struct Focus {
    Target target = Target::Card;
    int index = 0;  // the card's slot, the piece's slot, or the button's entry of the hit map
    int kind = 0;   // of a card: the focus goes with the card when the hand closes up
  };
  struct Spot {
    Focus focus;
    TRect rect;   // the place, in game pixels
    TPoint point; // where its click lands
  };

  std::vector<Spot> Spots() const;
  int Current(const std::vector<Spot>& spots) const;  // index into `spots`, -1 when none
  Focus Start() const;
  void Move(int dx, int dy);
  void Step(bool backwards);
  void Press(const Spot& spot, bool right);
  // Presses the place `target` of the screen that is up without moving the focus.
  void PressPlace(Target target);
  void Show();

  TQuorbleWindow& w_;
  Focus focus_{};
  bool onPuzzle_ = false;  // the screen `focus_` belongs to
  bool shown_ = false;
  bool pressed_ = false;   // Enter or Space is held on a place
  TPoint pressedAt_{};
};
