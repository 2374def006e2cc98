// The sound switch and the volume: the keys and the window menu's commands, what the strip says
// for a moment, what is kept for the next run, and a game that speaks exactly as before with
// nothing reaching the sound device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../keyboard/keys.h"
#include "game_fixture.h"

namespace {

using zq_test::GameTable;
using zq_test::Key;
using zq_test::KeyDown;
using zq_test::KeyUp;

// Each test starts as a fresh install does: the sound on at full volume, nothing kept.
class SoundSwitch : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    platform::test::UseSettingsFile({});
    platform::SetSoundOn(true);
    platform::SetSoundVolume(100);
  }
  static void Command(TFrameWindow& w, std::uint32_t command) {
    platform::test::Post(w, TMessage{WM_COMMAND, command, {}});
    platform::test::ProcessMessages();
  }
};

TEST_F(SoundSwitch, KeysAndMenuSwitchAndSetTheVolumeAndSaySoForAMoment) {
  struct Case {
    const char* what;
    std::function<void(GameTable&)> act;
    bool on;
    int volume;
    std::string notice;
  } cases[] = {
      {"M", [](GameTable& t) { Key(t.w, 'M'); }, false, 100, "Sound off"},
      {"M again",
       [](GameTable& t) {
         Key(t.w, 'M');
         Key(t.w, 'M');
       },
       true, 100, "Sound on"},
      {"M held down switches once",
       [](GameTable& t) {
         KeyDown(t.w, 'M');
         KeyDown(t.w, 'M', KF_REPEAT);
         KeyDown(t.w, 'M', KF_REPEAT);
         KeyUp(t.w, 'M');
       },
       false, 100, "Sound off"},
      {"- twice",
       [](GameTable& t) {
         Key(t.w, VK_OEM_MINUS);
         Key(t.w, VK_OEM_MINUS);
       },
       true, 50, "Sound on, volume 50%"},
      {"- five times stops at the softest",
       [](GameTable& t) {
         for (int i = 0; i < 5; ++i) Key(t.w, VK_OEM_MINUS);
       },
       true, 25, "Sound on, volume 25%"},
      {"+ at full volume stays there", [](GameTable& t) { Key(t.w, VK_OEM_PLUS); }, true, 100,
       "Sound on, volume 100%"},
      {"+ from a volume between the levels goes to the next",
       [](GameTable& t) {
         platform::SetSoundVolume(60);
         Key(t.w, VK_OEM_PLUS);
       },
       true, 75, "Sound on, volume 75%"},
      {"- while the sound is off",
       [](GameTable& t) {
         Key(t.w, 'M');
         Key(t.w, VK_OEM_MINUS);
       },
       false, 75, "Sound off (volume 75%)"},
      {"the menu's sound item", [](GameTable& t) { Command(t.w, CM_SOUND); }, false, 100,
       "Sound off"},
      {"the menu's volume", [](GameTable& t) { Command(t.w, CM_VOLUME + 25); }, true, 25,
       "Sound on, volume 25%"},
      {"a volume beyond the menu's commands", [](GameTable& t) { Command(t.w, CM_VOLUME + 101); },
       true, 100, "Your turn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    GameTable t;
    t.PlayerToAsk();
    c.act(t);
    EXPECT_EQ(platform::SoundOn(), c.on);
    EXPECT_EQ(platform::SoundVolume(), c.volume);
    EXPECT_EQ(t.w.CaptionText(), c.notice);
    // The next run starts as this one was left.
    platform::SetSoundOn(!c.on);
    platform::SetSoundVolume(0);
    GameTable next;
    EXPECT_EQ(platform::SoundOn(), c.on);
    EXPECT_EQ(platform::SoundVolume(), c.volume);
  }
}

TEST_F(SoundSwitch, TheNoticeGivesWayToTheWaitingLineAndToZindysWords) {
  GameTable t;
  t.Lay({.player = {{6, 1}}, .zindy = {{3, 1}}});
  t.PlayerToAsk();
  Key(t.w, 'M');
  platform::test::AdvanceClock(TCaptions::kNoticeMs - 100);
  platform::test::ProcessMessages();
  EXPECT_EQ(t.w.CaptionText(), "Sound off");
  platform::test::AdvanceClock(100);
  platform::test::ProcessMessages();
  EXPECT_EQ(t.w.CaptionText(), "Your turn");
  EXPECT_FALSE(t.w.TimerRunning(TCaptions::kNoticeTimer));

  Key(t.w, 'M');
  t.Click(GameTable::CardPlace(4), true);
  EXPECT_EQ(t.w.CaptionText(), "Your turn") << "Zindy's words ended the notice";
  EXPECT_FALSE(t.w.TimerRunning(TCaptions::kNoticeTimer));
}

// Off, the game goes through every step at its time, with the mouth and the captions, and the
// sound device is given nothing; on again, the next clip plays.
TEST_F(SoundSwitch, OffTheGameSpeaksAsBeforeAndNothingReachesTheDevice) {
  struct Run {
    std::vector<std::tuple<std::string, std::uint32_t, int, int>> steps;
    std::vector<std::string> captions;
    std::uint32_t queuedBytes = 0;
  };
  auto readCard = [](bool on) {
    GameTable t;
    t.Lay({.player = {{6, 1}}, .zindy = {{3, 1}}});
    t.PlayerToAsk();
    if (!on) Key(t.w, 'M');
    Run run;
    t.OnIdle([&] {
      if (run.captions.empty() || run.captions.back() != t.w.CaptionText()) {
        run.captions.push_back(t.w.CaptionText());
      }
      run.queuedBytes = std::max(run.queuedBytes, platform::QueuedAudioBytes());
    });
    const std::size_t mark = t.SoundMark();
    t.Click(GameTable::CardPlace(4), true);
    for (const zq_test::SpokenStep& step : t.SpokenSince(mark)) {
      run.steps.emplace_back(step.clip, step.tick - t.SoundsSince(mark).front().tick,
                             step.speakingMs, step.pauseMs);
    }
    return run;
  };
  const Run on = readCard(true);
  const Run off = readCard(false);
  ASSERT_EQ(on.steps.size(), 2u);
  EXPECT_EQ(off.steps, on.steps);
  EXPECT_EQ(off.captions, on.captions);
  EXPECT_GT(on.queuedBytes, 0u);
  EXPECT_EQ(off.queuedBytes, 0u);
  Reset();  // M was kept for the next run
  EXPECT_GT(readCard(true).queuedBytes, 0u) << "the device opens again";
}

}  // namespace

// A grown-up hears the new level at once: Zindy's hum on the table, the puzzle's click on the
// puzzle; nothing while the sound is off.
TEST_F(SoundSwitch, TheVolumeKeysPlayASoundAtTheNewLevel) {
  struct Case {
    const char* what;
    bool puzzle, off;
    std::vector<std::string> heard;
  } cases[] = {
      {"on the table", false, false, {"hmm.wav"}},
      {"on the puzzle", true, false, {"click.wav"}},
      {"with the sound off", false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    GameTable t;
    t.PlayerToAsk();
    if (c.puzzle) {
      t.w.FreeClips(1);
      t.w.LoadClips(0);
      t.w.puzzleMode = 1;
    }
    if (c.off) Key(t.w, 'M');
    const std::size_t mark = t.SoundMark();
    Key(t.w, VK_OEM_MINUS);
    EXPECT_EQ(t.ClipsSince(mark), c.heard);
    EXPECT_EQ(platform::SoundVolume(), 75);
  }
}
