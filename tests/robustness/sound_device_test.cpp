// Run once per environment by ctest (see CMakeLists.txt): a desktop without a usable sound
// device. The player falls back to silence (SDL's dummy driver) and a whole game goes on; where
// the desktop's sound server is wanted and missing, every clip asks for it again.
// ZQ_DEVICE_MAY_OPEN=1: the device opens but fails while it plays; the game still goes on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/quorble_window.h"
#include "invariants.h"
#include "right_answer.h"
#include "platform/sound.h"
#include "platform/testing.h"

namespace {

TEST(NoSoundDevice, TheGameGoesOnInSilence) {
  const char* mayOpen = std::getenv("ZQ_DEVICE_MAY_OPEN");
  platform::test::UseVirtualClock();
  platform::test::SetDataDirs({ZQ_DATA_DIR "/sounds"});
  platform::test::SetModalScript([](const platform::test::ModalRecord&) { return IDOK; });

  const platform::TClipImage clip = platform::TClipImage::Read("gofish.wav");
  ASSERT_TRUE(clip);
  const auto start = std::chrono::steady_clock::now();
  platform::PlaySound(&clip, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
  platform::test::SettleSound();  // the device is opened on the player's thread
  const char* driver = SDL_GetCurrentAudioDriver();
  if (mayOpen) {
    // Let the device write (and fail) for a while before the game starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    platform::PlaySound(&clip, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
  } else {
    ASSERT_NE(driver, nullptr) << "the player falls back to a silent driver";
    EXPECT_STREQ(driver, "dummy");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
      << "looking for a device does not hang";

  TQuorbleWindow w(nullptr, "Zindy's Quorble V2.0");
  w.Seed(7);
  w.NewGame();
  w.Create();
  platform::test::ProcessMessages();
  for (int clicks = 0; !w.puzzleMode; ++clicks) {
    ASSERT_LT(clicks, 2000) << "the game did not end";
    const TPoint at = zq_test::RightClick(w);
    platform::test::PostClick(w, at.x, at.y);
    platform::test::ProcessMessages();
    ASSERT_EQ(zq_test::BrokenInvariant(w), "");
  }
  EXPECT_TRUE(w.clipData[clipHaveFun]) << "the puzzle's clips were loaded all the same";
  platform::PlaySound(nullptr, 0);
  platform::test::ClearModalScript();
  platform::test::SetDataDirs({});
}

// A desktop whose sound server is not running when the game starts may start one later: every
// clip asks for it again, unless the environment named another driver.
TEST(NoSoundDevice, EachClipAsksForTheSoundServerAgain) {
  const char* named = std::getenv("SDL_AUDIODRIVER");
  const bool serverWanted = !named || std::string(named) == "pulseaudio";
  platform::test::SetDataDirs({ZQ_DATA_DIR "/sounds"});
  const platform::TClipImage clip = platform::TClipImage::Read("gofish.wav");
  ASSERT_TRUE(clip);
  platform::test::SettleSound();
  for (int i = 0; i < 3; ++i) {
    const int before = platform::test::SoundServerAsks();
    platform::PlaySound(&clip, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
    platform::test::SettleSound();
    EXPECT_EQ(platform::test::SoundServerAsks(), before + (serverWanted ? 1 : 0)) << "clip " << i;
  }
  if (serverWanted) {
    // A server that takes the connection and never answers costs a second's wait for its answer:
    // the next clips play on the device without asking it again for a while (ten seconds).
    const std::string socketPath = testing::TempDir() + "/zq-mute-" + std::to_string(getpid());
    const int mute = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    unlink(socketPath.c_str());
    ASSERT_EQ(bind(mute, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(mute, 8), 0);
    const std::string server = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    setenv("PULSE_SERVER", ("unix:" + socketPath).c_str(), 1);
    const int before = platform::test::SoundServerAsks();
    platform::PlaySound(&clip, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
    platform::test::SettleSound();
    EXPECT_EQ(platform::test::SoundServerAsks(), before + 1);
    const auto silent = std::chrono::steady_clock::now();
    platform::PlaySound(&clip, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
    platform::test::SettleSound();
    if (std::chrono::steady_clock::now() - silent < std::chrono::seconds(5)) {
      EXPECT_EQ(platform::test::SoundServerAsks(), before + 1) << "the silent server was asked again at once";
    }
    if (server.empty()) unsetenv("PULSE_SERVER");
    else setenv("PULSE_SERVER", server.c_str(), 1);
    close(mute);
    unlink(socketPath.c_str());
  }
  platform::PlaySound(nullptr, 0);
  platform::test::SetDataDirs({});
}

}  // namespace
