// The sound switch and the volume, for a quiet room: M or the window's menu turns Zindy's voice
// off and on, + and - (or the menu) make her louder or softer. Both are kept between runs and said
// for a moment in the caption strip. With the sound off the game goes on exactly as before, with
// her mouth and the captions; only the speakers stay quiet.
#pragma once

class TQuorbleWindow;

class TSoundSwitch {
 public:
  // Sets the player as the settings "sound" and "volume" say (on, at full volume, when missing).
  explicit TSoundSwitch(TQuorbleWindow& window);
  TSoundSwitch(const TSoundSwitch&) = delete;
  TSoundSwitch& operator=(const TSoundSwitch&) = delete;

  void Toggle();
  // One level of kVolumeLevelsPercent up (+1) or down (-1); the ends stay where they are.
  void Step(int direction);
  void SetVolume(int percent);

 private:
  void Tell(bool volumeChanged);

  TQuorbleWindow& w_;
};
