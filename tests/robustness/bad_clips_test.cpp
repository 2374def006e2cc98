// Clip files as a family's disk may hold them: missing, empty, cut short, overwritten with
// garbage, with headers that lie, far too large, or not files at all. Each is silence and the
// game goes on exactly as it would with its clips.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/quorble_window.h"
#include "invariants.h"
#include "platform/sound.h"
#include "platform/testing.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

const fs::path kSounds = fs::path(ZQ_DATA_DIR) / "sounds";

// Reads through the stream buffer because formatted reading would skip bytes that look like white
// space. A file that does not open gives an empty result.
Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Lowest byte first, as RIFF files store numbers: 22050 is 0x5622 and becomes 22 56 00 00.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(char(v));
  b.push_back(char(v >> 8));
}

// A RIFF WAVE image whose header says what we like, followed by `dataBytes` bytes of a tone.
Bytes Wave(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t rate,
           std::uint16_t bits, std::uint32_t dataBytes, std::uint32_t claimedDataBytes) {
  Bytes b;
  // Bits are rounded up to whole bytes: 16 bits in one channel give 2, 7 bits give 1, and no
  // channels give 0.
  const std::uint16_t blockAlign = std::uint16_t(channels * ((bits + 7) / 8));
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for the
  // data chunk's header, 36 in all, plus the data. The sum wraps at 32 bits, so a claim of
  // 0xFFFFFFF0 is written as 20.
  Put32(b, 36 + claimedDataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, formatTag);
  Put16(b, channels);
  Put32(b, rate);
  // Wraps in the same way: four billion samples of 2 bytes each do not fit in 32 bits.
  Put32(b, rate * blockAlign);
  Put16(b, blockAlign);
  Put16(b, bits);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, claimedDataBytes);
  // Writes the real number of bytes, whatever the header claimed above. The values run 0, 37, 74,
  // 111, then 148 & 0x7F = 20, and so on.
  for (std::uint32_t i = 0; i < dataBytes; ++i) b.push_back(char((i * 37) & 0x7F));
  return b;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// run and a failure can be repeated.
Bytes Garbage(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes b(size);
  for (char& c : b) c = char(random());
  return b;
}

// How to spoil a clip file at `path` (none of them touches the real clips).
struct Spoiler {
  const char* what;
  // Expects a path where nothing exists yet; making a directory, pipe or link there would
  // otherwise fail.
  std::function<void(const fs::path&)> make;
};

