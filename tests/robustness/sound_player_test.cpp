// The sound player's own behaviour on SDL's disk driver, whose output is a file the test reads:
// sound off opens and keeps nothing, the volume scales what is played, and the device is closed
// once nothing plays (its thread would wake every period).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sound.h"
#include "platform/testing.h"
#include "platform/types.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDir = fs::temp_directory_path() / ("zq-player-" + std::to_string(getpid()));
const fs::path kOutput = kDir / "device.raw";
constexpr int kRate = 22050;
constexpr std::int16_t kAmplitude = 16000;

// Before main, so the player finds it when it first opens a device; every test of this file
// plays into the disk driver's file.
const bool kDiskDriver = [] {
  fs::create_directories(kDir);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", kOutput.c_str(), 1);
  return true;
}();

void Put(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(char(value >> (8 * i) & 0xFF));
}

// 80 ms of a 500 Hz tone at kAmplitude, mono, 16 bits, at the player's own rate.
void WriteTone(const fs::path& path) {
  const std::uint32_t samples = kRate * 80 / 1000;
  std::ofstream out(path, std::ios::binary);
  out << "RIFF";
  Put(out, 36 + samples * 2, 4);
  out << "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 1, 2);
  Put(out, kRate, 4);
  Put(out, kRate * 2, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out << "data";
  Put(out, samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    Put(out, std::uint16_t(std::int16_t(std::lround(kAmplitude * std::sin(i * 2 * M_PI * 500 / kRate)))), 2);
  }
}

class SoundPlayer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kDiskDriver);
    WriteTone(kDir / "tone.wav");
    platform::test::SetDataDirs({kDir.string()});
    tone_ = platform::TClipImage::Read("tone.wav");
    ASSERT_TRUE(tone_);
    platform::SetSoundOn(true);
    platform::SetSoundVolume(100);
  }
  void TearDown() override {
    platform::StopSound();
    platform::SetSoundOn(true);
    platform::SetSoundVolume(100);
    platform::test::SettleSound();
    platform::test::SetDataDirs({});
  }

  bool Play() { return platform::PlaySound(&tone_, SND_ASYNC | SND_NODEFAULT | SND_MEMORY); }
  // Waits until the device has taken the whole clip and written it out: the driver writes
  // through a buffer of about four of its periods, pushed on by the silence after the clip.
  static void PlayedOut() {
    platform::test::SettleSound();
    for (int i = 0; i < 200 && platform::QueuedAudioBytes() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  static std::uintmax_t OutputSize() {
    std::error_code ec;
    const auto size = fs::file_size(kOutput, ec);
    return ec ? 0 : size;
  }
  // The loudest sample the device wrote from byte `from` on; a device opened again meanwhile
  // wrote its file anew.
  static int PeakSince(std::uintmax_t from) {
    std::ifstream in(kOutput, std::ios::binary);
    in.seekg(std::streamoff(OutputSize() < from ? 0 : from));
    int peak = 0;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), 2);) peak = std::max(peak, std::abs(int(s)));
    return peak;
  }

  platform::TClipImage tone_;
};

TEST_F(SoundPlayer, OffOpensNothingKeepsNothingAndOnPlaysAgain) {
  platform::SetSoundOn(false);
  EXPECT_FALSE(platform::SoundOn());
  EXPECT_FALSE(Play());
  platform::test::SettleSound();
  EXPECT_FALSE(platform::test::SoundOutputOpen()) << "no device is opened while the sound is off";
  EXPECT_EQ(platform::QueuedAudioBytes(), 0u);

  platform::SetSoundOn(true);
  EXPECT_TRUE(Play());
  platform::test::SettleSound();
  EXPECT_TRUE(platform::test::SoundOutputOpen());
  EXPECT_GT(platform::QueuedAudioBytes(), 0u);

  // Turned off while a clip plays: the clip stops and the device is closed.
  platform::SetSoundOn(false);
  EXPECT_EQ(platform::QueuedAudioBytes(), 0u);
  platform::test::SettleSound();
  EXPECT_FALSE(platform::test::SoundOutputOpen());
}

TEST_F(SoundPlayer, TheVolumeScalesWhatIsPlayed) {
  struct Case {
    int percent;
    double gain;  // of the samples
  } const cases[] = {{100, 1.0}, {50, 0.5}, {20, 0.2}, {0, 0.0}, {250, 1.0}, {-5, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    platform::SetSoundVolume(c.percent);
    EXPECT_EQ(platform::SoundVolume(), std::clamp(c.percent, 0, 100));
    const std::uintmax_t from = OutputSize();
    ASSERT_TRUE(Play());
    PlayedOut();
    EXPECT_NEAR(PeakSince(from), kAmplitude * c.gain, 2);
  }
}

TEST_F(SoundPlayer, TheDeviceClosesWhenNothingPlays) {
  ASSERT_TRUE(Play());
  platform::test::SettleSound();
  ASSERT_TRUE(platform::test::SoundOutputOpen());
  // The clip is 80 ms; the device stays for a second after it, for the next clip of a step.
  const auto start = std::chrono::steady_clock::now();
  while (platform::test::SoundOutputOpen() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(platform::test::SoundOutputOpen()) << "the device is still open after 5 s";

  // The next clip opens it again and is played whole.
  ASSERT_TRUE(Play());
  PlayedOut();
  EXPECT_NEAR(PeakSince(0), kAmplitude, 2);
}

struct RemoveOutput : testing::Environment {
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
};
const auto* const kCleanup = testing::AddGlobalTestEnvironment(new RemoveOutput);

}  // namespace
