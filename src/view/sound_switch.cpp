// The sound switch and the volume, kept as settings and told in the caption strip.
#include "view/sound_switch.h"

#include <algorithm>
#include <string>

#include "app/quorble_window.h"

namespace {

// Applies the stored on/off state and volume to the platform at construction, without a notice.
// Later changes go to the platform first, then to the settings, then to the captions; the class
// keeps no copy and asks the platform for the current values.
constexpr const char* kOnSetting = "sound";
constexpr const char* kVolumeSetting = "volume";

}  // namespace

TSoundSwitch::TSoundSwitch(TQuorbleWindow& window) : w_(window) {
  platform::SetSoundOn(platform::ReadSetting(kOnSetting, 1) != 0);
  platform::SetSoundVolume(platform::ReadSetting(kVolumeSetting, 100));
}

void TSoundSwitch::Toggle() {
  const bool on = !platform::SoundOn();
  platform::SetSoundOn(on);
  platform::WriteSetting(kOnSetting, on ? 1 : 0);
  Tell(false);
}

void TSoundSwitch::Step(int direction) {
  const int now = platform::SoundVolume();
  int next = now;
  if (direction > 0) {
    // The first level strictly above `now`, so a volume between levels still moves: with levels 50
    // and 75, 60 goes up to 75. The levels must be in ascending order.
    const auto* up = std::upper_bound(std::begin(kVolumeLevelsPercent),
                                      std::end(kVolumeLevelsPercent), now);
    if (up != std::end(kVolumeLevelsPercent)) next = *up;
  } else {
    // The entry before the first level not below `now` is the next lower one.
    const auto* down = std::lower_bound(std::begin(kVolumeLevelsPercent),
                                        std::end(kVolumeLevelsPercent), now);
    if (down != std::begin(kVolumeLevelsPercent)) next = *(down - 1);
  }
  // At an end the level is said again, so the child sees that the key was heard.
  SetVolume(next);
}

void TSoundSwitch::SetVolume(int percent) {
  platform::SetSoundVolume(percent);
  platform::WriteSetting(kVolumeSetting, platform::SoundVolume());
  Tell(true);
  // A grown-up hears the new level at once: Zindy's thinking hum at the table, the puzzle's click
  // on the puzzle. Not through the clip bank, which would put its words in the strip.
  if (platform::SoundOn()) {
    platform::PlaySound(&w_.clipData[w_.puzzleMode ? clipClick : clipHmm],
                        SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
  }
}

void TSoundSwitch::Tell(bool volumeChanged) {
  const std::string volume = "volume " + std::to_string(platform::SoundVolume()) + "%";
  if (!platform::SoundOn()) {
    w_.captions.Notice(volumeChanged ? "Sound off (" + volume + ")" : "Sound off");
  } else {
    w_.captions.Notice(volumeChanged || platform::SoundVolume() < 100 ? "Sound on, " + volume
                                                                      : "Sound on");
  }
}