void Write(const fs::path& path, const Bytes& bytes) {
  // The stream is a temporary, so the file is flushed and closed by the end of this statement and
  // can be read or resized at once.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Built once and shared. The order counts: the whole-game test hands these out by index, starting
// with the missing file.
const std::vector<Spoiler>& Spoilers() {
  static const std::vector<Spoiler> spoilers = {
      {"missing", [](const fs::path&) {}},
      {"empty", [](const fs::path& p) { Write(p, {}); }},
      {"a header only", [](const fs::path& p) { Write(p, Wave(1, 1, 22050, 16, 0, 44100)); }},
      {"cut short",
       [](const fs::path& p) {
         Bytes good = FileBytes(kSounds / "gofish.wav");
         // The header survives and still promises the full length, but half the bytes are gone.
         good.resize(good.size() / 2);
         Write(p, good);
       }},
      {"garbage", [](const fs::path& p) { Write(p, Garbage(4096, 7)); }},
      {"garbage after a RIFF WAVE header",
       [](const fs::path& p) {
         // The size field says 16, although 4096 bytes of garbage follow the header.
         Bytes b = {'R', 'I', 'F', 'F', '\x10', '\0', '\0', '\0', 'W', 'A', 'V', 'E'};
         const Bytes rest = Garbage(4096, 8);
         b.insert(b.end(), rest.begin(), rest.end());
         Write(p, b);
       }},
      {"no channels and no rate", [](const fs::path& p) { Write(p, Wave(1, 0, 0, 16, 4000, 4000)); }},
      // Converting a second at one sample per second to the device's rate would need a buffer
      // tens of thousands of times the clip.
      {"one sample per second",
       [](const fs::path& p) { Write(p, Wave(1, 1, 1, 16, 1 << 20, 1 << 20)); }},
      {"a rate of four billion",
       [](const fs::path& p) { Write(p, Wave(1, 1, 4000000000u, 16, 4000, 4000)); }},
      {"255 channels", [](const fs::path& p) { Write(p, Wave(1, 255, 22050, 16, 5100, 5100)); }},
      {"an unknown encoding", [](const fs::path& p) { Write(p, Wave(0x5A5A, 1, 22050, 16, 4000, 4000)); }},
      {"7 bits per sample", [](const fs::path& p) { Write(p, Wave(1, 1, 22050, 7, 4000, 4000)); }},
      {"a data size far beyond the file",
       [](const fs::path& p) { Write(p, Wave(1, 1, 22050, 16, 4000, 0xFFFFFFF0u)); }},
      {"200 MB (sparse)",
       [](const fs::path& p) {
         Write(p, Wave(1, 1, 22050, 16, 4000, 4000));
         // Growing the file leaves a hole that takes almost no disk space but reads as zeros. The
         // header still claims just 4000 bytes, so only the file's own size tells how large it is.
         fs::resize_file(p, 200ull << 20);
       }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
      {"a named pipe nobody writes to",
       [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to nowhere", [](const fs::path& p) { fs::create_symlink("/nonexistent/zq.wav", p); }},
  };
  return spoilers;
}

// Peak resident memory since the last reset, in kB (the kernel resets it on request).
long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // VmHWM is the peak resident size. The number starts after the six characters of the label;
    // atol skips the blanks before it and stops at the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}
// The write reaches the kernel when the temporary stream closes. If the file cannot be opened the
// result is false, and the caller leaves out its memory check.
bool ResetPeakResident() { return bool(std::ofstream("/proc/self/clear_refs") << "5"); }

class BadClips : public testing::Test {
 protected:
  void SetUp() override {
    platform::test::UseVirtualClock();
    // Must be a writable array, because mkdtemp replaces the X's in place with the name it made.
    char pattern[] = "/tmp/zq-bad-clips.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The temporary directory becomes the only place where clips are looked for, so a missing file
    // cannot be found among the real ones.
    platform::test::SetDataDirs({dir_.string()});
  }
  void TearDown() override {
    platform::test::SetDataDirs({});
    platform::test::ClearModalScript();
    platform::test::SetIdleHook(nullptr);
    std::error_code ec;
    // Removes links themselves and not what they point to. The error code version does not throw,
    // so a failed clean-up does not fail the test.
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(BadClips, EachIsSilenceAndNothingHangsOrGrows) {
  // The player opens its device on first use; a good clip shows that it plays at all.
  fs::copy_file(kSounds / "gofish.wav", dir_ / "good.wav");
  const platform::TClipImage good = platform::TClipImage::Read("good.wav");
  ASSERT_TRUE(good);
  ASSERT_TRUE(platform::PlaySound(&good, SND_ASYNC | SND_NODEFAULT | SND_MEMORY));
  ASSERT_GT(platform::QueuedAudioBytes(), 0u) << "a good clip plays";

  int n = 0;
  for (const Spoiler& spoiler : Spoilers()) {
    SCOPED_TRACE(spoiler.what);
    // A fresh name each time, so that no spoiler meets what an earlier one left behind.
    const std::string name = "bad" + std::to_string(n++) + ".wav";
    spoiler.make(dir_ / name);
    const auto live = platform::test::Live();
    const bool peakKnown = ResetPeakResident();
    const long peakBefore = PeakResidentKb();
    {
      const platform::TClipImage clip = platform::TClipImage::Read(name);
      // The bound is 16 MB, which the 200 MB file would break if it were read whole.
      EXPECT_LT(clip.Bytes().size(), 16u << 20) << "a clip far larger than ours is not read";
      // Queued first so that the bad clip has something to cut off; with an empty queue the check
      // for silence would prove nothing.
      platform::PlaySound(&good, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
      EXPECT_FALSE(platform::PlaySound(&clip, SND_ASYNC | SND_NODEFAULT | SND_MEMORY));
      EXPECT_EQ(platform::QueuedAudioBytes(), 0u) << "silence, and the clip before is cut off";
      platform::PlaySound(&good, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
      // The same again by file name, which leaves the reading to the player.
      EXPECT_FALSE(platform::PlaySoundFile(name, SND_ASYNC | SND_NODEFAULT));
      EXPECT_EQ(platform::QueuedAudioBytes(), 0u);
    }
    if (peakKnown) {
      // Allows 32 MB above the level just after the reset, far less than reading the 200 MB file
      // or an endless device would take.
      EXPECT_LT(PeakResidentKb() - peakBefore, 32 * 1024) << "kB more at the peak";
    }
    // The clip's image went with the block above, so whatever is still counted here was leaked.
    EXPECT_EQ(platform::test::Live(), live);
  }
  platform::StopSound();
}

// ---- whole games

constexpr TPoint kPond{312, 309};
constexpr TPoint kBackButton{598, 430};
// The x of a hand slot: 105 for slot 1, then 70 further for each slot up to 525 for slot 7.
TPoint CardPlace(int slot) { return TPoint{70 * slot + 35, 410}; }

// The right move for the state the table is in.
TPoint RightClick(const TQuorbleWindow& w) {
  if (w.playerTurn == 1) {
    // Drawing comes first: with a draw due, or with no cards to ask for, the pond is the move.
    // Otherwise the first slot that holds cards is clicked.
    if (w.playerMustDraw == 1 || w.playerSlotsUsed == 0) return kPond;
    for (int s = 1; s <= 7; ++s) {
      if (w.playerHand[s].count > 0) return CardPlace(s);
    }
    return kPond;
  }
  for (int s = 1; s <= 7; ++s) {
    // The count is tested along with the kind, so that an empty slot is not taken for a match. If
    // no slot matches, the answer is the pond.
    if (w.playerHand[s].count > 0 && w.playerHand[s].kind == w.zindyAskedKind) return CardPlace(s);
  }
  return kPond;
}

struct GameRun {
  std::vector<std::uint32_t> soundTicks;  // when each clip (or silence) was started
  std::vector<std::string> boxes;
  std::uint64_t surfaceHash = 0;
  std::uint32_t peakQueuedBytes = 0;
  // Empty when the run went well; otherwise it says what stopped it, and the tests check it before
  // they compare anything else.
  std::string failure;
};

// Starts the program on the clips of `dir`, plays two seeded games through posted clicks with a
// child who answers rightly (leaving the first puzzle by its back button) and quits.
GameRun PlayTwoGames(const fs::path& dir) {
  GameRun run;
  // The runs are compared tick by tick, so each has to start from the same clock.
  platform::test::UseVirtualClock();
  platform::test::SetDataDirs({dir.string()});
  platform::test::ClearSoundLog();
  platform::test::ClearModalLog();
  platform::test::SetModalScript([](const platform::test::ModalRecord& r) {
    // The low four bits of a box's type choose its buttons and the higher ones add such things as
    // an icon, so they are masked off before the comparison.
    return (r.type & 0xF) == MB_YESNO ? IDYES : IDOK;
  });
  // The queue is sampled during waits, because by the end of the run a clip may long have been
  // played out.
  platform::test::SetIdleHook([&run] {
    run.peakQueuedBytes = std::max(run.peakQueuedBytes, platform::QueuedAudioBytes());
  });
  const auto live = platform::test::Live();
  {
    TQuorbleWindow w(nullptr, "Zindy's Quorble V2.0");
    // Seeding and dealing again gives both runs the same cards.
    w.Seed(20240);
    w.NewGame();
    w.Create();
    platform::test::ProcessMessages();
    for (int game = 0; game < 2 && run.failure.empty(); ++game) {
      for (int clicks = 0; !w.puzzleMode; ++clicks) {
        // Keeps a game that never reaches its puzzle from looping for ever. The break leaves only
        // this loop; the failure text then stops the outer one.
        if (clicks > 2000) {
          run.failure = "the game did not end";
          break;
        }
        const TPoint at = RightClick(w);
        platform::test::PostClick(w, at.x, at.y);
        platform::test::ProcessMessages();
        // Checked after every click, so the failure is reported at the move that caused it.
        if (const std::string broken = zq_test::BrokenInvariant(w); !broken.empty()) {
          run.failure = broken;
          break;
        }
      }
      // Only the first puzzle is left. The second stays on screen, so the hash below is taken from
      // it and the program quits from there.
      if (game == 0) {
        platform::test::PostClick(w, kBackButton.x, kBackButton.y);
        platform::test::ProcessMessages();
      }
    }
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        // Each step multiplies what came before, so a pixel's position matters as well as its
        // colour. Overflow simply wraps at 64 bits.
        run.surfaceHash = run.surfaceHash * 1000003u + w.SurfacePixel(x, y);
      }
    }
    if (!w.CanClose()) run.failure = "the quit question was not taken";
    w.Destroy();
    // The window object still exists here, so Destroy itself must have let go of everything.
    if (platform::test::Live() != live) run.failure = "resources still held after the quit";
  }
  for (const auto& record : platform::test::SoundLog()) run.soundTicks.push_back(record.tick);
  for (const auto& record : platform::test::ModalLog()) {
    // The first 30 characters are enough to tell the boxes apart, and a shorter text is taken
    // whole.
    run.boxes.push_back(record.caption + ": " + record.text.substr(0, 30));
  }
  platform::test::SetIdleHook(nullptr);
  platform::StopSound();
  return run;
}

TEST_F(BadClips, AGameWithEveryClipSpoiledPlaysAsWithItsClipsInSilence) {
  // The run with the real clips comes first and sets what the spoiled run has to match.
  const GameRun good = PlayTwoGames(kSounds);
  ASSERT_EQ(good.failure, "");
  ASSERT_GT(good.peakQueuedBytes, 0u) << "the good clips are heard";

  // Every clip of both sets and the greeting spoiled, each in one of the ways above.
  std::vector<std::string> names = {"intro.wav", "havefun.wav", "click.wav", "backgame.wav"};
  for (const auto& entry : fs::directory_iterator(kSounds)) {
    const std::string name = entry.path().filename().string();
    // The four clips named above are in this directory too, or may be. Skipping names already
    // listed keeps any path from being spoiled twice.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Starts over when the ways run out. The first four names always get the same ones: intro.wav
    // is missing, havefun.wav empty, click.wav only a header and backgame.wav cut short. The order
    // of the rest follows the directory listing.
    Spoilers()[i % Spoilers().size()].make(dir_ / names[i]);
  }
  const GameRun bad = PlayTwoGames(dir_);
  ASSERT_EQ(bad.failure, "");
  EXPECT_EQ(bad.peakQueuedBytes, 0u) << "nothing is heard";
  // Equal lists mean the same number of clips, each started at the same tick, so no wait may
  // depend on whether a clip could be read.
  EXPECT_EQ(bad.soundTicks, good.soundTicks) << "every clip takes its time, heard or not";
  EXPECT_EQ(bad.boxes, good.boxes);
  EXPECT_EQ(bad.surfaceHash, good.surfaceHash) << "the same screen at the end";
}

}  // namespace
