// Books: four cards of a kind are announced and fly to their side's pile. When the pond and both
// hands are empty the game is over: Zindy names the winner and the reward puzzle takes the screen.
#include <cstdlib>

#include "app/quorble_window.h"
#include "game/turn_common.h"

using namespace game;

namespace {

constexpr unsigned kBlinkTimer = 1;
constexpr int kBookSize = 4;
constexpr int kBooksToWin = 4;  // of seven: there is no tie
constexpr TPoint kPlayerPile{10, 290};
constexpr TPoint kZindyPile{550, 290};

}  // namespace

void TQuorbleWindow::CheckBooks(Side side) {
  const bool player = side == Side::Player;
  HandSlot* hand = player ? playerHand : zindyHand;
  // One pass finds every book: only one kind of a hand changes between two checks.
  for (int slot = 1; slot <= 7; ++slot) {
    if (hand[slot].count != kBookSize) continue;
    SayRepeatable(*this, player ? kSaidYourBook : kSaidMyBook,
                  cardKinds[hand[slot].kind].valueIndex);
    FlyBook(side, slot);
    if (player) {
      RemovePlayerSlot(slot);
      playerBooks += 1;
      playerPileShown = 1;
    } else {
      zindyBooks += 1;
      zindyPileShown = 1;
    }
    DrawBookPiles();
  }
}

void TQuorbleWindow::FlyBook(Side side, int slot) {
  const bool player = side == Side::Player;
  const int entry = player ? slot + kPlayerRow : slot;
  const TPoint from{slotPos[entry].x, slotPos[entry].y - kStackRows};
  const TPoint pile = player ? kPlayerPile : kZindyPile;
  const int dx = std::abs(from.x - pile.x) / kFlightFrames;
  const int dy = std::abs(from.y - pile.y) / kFlightFrames;
  if (player) {
    // His slot is emptied by CheckBooks once the book has landed; the table shows through now.
    RestoreSlotArea(entry);
    Wait(100);
    FlightFrames(from.x, from.y, pile.x, pile.y, dx, dy);
  } else {
    FlightFrames(from.x, from.y, pile.x, pile.y, dx, dy, [this, slot] {
      RemoveZindySlot(slot);
      DrawZindyHand();
    });
  }
}

void TQuorbleWindow::CheckGameEnd() {
  if (zindySlotsUsed != 0 || playerSlotsUsed != 0 || cardsDrawn != kCards) return;
  gameInProgress = 0;
  KillTimer(kBlinkTimer);
  Speak(playerBooks >= kBooksToWin ? clipYouWon : clipIWon);
  FreeClips(1);
  LoadClips(0);
  Speak(clipHaveFun);
  DrawPuzzleBackground();
  SetPieceCount(1);
  puzzleMode = 1;
}
