// Zindy's side of the game: she asks for a kind she holds, and the child answers with his cards
// of that kind or by sending her to the pond. Wrong answers earn a reminder and change nothing.
#include "app/quorble_window.h"
#include "game/turn_common.h"

using namespace game;

namespace {

// The first slot of her occupied block for 1..7 occupied slots.
constexpr int kFirstOccupiedSlot[8] = {0, 4, 3, 3, 2, 2, 1, 1};

constexpr SpeechStep kThatsCard[] = {{clipThats, 250}, {kNumberWord, 500}};
constexpr SpeechStep kOops[] = {{clipOops, 250}};
constexpr SpeechStep kIPick[] = {{clipIPick, 500}};

int AskedKind(const TQuorbleWindow& w) { return w.zindyHand[w.zindyAskedSlot].kind; }

// Her hand is empty and the pond is not: she gets a card, and the turn is the child's.
void RefillZindyAndPassTurn(TQuorbleWindow& w) {
  w.DrawToZindy(true);
  w.DrawZindyHand();
  w.playerTurn = 1;
  w.playerAsked = 0;
  w.TurnSpeech();
}

}  // namespace

void TQuorbleWindow::ZindyAsks() {
  // Every occupied slot is equally likely, however many cards it holds.
  const int used = zindySlotsUsed;
  int slot = 0;
  if (used == 1) {
    slot = 4;
  } else if (used >= 2 && used <= 7) {
    slot = kFirstOccupiedSlot[used] + Random() % used;
  }
  zindyAskedKind = zindyHand[slot].kind;
  zindyAskedSlot = slot;
  if (slot == 0 && PondHasCards(*this)) {
    DrawToZindy(true);
    DrawZindyHand();
    zindyAskedSlot = 4;  // the first card of an empty hand
    zindyAskedKind = zindyHand[4].kind;
  }
  if (zindyAskedSlot == 0) return;
  const int number = cardKinds[zindyAskedKind].valueIndex;
  SayRepeatable(*this, Random() % 2 == 0 ? kSaidGimme : kSaidCardWith, number);
  answers.QuestionAsked(true);
}

void TQuorbleWindow::AnswerByCard(int slot) {
  const int kind = playerHand[slot].kind;
  const int asked = AskedKind(*this);
  const int askedNumber = cardKinds[asked].valueIndex;
  answers.AnsweredByCard(slot);
  if (kind != asked) {
    if (SlotHolding(playerHand, asked) != 0) {
      SayRepeatable(*this, kSaidComeOn, askedNumber);
    } else {
      SayAll(*this, kThatsCard, {cardKinds[kind].valueIndex});
      SayRepeatable(*this, kSaidGimme, askedNumber);
    }
    answers.QuestionAsked(false);
    return;
  }

  GiveToZindy(kind, playerHand[slot].count);
  RemovePlayerSlot(slot);
  CheckBooks(Side::Zindy);
  if (playerSlotsUsed == 0 && PondHasCards(*this)) {
    DrawToPlayer(true);
    DrawPlayerHand();
  }
  if (zindySlotsUsed == 0 && PondHasCards(*this)) {
    RefillZindyAndPassTurn(*this);  // her book emptied her hand
  } else if (playerSlotsUsed > 0 || PondHasCards(*this)) {
    if (PondHasCards(*this)) DrawGoFishSign();
    ZindyAsks();
    playerTurn = 0;
  }
}

void TQuorbleWindow::AnswerByPond() {
  const int asked = AskedKind(*this);
  answers.AnsweredByPond();
  if (SlotHolding(playerHand, asked) != 0) {
    SayAll(*this, kOops);
    SayRepeatable(*this, kSaidGimme, cardKinds[asked].valueIndex);
    answers.QuestionAsked(false);
    return;
  }

  DrawToZindy(true);
  DrawZindyHand();
  CheckBooks(Side::Zindy);
  if (zindyLastDraw != zindyAskedKind) {
    playerTurn = 1;
    playerAsked = 0;
    TurnSpeech();
  } else if (zindySlotsUsed > 0) {
    SayAll(*this, kIPick);  // she drew what she asked for and goes again
    playerTurn = 0;
    if (PondHasCards(*this)) DrawGoFishSign();
    ZindyAsks();
  }
  // The drawn card made her last book.
  if (zindySlotsUsed == 0 && PondHasCards(*this)) RefillZindyAndPassTurn(*this);
}

void TQuorbleWindow::GiveToZindy(int kind, int count) {
  const int slot = SlotHolding(zindyHand, kind);
  if (slot == 0) return;  // she asks only for kinds she holds
  zindyHand[slot].count += count;
  zindyLastDraw = slot;
  FlyPlayerToZindy(kind);
  DrawZindyHand();
}

void TQuorbleWindow::FlyPlayerToZindy(int kind) {
  const int source = SlotHolding(playerHand, kind);
  if (source == 0) return;
  // His slot is emptied by the caller once the cards have arrived; the table shows through now.
  RestoreSlotArea(source + kPlayerRow);
  Wait(100);
  FlySlotToSlot(*this, source + kPlayerRow, zindyLastDraw);
}

void TQuorbleWindow::ZindyClicked() {
  if (const RepeatableUtterance* u = FindRepeatable(lastSpeech))
    SayUtterance(*this, *u, lastNumber);
}

void TQuorbleWindow::TurnSpeech() {
  SayRepeatable(*this, Random() % 2 == 0 ? kSaidYourTurn : kSaidTurnNow);
}
