// Whole games, in sessions started as the program starts and played through posted clicks: one
// player who answers every question rightly, one who clicks anywhere on the table. After every
// click the game's invariants hold; every game ends, with the winner the books say, and the
// game's clips are gone when the puzzle is up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "invariants.h"

namespace {

using zq_test::GameTable;
using Turn = GameTable::Turn;
using Chooser = std::function<TPoint(const GameTable&, std::mt19937&)>;

constexpr int kGames = 500;

// Asks for one of his kinds at random, draws when sent fishing, and hands over what Zindy asks
// for or sends her to the pond.
TPoint RightAnswer(const GameTable& t, std::mt19937& random) {
  const TQuorbleWindow& w = t.w;
  if (w.playerTurn == 0) {
    const int slot = t.PlayerSlot(w.zindyAskedKind);
    return slot != 0 ? GameTable::CardPlace(slot) : GameTable::kPond;
  }
  if (w.playerMustDraw == 1 || w.playerSlotsUsed == 0) return GameTable::kPond;
  std::vector<int> slots;
  for (int s = 1; s <= 7; ++s) {
    if (w.playerHand[s].count > 0) slots.push_back(s);
  }
  return GameTable::CardPlace(slots[random() % slots.size()]);
}

bool InBox(TPoint p, int left, int right, int top, int bottom) {
  return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

// Anywhere on the table but the help and stop buttons, which leave the game.
TPoint AnyPlace(const GameTable&, std::mt19937& random) {
  for (;;) {
    const TPoint p{int(random() % kSurfaceWidth), int(random() % kSurfaceHeight)};
    if (!InBox(p, 9, 59, 405, 441) && !InBox(p, 579, 622, 401, 441)) return p;
  }
}

int Count(const std::vector<std::string>& clips, const char* clip) {
  int n = 0;
  for (const std::string& c : clips) n += c == clip;
  return n;
}

// Plays the game on the table to its end; empty when all went well, else what went wrong.
std::string PlayGame(GameTable& t, std::uint32_t seed, const Chooser& choose, int maxClicks,
                     int& clicks) {
  std::mt19937 random(seed);
  const std::size_t soundMark = t.SoundMark();
  const std::size_t modalMark = platform::test::ModalLog().size();
  auto broken = [&](const std::string& what) {
    return "game " + std::to_string(seed) + " after " + std::to_string(clicks) +
           " clicks: " + what + "\n  " + t.Describe();
  };
  auto message = [&]() -> std::string {
    const auto& log = platform::test::ModalLog();
    for (std::size_t i = modalMark; i < log.size(); ++i) {
      if (log[i].kind == platform::test::ModalRecord::Kind::MessageBox) {
        return "message \"" + log[i].text + "\", caption \"" + log[i].caption + "\"";
      }
    }
    return {};
  };
  for (clicks = 0; !t.w.puzzleMode; ++clicks) {
    if (const std::string e = zq_test::BrokenInvariant(t.w); !e.empty()) return broken(e);
    if (t.TurnState() == Turn::Inconsistent) return broken("no turn state");
    if (const std::string m = message(); !m.empty()) return broken(m);
    if (clicks == maxClicks) return broken("the game did not end");
    t.Click(choose(t, random));
  }
  if (const std::string e = zq_test::BrokenInvariant(t.w); !e.empty()) return broken(e);
  if (const std::string m = message(); !m.empty()) return broken(m);

  const std::vector<std::string> clips = t.ClipsSince(soundMark);
  const bool playerWon = t.w.playerBooks >= 4;
  if (t.w.playerBooks + t.w.zindyBooks != 7) return broken("not seven books");
  if (Count(clips, "youwon.wav") != int(playerWon) || Count(clips, "iwon.wav") != int(!playerWon)) {
    return broken("the wrong winner was named");
  }
  if (clips.back() != "havefun.wav") return broken("ended with " + clips.back());
  for (int entry = 0; entry < clipHaveFun; ++entry) {
    if (t.w.clipData[entry]) return broken("game clip " + std::to_string(entry) + " still loaded");
  }
  if (!t.w.clipData[clipHaveFun]) return broken("the puzzle's clips are not loaded");
  if (t.w.TimerRunning(1)) return broken("Zindy still blinks");
  if (t.w.gameInProgress != 0) return broken("game still in progress");
  return {};
}

constexpr int kGamesPerSession = 10;
constexpr TPoint kPuzzleBackButton{598, 430};

struct Played {
  double gamesPerSecond;
  double clicksPerGame;
};

// Sessions as a child plays them: the program starts (the opening with its setup dialog), then
// game after game, each left from the puzzle by its back button.
Played PlayGames(std::uint32_t firstSeed, const Chooser& choose, int maxClicks) {
  long totalClicks = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t session = 0; session < kGames / kGamesPerSession; ++session) {
    const std::uint32_t firstGame = firstSeed + session * kGamesPerSession;
    GameTable t(GameTable::Opening::Real, firstGame);
    t.Answer("Do you want to go back to Zindy?", IDYES);
    int setupDialogs = 0;
    for (const auto& record : platform::test::ModalLog()) setupDialogs += record.resourceId == 101;
    if (setupDialogs != 1) {
      ADD_FAILURE() << "the opening showed " << setupDialogs << " setup dialogs";
      return {};
    }
    for (std::uint32_t game = firstGame; game < firstGame + kGamesPerSession; ++game) {
      int clicks = 0;
      const std::string failure = PlayGame(t, game, choose, maxClicks, clicks);
      if (!failure.empty()) {
        ADD_FAILURE() << failure;
        return {};
      }
      totalClicks += clicks;
      t.Click(kPuzzleBackButton);
      if (t.w.puzzleMode || t.w.gameInProgress != 1) {
        ADD_FAILURE() << "the back button did not deal a new game";
        return {};
      }
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {kGames / took.count(), double(totalClicks) / kGames};
}

TEST(WholeGames, AChildWhoAnswersRightlyFinishesEveryGame) {
  const Played run = PlayGames(1, RightAnswer, 400);
  std::printf("right answers: %.0f games/s, %.1f clicks per game\n", run.gamesPerSecond,
              run.clicksPerGame);
  testing::Test::RecordProperty("games_per_second", std::to_string(run.gamesPerSecond));
}

TEST(WholeGames, AChildWhoClicksAnywhereFinishesEveryGame) {
  const Played run = PlayGames(10001, AnyPlace, 100000);
  std::printf("random clicks: %.0f games/s, %.1f clicks per game\n", run.gamesPerSecond,
              run.clicksPerGame);
  testing::Test::RecordProperty("games_per_second", std::to_string(run.gamesPerSecond));
}

}  // namespace
