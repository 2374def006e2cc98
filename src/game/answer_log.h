// What the child answers to Zindy's asks and what he asks her, handed to the learning records as
// it happens. It only looks: nothing of the game changes, and nothing waits for the disk.
#pragma once

#include <cstdint>

#include "platform/learning_store.h"

class TQuorbleWindow;

class TAnswerLog {
 public:
  explicit TAnswerLog(TQuorbleWindow& w) : w_(w) {}

  // Zindy has finished asking, or reminding him of, the kind she wants: her mouth has closed, and
  // his answer, which the game takes from now on, is timed from now.
  void QuestionAsked(bool firstTime);
  // His answer, before the game acts on it.
  void AnsweredByCard(int slot);
  void AnsweredByPond();
  // He asked her for a kind.
  void ChildAsked(int kind);

  // The grown-ups' view (the window menu, F9).
  void ShowView();

  platform::LearningStore store;

 private:
  void Record(platform::AnswerKind kind, bool pond, int clickedKind);
  platform::Fact FactOf(int kind) const;
  int AskedKind() const;  // the kind in the slot she asked for
  std::string Child() const;

  TQuorbleWindow& w_;
  std::uint32_t questionEnd_ = 0;
  int attempts_ = 0;
};
