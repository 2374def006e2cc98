// fill-learned-records GAMES NAME...: plays GAMES whole games for each child named, on the virtual
// clock, by learning children of different skill, spread over the last six weeks up to now, into
// the learning records of $XDG_DATA_HOME (set it to a folder of its own: the tool refuses to run
// without it). For pictures of the grown-ups' view and for trying it out.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/quorble_window.h"
#include "learning_child.h"
#include "platform/learning_store.h"
#include "platform/testing.h"

int main(int argc, char** argv) {
  if (argc < 3 || !std::getenv("XDG_DATA_HOME")) {
    std::fprintf(stderr, "usage: XDG_DATA_HOME=FOLDER fill-learned-records GAMES NAME...\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  QApplication app(argc, argv);
  const int games = std::atoi(argv[1]);
  platform::KeepLearningRecords(true);
  platform::test::UseVirtualClock();
  platform::test::SetModalScript([](const auto&) { return IDOK; });
  const std::int64_t now = std::time(nullptr);
  constexpr std::int64_t kWeeks = 6;
  for (int c = 2; c < argc; ++c) {
    TQuorbleWindow w(nullptr, "fill");
    w.Seed(std::uint32_t(c));
    w.LoadClips(1);
    std::snprintf(w.setupRecord.playerName, sizeof w.setupRecord.playerName, "%s", argv[c]);
    // Each child starts shakier than he ends: his skill grows game by game.
    for (int game = 0; game < games; ++game) {
      zq_test::LearningChild child(std::uint32_t(c * 100000 + game),
                                   0.35 + 0.1 * (c - 2) + 0.45 * game / games);
      // Afternoons, most days of the last weeks.
      const std::int64_t day = kWeeks * 7 * game / games;
      if (day % 7 == 3) continue;  // a day without play
      platform::test::SetLearningWallClock(now - (kWeeks * 7 - day) * 86400 + 60 * (game % 60));
      for (int clicks = 0; !w.puzzleMode && clicks < 5000; ++clicks) child.Play(w);
      w.BackToGame();
      platform::test::ProcessMessages();
    }
    if (!w.answers.store.Flush()) return 1;
    std::printf("%s: %d games into %s\n", argv[c], games, w.answers.store.DatabasePath().c_str());
  }
  return 0;
}
