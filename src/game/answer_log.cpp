// The fact of an answer is the kind Zindy asked for. A game has one kind for each sum, and its four
// cards carry the same addends, so however many cards of that sum the child holds they are one
// fact, answered with one click. When he holds none, the fact is the card in her hand, which he has
// not seen: such answers are kept, but the grid of facts counts only those about a fact in his
// hand.
#include "game/answer_log.h"

#include <cstring>
#include <string_view>

#include "app/quorble_window.h"
#include "game/turn_common.h"
#include "platform/learned_view.h"
#include "platform/system.h"

using platform::AnswerKind;

platform::Fact TAnswerLog::FactOf(int kind) const {
  const CardKind& card = w_.cardKinds[kind];
  return platform::Fact{card.addendA, card.addendB};
}

std::string TAnswerLog::Child() const {
  const char* name = w_.setupRecord.playerName;
  return platform::Latin1ToUtf8(
      std::string_view(name, strnlen(name, sizeof w_.setupRecord.playerName)));
}

int TAnswerLog::AskedKind() const { return w_.zindyHand[w_.zindyAskedSlot].kind; }

void TAnswerLog::QuestionAsked(bool firstTime) {
  questionEnd_ = platform::GetTickCount();
  if (firstTime) attempts_ = 0;
}

void TAnswerLog::Record(AnswerKind kind, bool pond, int clickedKind) {
  const int held = game::SlotHolding(w_.playerHand, AskedKind());
  platform::AnswerRecord r;
  r.child = Child();
  r.asked = FactOf(AskedKind());
  r.held = held != 0 ? w_.playerHand[held].count : 0;
  r.attempt = ++attempts_;
  r.kind = kind;
  r.clickedPond = pond;
  if (!pond) r.clicked = FactOf(clickedKind);
  r.ms = platform::GetTickCount() - questionEnd_;
  store.Record(std::move(r));
}

void TAnswerLog::AnsweredByCard(int slot) {
  const int kind = w_.playerHand[slot].kind;
  const bool holding = game::SlotHolding(w_.playerHand, AskedKind()) != 0;
  Record(kind == AskedKind() ? AnswerKind::Right
         : holding           ? AnswerKind::OtherCardWhileHolding
                             : AnswerKind::CardNotHolding,
         false, kind);
}

void TAnswerLog::AnsweredByPond() {
  const bool holding = game::SlotHolding(w_.playerHand, AskedKind()) != 0;
  Record(holding ? AnswerKind::PondWhileHolding : AnswerKind::Right, true, 0);
}

void TAnswerLog::ChildAsked(int kind) {
  store.Record(platform::AskRecord{Child(), 0, FactOf(kind)});
}

void TAnswerLog::ShowView() { platform::ShowLearnedView(w_, store, Child()); }
