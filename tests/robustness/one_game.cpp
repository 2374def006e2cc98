// one_game [games] [seconds]: starts the game as the program does (opening, setup dialog), plays
// whole games through posted clicks on the virtual clock with a child who answers rightly, leaves
// each puzzle by its back button, and quits with Yes. With `seconds`, it goes on playing until that
// much real time has passed (for a sound server that is stopped meanwhile). Exits 0 when every
// game ended with its invariants kept and everything was released; run under valgrind by
// tests/e2e/robustness.sh. The sound driver is whatever the environment gives.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/quorble_window.h"
#include "invariants.h"
#include "right_answer.h"
#include "platform/testing.h"

namespace {

constexpr TPoint kBackButton{598, 430};
constexpr TPoint kStopButton{600, 421};

void Click(TQuorbleWindow& w, TPoint at) {
  platform::test::PostClick(w, at.x, at.y);
  platform::test::ProcessMessages();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int games = argc > 1 ? std::atoi(argv[1]) : 1;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  platform::test::UseVirtualClock();
  platform::test::SetDataDirs({ZQ_DATA_DIR "/sounds", ZQ_DATA_DIR});
  platform::test::SetModalScript([](const platform::test::ModalRecord& r) {
    return (r.type & 0xF) == MB_YESNO ? IDYES : IDOK;  // back to Zindy, and quit, at the end
  });

  const auto live = platform::test::Live();
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  int played = 0, clicks = 0;
  {
    TQuorbleWindow w(nullptr, "Zindy's Quorble V2.0");
    w.Seed(1);
    w.NewGame();
    w.Create();
    platform::test::ProcessMessages();  // the opening
    while (played < games || elapsed() < seconds) {
      for (int n = 0; !w.puzzleMode; ++n, ++clicks) {
        if (n > 2000) {
          std::fprintf(stderr, "one_game: game %d did not end\n", played + 1);
          return 1;
        }
        Click(w, zq_test::RightClick(w));
        if (const std::string broken = zq_test::BrokenInvariant(w); !broken.empty()) {
          std::fprintf(stderr, "one_game: game %d: %s\n", played + 1, broken.c_str());
          return 1;
        }
      }
      ++played;
      Click(w, kBackButton);
    }
    Click(w, kStopButton);  // "Do you want to quit?" Yes, then the closing messages
    if (w.IsCreated()) {
      std::fprintf(stderr, "one_game: the window did not close\n");
      return 1;
    }
    if (platform::test::Live() != live) {
      std::fprintf(stderr, "one_game: resources still held after the quit\n");
      return 1;
    }
  }
  std::printf("one_game: %d games, %d clicks in %.1f s\n", played, clicks, elapsed());
  return 0;
}
