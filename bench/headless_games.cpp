// headless_games N: plays N whole games on the virtual clock, each click posted as a mouse message
// and handled by the message loop, with a player who always answers right. Prints games per
// second and the peak resident memory.
#include <sys/resource.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/quorble_window.h"
#include "platform/testing.h"
#include "right_answer.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  QApplication app(argc, argv);
  const int games = argc > 1 ? std::atoi(argv[1]) : 500;
  platform::test::UseVirtualClock();
  platform::test::SetDataDirs({ZQ_SOUNDS_DIR});
  platform::test::SetModalScript([](const auto&) { return IDOK; });

  TQuorbleWindow w(nullptr, "bench");
  w.Seed(1);
  w.Create();
  platform::test::ProcessMessages();  // the opening

  int clicks = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int game = 0; game < games; ++game) {
    while (!w.puzzleMode) {
      const TPoint p = zq_test::RightClick(w);
      platform::test::PostClick(w, p.x, p.y);
      platform::test::ProcessMessages();
      if (++clicks > 1000000) {
        std::fprintf(stderr, "headless_games: a game did not end\n");
        return 1;
      }
    }
    w.BackToGame();
    platform::test::ProcessMessages();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  %d games, %d clicks in %.2f s: %.0f games per second (goal >= 100)\n", games, clicks,
              seconds, games / seconds);
  std::printf("  peak resident memory %.1f MB (goal < 80 MB)\n", usage.ru_maxrss / 1024.0);
  platform::test::SetModalScript([](const auto&) { return IDYES; });
  w.CanClose();
  return 0;
}
