// The deck and the deal: the value table, a new game's seven kinds, drawing a card from the pond
// into a hand, and taking a slot out of a hand.
#include "app/quorble_window.h"

namespace {

constexpr int kKinds = 7;
constexpr int kCopies = 4;
constexpr int kCards = kKinds * kCopies;

// Empty slots are taken from the middle of the row outwards, left first.
constexpr int kFillOrder[8] = {0, 4, 3, 5, 2, 6, 1, 7};

// The values above 18 stand for products of the times tables of the higher levels.
constexpr int kHighValues[21] = {20, 21, 24, 25, 27, 28, 30, 32, 35, 36, 40,
                                 42, 45, 48, 49, 54, 56, 63, 64, 72, 81};

bool AllCopiesUsed(const CardKind& kind) {
  for (int c = 1; c <= kCopies; ++c) {
    if (kind.copyUsed[c] == 0) return false;
  }
  return true;
}

int ValueIndexOf(const ValueEntry (&table)[41], int value) {
  for (int j = 1; j <= 40; ++j) {
    if (table[j].value == value) return j;
  }
  return 0;
}

// Draws one card of the pond into `hand`; returns the slot it went to, or 0 when none was drawn.
int DrawInto(TQuorbleWindow& w, HandSlot (&hand)[8], std::int32_t& slotsUsed,
             std::int32_t& lastDraw) {
  if (w.cardsDrawn >= kCards) {
    w.MessageBox("trying to draw from empty deck", "", MB_OK);
    return 0;
  }
  // Every kind with a copy left is equally likely, however many copies it has left.
  int kind = w.Random() % kKinds + 1;
  while (AllCopiesUsed(w.cardKinds[kind])) kind = w.Random() % kKinds + 1;
  w.UseCopy(kind);
  lastDraw = kind;

  int target = 0;
  for (int s = 1; s <= 7; ++s) {
    if (hand[s].kind == kind) target = s;
  }
  if (target != 0) {
    hand[target].count += 1;
  } else {
    target = kFillOrder[slotsUsed + 1];
    hand[target].kind = kind;
    hand[target].count = 1;
    slotsUsed += 1;
  }
  w.cardsDrawn += 1;
  if (w.cardsDrawn == 27 || w.cardsDrawn == 28) w.DrawPond();
  return target;
}

// Takes `slot` out of a hand. Zindy's hand fills the gap with her last-taken slot; the player's
// keeps his cards in their order by closing up towards that slot.
bool RemoveFrom(TQuorbleWindow& w, HandSlot (&hand)[8], std::int32_t& slotsUsed, int slot,
                bool keepOrder) {
  if (slotsUsed <= 0) {
    w.MessageBox("Trying to get rid of card that doesn't exist", "ERROR", MB_OK);
    return false;
  }
  const int last = kFillOrder[slotsUsed];
  if (keepOrder) {
    const int step = last > slot ? 1 : -1;
    for (int s = slot; s != last; s += step) hand[s] = hand[s + step];
  } else if (slot != last) {
    hand[slot] = hand[last];
  }
  hand[last] = HandSlot{};
  slotsUsed -= 1;
  return true;
}

}  // namespace

void TQuorbleWindow::BuildValueTable() {
  valueTable[0].value = 0;
  for (int j = 1; j <= 19; ++j) valueTable[j].value = j - 1;
  for (int j = 20; j <= 40; ++j) valueTable[j].value = kHighValues[j - 20];
}

void TQuorbleWindow::NewGame() {
  playerPileShown = zindyPileShown = playerAsked = lastSpeech = lastNumber = 0;
  playerBooks = zindyBooks = cardsDrawn = zindySlotsUsed = playerSlotsUsed = playerMustDraw = 0;
  for (int j = 0; j <= maxValueIndex; ++j) valueTable[j].inUse = 0;
  for (int i = 0; i <= 7; ++i) {
    zindyHand[i] = HandSlot{};
    playerHand[i] = HandSlot{};
    cardKinds[i].valueIndex = 0;
    for (std::int32_t& used : cardKinds[i].copyUsed) used = 0;
  }

  // Seven kinds with seven different sums; a kind drawn again never has a zero addend.
  for (int k = 1; k <= kKinds; ++k) {
    CardKind& kind = cardKinds[k];
    kind.addendA = Random() % 7;
    kind.addendB = Random() % 7;
    kind.valueIndex = ValueIndexOf(valueTable, kind.addendA + kind.addendB);
    while (valueTable[kind.valueIndex].inUse == 1) {
      kind.addendA = Random() % 6 + 1;
      kind.addendB = Random() % 6 + 1;
      kind.valueIndex = ValueIndexOf(valueTable, kind.addendA + kind.addendB);
    }
    valueTable[kind.valueIndex].inUse = 1;
  }

  for (int card = 0; card < 7; ++card) {
    DrawToPlayer(false);
    DrawToZindy(false);
  }
  playerTurn = 1;
  gameInProgress = 1;
  pendingBookCheck = 1;
  puzzleMode = 0;

  pieceCount = 1;
  arrangedCount = 0;
  picture = 1;
  arrowPicture = 0;
  for (int i = 0; i <= 32; ++i) slotTaken[i] = pieceTaken[i] = selected[i] = 0;
  placedCount = 0;
}

void TQuorbleWindow::DrawToPlayer(bool animate) {
  const int slot = DrawInto(*this, playerHand, playerSlotsUsed, playerLastDraw);
  if (slot != 0 && animate) AnimateCardFlight(1, slot);
}

void TQuorbleWindow::DrawToZindy(bool animate) {
  const int slot = DrawInto(*this, zindyHand, zindySlotsUsed, zindyLastDraw);
  if (slot != 0 && animate) AnimateCardFlight(0, slot);
}

void TQuorbleWindow::UseCopy(int kind) {
  for (int c = 1; c <= kCopies; ++c) {
    if (cardKinds[kind].copyUsed[c] == 0) {
      cardKinds[kind].copyUsed[c] = 1;
      return;
    }
  }
  MessageBox("all of this card used", "ERROR", MB_OK);
}

void TQuorbleWindow::RemovePlayerSlot(int slot) {
  if (RemoveFrom(*this, playerHand, playerSlotsUsed, slot, true)) DrawPlayerHand();
}

void TQuorbleWindow::RemoveZindySlot(int slot) {
  if (RemoveFrom(*this, zindyHand, zindySlotsUsed, slot, false)) DrawZindyHand();
}
