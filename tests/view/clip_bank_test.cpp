// The clip bank: the two sets, what each entry plays and for how long Zindy speaks it.
#include <filesystem>
#include <set>
#include <string>

#include "table_fixture.h"

namespace zq_test {
namespace {

using platform::GetTickCount;
using platform::test::Live;
using platform::test::SoundLog;

// speakingMs is how long the mouth moves for the entry, a figure of its own that is not read from
// the sound file; with 0 the mouth doesn't move.
struct ClipRow {
  int entry;
  const char* file;
  bool gameSet;
  int speakingMs;
};

// The clip table as the game is specified, written out here on its own.
constexpr ClipRow kClipTable[] = {
    {0, "iwon.wav", true, 1990},       {1, "youwon.wav", true, 1550},
    {2, "thats.wav", true, 870},       {3, "comeon.wav", true, 2150},
    {4, "cardwith.wav", true, 1820},   {5, "pickcard.wav", true, 1170},
    {6, "hmm.wav", true, 780},         {7, "ubookof.wav", true, 1500},
    {8, "bookof.wav", true, 1300},     {9, "turnnow.wav", true, 900},
    {10, "yourturn.wav", true, 930},   {11, "ipick.wav", true, 1390},
    {12, "yougo.wav", true, 1000},     {13, "gofish.wav", true, 1000},
    {14, "gimme.wav", true, 2050},     {15, "oops.wav", true, 1820},
    {16, "0.wav", true, 450},          {17, "1.wav", true, 450},
    {18, "2.wav", true, 450},          {19, "3.wav", true, 450},
    {20, "4.wav", true, 450},          {21, "5.wav", true, 450},
    {22, "6.wav", true, 450},          {23, "7.wav", true, 450},
    {24, "8.wav", true, 450},          {25, "9.wav", true, 450},
    {26, "10.wav", true, 450},         {27, "11.wav", true, 450},
    {28, "12.wav", true, 450},         {29, "plus.wav", true, 550},
    {30, "havefun.wav", false, 1250},  {31, "click.wav", false, 0},
    {32, "backgame.wav", false, 2000},
};

// The mouth shows 200 ms frames until the speaking time has passed.
std::uint32_t MouthMs(int speakingMs) { return std::uint32_t((speakingMs + 199) / 200 * 200); }

class ClipBank : public TableTest {
 protected:
  // What is held, entry by entry: the file name, or "" for nothing.
  std::vector<std::string> Held() const {
    // The list keeps a place for entries that hold nothing, so it can be compared position by
    // position with SetOf, and a clip loaded into the wrong entry shows up.
    std::vector<std::string> held;
    for (const auto& clip : w->clipData) held.push_back(clip ? clip.Name() : "");
    return held;
  }
  static std::vector<std::string> SetOf(bool gameSet) {
    std::vector<std::string> names;
    for (const ClipRow& row : kClipTable) names.push_back(row.gameSet == gameSet ? row.file : "");
    return names;
  }
};

// Takes the sets one after the other, because an entry can play its file only while its own set is
// held. The clock is read around Speak, so the start of the clip and the length of the mouth's
// movement are checked apart.
TEST_F(ClipBank, EveryEntryPlaysItsFileForItsSpeakingTime) {
  const int before = Live().clips;
  for (const bool gameSet : {true, false}) {
    w->LoadClips(gameSet);
    for (const ClipRow& row : kClipTable) {
      if (row.gameSet != gameSet) continue;
      EXPECT_EQ(TQuorbleWindow::SpeakingMs(row.entry), row.speakingMs) << row.file;
      platform::test::ClearSoundLog();
      const std::uint32_t start = GetTickCount();
      w->Speak(row.entry);
      ASSERT_EQ(SoundLog().size(), 1u) << row.file;
      EXPECT_EQ(SoundLog()[0].clip, row.file);
      // SND_MEMORY means the clip plays from the bytes already loaded, and SND_ASYNC returns at
      // once, so the time Speak takes comes from the mouth and not from the sound.
      EXPECT_EQ(SoundLog()[0].flags, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
      EXPECT_EQ(SoundLog()[0].tick, start);
      // Whole frames round the time up: 870 ms gives (870 + 199) / 200 = 5 frames, or 1000 ms, and
      // 450 ms gives 600.
      EXPECT_EQ(GetTickCount() - start, MouthMs(row.speakingMs)) << row.file;
    }
    w->FreeClips(gameSet);
  }
  EXPECT_EQ(Live().clips, before);
}

// The numbers start at entry 16, so k stands for entry k + 15 and is valid from 1 to 13. The
// limits matter because the neighbours are real clips: 0 would land on entry 15, "oops.wav", and
// 14 on entry 29, "plus.wav".
TEST_F(ClipBank, SpeakNumberSaysTheNumberBeforeK) {
  w->LoadClips(1);
  struct Case {
    int k;
    const char* plays;  // null: nothing at all
  } cases[] = {{1, "0.wav"}, {2, "1.wav"},  {7, "6.wav"},  {13, "12.wav"},
               {0, nullptr}, {14, nullptr}, {-1, nullptr}, {29, nullptr}};
  for (const Case& c : cases) {
    platform::test::ClearSoundLog();
    w->SpeakNumber(c.k);
    if (c.plays) {
      ASSERT_EQ(SoundLog().size(), 1u) << c.k;
      EXPECT_EQ(SoundLog()[0].clip, c.plays) << c.k;
    } else {
      EXPECT_TRUE(SoundLog().empty()) << c.k;
    }
  }
}

// The sets alternate as the screens change; after each switch exactly the right set is held,
// every file of it once.
TEST_F(ClipBank, OnlyTheSetOfTheScreenThatIsUpIsHeld) {
  // Counts are compared with this starting value, since other clips may be alive besides the
  // bank's.
  const int before = Live().clips;
  const std::vector<std::string> none(clipCount, "");
  struct Step {
    bool load, gameSet;
  } steps[] = {{true, true},   {false, true}, {true, false},
               {false, false}, {true, true},  {false, true}};
  for (const Step& s : steps) {
    if (s.load) {
      w->LoadClips(s.gameSet);
    } else {
      w->FreeClips(s.gameSet);
    }
    const std::vector<std::string> expected = s.load ? SetOf(s.gameSet) : none;
    EXPECT_EQ(Held(), expected) << (s.load ? "load " : "free ") << (s.gameSet ? "game" : "puzzle");
    // Entries 0 to 29 make up the game's 30 clips and entries 30 to 32 the puzzle's 3.
    EXPECT_EQ(Live().clips - before, s.load ? (s.gameSet ? 30 : 3) : 0);
  }
}

// With the puzzle's set held, asking for a game clip is still logged, but with an empty name,
// while a number past the table logs nothing. That is why three calls leave two records.
TEST_F(ClipBank, AnEntryOfTheOtherSetPlaysSilence) {
  w->LoadClips(0);
  w->PlayClip(clipGoFish);
  w->PlayClip(clipHaveFun);
  w->PlayClip(clipCount);  // no such entry: nothing at all
  ASSERT_EQ(SoundLog().size(), 2u);
  EXPECT_EQ(SoundLog()[0].clip, "");
  EXPECT_EQ(SoundLog()[1].clip, "havefun.wav");
}

TEST_F(ClipBank, AMissingFileLeavesOnlyItsClipSilentAndTheMouthStillMoves) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "zq-clips-without-gofish";
  // A run that stopped halfway may have left the directory behind, perhaps with files that would
  // spoil the test.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& file : fs::directory_iterator(ZQ_SOUNDS_DIR)) {
    if (file.path().filename() != "gofish.wav")
      fs::copy_file(file.path(), dir / file.path().filename());
  }
  // The directory has to be set before LoadClips, which looks for the files there.
  platform::test::SetDataDirs({dir.string()});
  const int before = Live().clips;
  w->LoadClips(1);
  EXPECT_EQ(Live().clips - before, 29);
  EXPECT_FALSE(w->clipData[clipGoFish]);

