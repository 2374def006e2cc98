// The rings of where to click, drawn by the window over the picture.
#include "view/cues.h"

#include <vector>

#include "app/hit_map.h"
#include "app/quorble_window.h"

namespace {

// A place's right and bottom are its last pixels, while a TRect ends one past them, hence the + 1.
TRect Around(const hit_map::Place& p) { return TRect{p.left, p.top, p.right + 1, p.bottom + 1}; }

}  // namespace

TCues::TCues(TQuorbleWindow& window) : w_(window) {
  w_.SetCuesShown(platform::ReadSetting(kSetting, 1) != 0);
}

bool TCues::Shown() const { return w_.CuesShown(); }

// Does not look at whether the rings are shown, so a caller that cares, like the waiting caption,
// asks Shown() as well.
bool TCues::MustDraw() const {
  return w_.tableShown && !w_.puzzleMode && w_.playerTurn == 1 && w_.playerMustDraw == 1 &&
         w_.cardsDrawn < 28;
}

void TCues::Follow() {
  std::vector<TRect> rings;
  if (MustDraw()) {
    rings.push_back(Around(hit_map::kPond));
  } else if (w_.tableShown && !w_.puzzleMode && w_.playerTurn == 0 && w_.zindyAskedSlot != 0 &&
             w_.gameInProgress) {
    // Her question's two places: the whole row of his cards, never one of them.
    int first = 0, last = 0;
    // Cards in slots 2, 3 and 5 give first = 2 and last = 5: one ring, spanning the empty slot 4
    // too.
    for (int k = 1; k <= 7; ++k) {
      if (w_.playerHand[k].count == 0) continue;
      if (first == 0) first = k;
      last = k;
    }
    if (first != 0) {
      rings.push_back(TRect{hit_map::PlayerSlot(first).left, hit_map::kPlayerRow.top,
                            hit_map::PlayerSlot(last).right + 1, hit_map::kPlayerRow.bottom + 1});
    }
    if (w_.cardsDrawn < 28) rings.push_back(Around(hit_map::kPond));
  }
  // Handed over even when empty or while the cues are switched off, so the window's list follows
  // the game's present state.
  w_.SetCueMarks(std::move(rings));
}

void TCues::Ignored() {
  if (MustDraw()) w_.PulseCues();
}

void TCues::Toggle() {
  const bool shown = !w_.CuesShown();
  w_.SetCuesShown(shown);
  platform::WriteSetting(kSetting, shown ? 1 : 0);
}
