// The child's clicks on his cards and on the pond: during his turn he asks Zindy for a kind or
// goes fishing; during hers the same clicks answer her. Cards she hands over fly to his row.
#include "app/quorble_window.h"
#include "game/turn_common.h"

using namespace game;

namespace {

// Zindy reads the asked card as its two addends, without the sum.
constexpr SpeechStep kReadCard[] = {{kNumberWord, 100}, {clipPlus, 100}, {kNumberWord, 500}};
constexpr SpeechStep kThinking[] = {{clipHmm, 500}};

// What follows every card or pond click, whatever it did.
void ClosingSteps(TQuorbleWindow& w) {
  w.CheckGameEnd();
  if (w.puzzleMode == 0 && w.playerTurn == 1) w.DrawPond();  // takes the go-fish sign away
}

// The player has no cards left but the pond has: he gets one, and the turn is Zindy's.
void RefillPlayerAndPassTurn(TQuorbleWindow& w) {
  w.DrawToPlayer(true);
  w.DrawPlayerHand();
  w.playerTurn = 0;
  w.playerAsked = 0;
  if (PondHasCards(w)) w.DrawGoFishSign();
  w.ZindyAsks();
}

void PlayerAsks(TQuorbleWindow& w, int kind) {
  const CardKind& card = w.cardKinds[kind];
  w.playerAskedKind = kind;
  w.playerAsked = 1;
  w.answers.ChildAsked(kind);
  SayAll(w, kReadCard, {card.addendA + 1, card.addendB + 1});
  if (w.Random() % 3 == 2) SayAll(w, kThinking);
  w.lastNumber = card.valueIndex;

  if (const int zindySlot = SlotHolding(w.zindyHand, kind); zindySlot != 0) {
    w.TakeFromZindy(kind, w.zindyHand[zindySlot].count);
    w.playerAsked = 0;
    w.CheckBooks(Side::Player);
    if (w.playerSlotsUsed > 0) w.lastSpeech = kSaidYouGo;  // a click on Zindy says "you go"
    if (w.zindySlotsUsed == 0 && PondHasCards(w)) {
      w.DrawToZindy(true);
      w.DrawZindyHand();
    }
    if (w.playerSlotsUsed == 0 && PondHasCards(w)) RefillPlayerAndPassTurn(w);
    return;
  }
  SayRepeatable(w, w.Random() % 2 == 1 ? kSaidPickCard : kSaidGoFish);
  w.playerMustDraw = 1;
  w.playerTurn = 1;
}

void PlayerDraws(TQuorbleWindow& w) {
  w.DrawToPlayer(true);
  w.DrawPlayerHand();
  w.CheckBooks(Side::Player);
  w.playerMustDraw = 0;
  if (w.playerLastDraw == w.playerAskedKind) {
    w.playerAsked = 0;
    w.playerTurn = 1;
    if (w.playerSlotsUsed > 0) SayRepeatable(w, kSaidYouGo);
  } else {
    w.playerTurn = 0;
    if (PondHasCards(w)) w.DrawGoFishSign();
    w.ZindyAsks();
  }
  // The drawn card made his last book.
  if (w.playerSlotsUsed == 0 && PondHasCards(w)) RefillPlayerAndPassTurn(w);
}

}  // namespace

void TQuorbleWindow::PlayerCardClicked(int slot) {
  if (slot >= 1 && slot <= 7 && playerHand[slot].count > 0) {
    if (playerTurn == 0) {
      AnswerByCard(slot);
    } else if (playerAsked == 0) {
      PlayerAsks(*this, playerHand[slot].kind);
    }
  }
  ClosingSteps(*this);
}

void TQuorbleWindow::PondClicked() {
  if (PondHasCards(*this)) {
    if (playerTurn == 0) {
      AnswerByPond();
    } else if (playerMustDraw == 1 || playerSlotsUsed == 0) {
      PlayerDraws(*this);
    }
  }
  ClosingSteps(*this);
}

void TQuorbleWindow::TakeFromZindy(int kind, int count) {
  const int slot = SlotHolding(playerHand, kind);
  if (slot == 0) return;  // he asks only for kinds he holds
  playerHand[slot].count += count;
  playerLastDraw = slot;
  FlyZindyToPlayer(kind);
  DrawPlayerHand();
}

void TQuorbleWindow::FlyZindyToPlayer(int kind) {
  const int source = SlotHolding(zindyHand, kind);
  if (source == 0) return;
  // Her row closes up before the cards leave it; the flight itself starts from where they lay.
  RemoveZindySlot(source);
  DrawZindyHand();
  FlySlotToSlot(*this, source, playerLastDraw + kPlayerRow);
}