  const std::uint32_t start = GetTickCount();
  w->Speak(clipGoFish);
  // The speaking time belongs to the entry, so the mouth moves its full 1000 ms, five frames,
  // though no clip was loaded.
  EXPECT_EQ(GetTickCount() - start, 1000u);
  w->Speak(clipYouGo);
  ASSERT_EQ(SoundLog().size(), 2u);
  EXPECT_EQ(SoundLog()[0].clip, "");
  EXPECT_EQ(SoundLog()[1].clip, "yougo.wav");
  w->FreeClips(1);
  EXPECT_EQ(Live().clips, before);
  fs::remove_all(dir);
}

// The shipped program never turns recording on: its clips and boxes leave nothing behind, however
// long it runs, while the script still answers each box.
TEST_F(ClipBank, WithRecordingOffNothingIsKept) {
  w->LoadClips(1);
  platform::test::ClearModalLog();
  // Answering each box with IDNO lets MessageBox return without a user, and shows below that the
  // script works with recording off.
  platform::test::SetModalScript([](const platform::test::ModalRecord&) { return IDNO; });
  platform::test::SetRecording(false);
  for (int i = 0; i < 3; ++i) {
    w->Speak(clipGoFish);
    EXPECT_EQ(w->MessageBox("Quit?", "", MB_YESNO), IDNO);
  }
  platform::PlaySound(nullptr, 0);
  // The sizes are read while recording is still off. It is then switched on before anything is
  // checked, because the switch is shared by the whole test program and later tests need their
  // logs.
  const std::size_t sounds = SoundLog().size(), modals = platform::test::ModalLog().size();
  platform::test::SetRecording(true);
  EXPECT_EQ(sounds, 0u);
  EXPECT_EQ(modals, 0u);

  w->Speak(clipGoFish);
  w->MessageBox("Quit?", "", MB_YESNO);
  // Exactly one record also shows that the three clips spoken earlier were dropped and not held
  // back until now.
  ASSERT_EQ(SoundLog().size(), 1u) << "turned on again, the log records";
  EXPECT_EQ(SoundLog()[0].clip, "gofish.wav");
  EXPECT_EQ(platform::test::ModalLog().size(), 1u);
  // The script outlives this call unless removed, and would go on answering boxes with IDNO.
  platform::test::ClearModalScript();
  w->FreeClips(1);
}

}  // namespace
}  // namespace zq_test
