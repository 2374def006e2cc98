// The tests' main: a headless toolkit (offscreen windows, the dummy sound driver) for every suite.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/testing.h"

int main(int argc, char** argv) {
  // The test runner may start us without the test's environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  // No suite reads or changes the settings of the user who runs it.
  platform::test::UseSettingsFile({});
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  platform::test::SetRecording(true);
  return RUN_ALL_TESTS();
}
