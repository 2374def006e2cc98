// Run once per environment by ctest (see CMakeLists.txt): a desktop without a usable sound
// device. The player falls back to silence (SDL's dummy driver) and a whole game goes on.
// ZQ_DEVICE_MAY_OPEN=1: the device opens but fails while it plays; the game still goes on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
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

}  // namespace
