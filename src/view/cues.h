// Cues of where the game waits for the child, never of what to choose: a ring around the pond
// while he must take a card from it, and around his cards and the pond while Zindy waits for his
// answer (which card makes her number is still his to find). A click that the game lets pass
// while he must draw makes the ring stand out once. Kept between runs; on unless turned off.
#pragma once

#include <string_view>

class TQuorbleWindow;

class TCues {
 public:
  explicit TCues(TQuorbleWindow& window);
  TCues(const TCues&) = delete;
  TCues& operator=(const TCues&) = delete;

  // After every handler: the rings for what the game waits for now.
  void Follow();
  // A left click that changed nothing of the game while it waited for the pond.
  void Ignored();
  void Toggle();
  bool Shown() const;
  // The child must take a card from the pond.
  bool MustDraw() const;
  static constexpr std::string_view kSetting = "cues";

 private:
  TQuorbleWindow& w_;
};
