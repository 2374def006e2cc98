// Random input on thousands of whole games: clicks anywhere with either button, moves, lone
// releases, keys (the hidden key word's letters among them), exposures, activation changes and
// the frame's close box, with every message box and dialog answered at random (dialogs are often
// typed into and clicked first). The game's invariants are checked after every message; a quit
// confirmed with Yes must have released every resource, and the next session starts a fresh
// window. Every game must end within a bounded number of clicks.
//
// A failure names its session seed; ZQ_RANDOM_SEED=<seed> with --gtest_filter=RandomInputReplay.*
// plays that session alone and writes its whole trace to the file the failure names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/quorble_window.h"
#include "invariants.h"
#include "platform/dialog.h"
#include "platform/printer.h"
#include "platform/testing.h"

namespace {

using platform::test::ModalRecord;

constexpr int kShards = 40;
constexpr int kDefaultGames = 10000;
// A child clicking at random finishes a game in about a thousand clicks; this is far beyond.
constexpr int kMaxClicksPerGame = 40000;
constexpr int kMaxClicksInPuzzle = 20000;

int TotalGames() {
  const char* text = std::getenv("ZQ_RANDOM_GAMES");
  const int games = text ? std::atoi(text) : kDefaultGames;
  return games > 0 ? games : kDefaultGames;
}

// ------------------------------------------------------------------------------- the places

using Spot = TPoint;
// Places of the card table and of the puzzle screen, so that random clicks often do something.
constexpr Spot kTableSpots[] = {
    {316, 85},  {312, 309}, {105, 410}, {175, 410}, {245, 410}, {315, 410},
    {385, 410}, {455, 410}, {525, 410}, {315, 200},
};
constexpr Spot kHelpButton{34, 423};
constexpr Spot kStopButton{600, 421};
constexpr Spot kPuzzleButtons[] = {
    {68, 432}, {126, 432}, {184, 432}, {242, 432}, {300, 432},
    {375, 432}, {440, 432}, {524, 432}, {598, 430},
};

// Dialog controls: edits, check boxes and radio buttons are 101 to 116 in every template.
constexpr int kFirstControl = 101, kLastControl = 116;
const char* const kWords[] = {"tabby", "Ann", "12 Elm Street", "", " ", "19001",
                              "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x90\xB1 cat", "\b\b\b",
                              "a name far too long for any of the boxes of this form, really"};

// ------------------------------------------------------------------------------- one session

class Session {
 public:
  Session(std::uint32_t seed, std::vector<std::string>* trace)
      : random_(seed), trace_(trace) {
    baseline_ = platform::test::Live();
    platform::test::UseRecordingPrinter(platform::test::RecordingPrinter{
        300, 300, Chance(10), Chance(10), Chance(10)});
    platform::test::SetModalScript([this](const ModalRecord& r) { return Answer(r); });
    window_ = std::make_unique<TQuorbleWindow>(nullptr, "Zindy's Quorble V2.0");
    window_->Seed(seed);
    window_->NewGame();  // the constructor dealt from the time of day
    window_->Create();
    Note("session " + std::to_string(seed) + " starts");
    Settle();
  }
  ~Session() {
    if (!Closed()) platform::WinHelp(*window_, "tkw.hlp", HELP_QUIT, 2);
    platform::test::ClearModalScript();
    window_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // One random message, handled; then every check. Empty while all is well.
  std::string Step() {
    TQuorbleWindow& w = *window_;
    const int roll = Uniform(1000);
    if (roll < 550) {
      Click(w.puzzleMode ? PuzzleSpot() : TableSpot(), WM_LBUTTONDOWN, WM_LBUTTONUP);
    } else if (roll < 620) {
      Click(Anywhere(), Chance(50) ? WM_LBUTTONDOWN : WM_RBUTTONDOWN,
            Chance(50) ? WM_LBUTTONUP : WM_RBUTTONUP);
    } else if (roll < 680) {
      Click(w.puzzleMode ? PuzzleSpot() : TableSpot(), WM_RBUTTONDOWN, WM_RBUTTONUP);
    } else if (roll < 780) {
      Send({WM_MOUSEMOVE, 0, Anywhere()});
    } else if (roll < 800) {
      Send({Chance(50) ? WM_LBUTTONUP : WM_RBUTTONUP, 0, Anywhere()});
    } else if (roll < 880) {
      Send({WM_CHAR, std::uint32_t(RandomKey()), {}});
    } else if (roll < 890) {
      for (const char c : std::string("tabby")) Send({WM_CHAR, std::uint32_t(c), {}});
    } else if (roll < 905) {
      Click(kHelpButton, WM_LBUTTONDOWN, WM_LBUTTONUP);
    } else if (roll < 925) {
      Send({WM_PAINT, 0, {}});
    } else if (roll < 935) {
      Send({WM_ACTIVATE, Chance(50) ? WA_ACTIVE : WA_INACTIVE, {}});
    } else if (roll < 945) {
      Send({WM_TIMER, std::uint32_t(Uniform(3)), {}});
    } else if (roll < 946) {
      // The stop button and the close box ask the quit question; a quarter of the answers is Yes.
      if (Chance(50)) {
        Click(kStopButton, WM_LBUTTONDOWN, WM_LBUTTONUP);
      } else {
        CloseBox();
      }
    } else if (roll < 960) {
      platform::test::AdvanceClock(std::uint32_t(Uniform(30000)));
      Note("time passes");
      Settle();
    } else if (roll < 980) {
      Burst();
    } else {
      Click(w.puzzleMode ? PuzzleSpot() : TableSpot(), WM_LBUTTONDOWN, WM_LBUTTONUP);
    }
    return failure_;
  }

  bool Closed() const { return !window_->IsCreated(); }
  // The game state in one line, for a failure.
  std::string State() const {
    const TQuorbleWindow& w = *window_;
    auto hand = [](const HandSlot (&h)[8]) {
      std::string text;
      for (int s = 1; s <= 7; ++s) {
        if (h[s].kind || h[s].count) {
          text += " " + std::to_string(s) + ":K" + std::to_string(h[s].kind) + "x" +
                  std::to_string(h[s].count);
        }
      }
      return text;
    };
    return "player" + hand(w.playerHand) + " | Zindy" + hand(w.zindyHand) + " | drawn " +
           std::to_string(w.cardsDrawn) + ", books " + std::to_string(w.playerBooks) + "/" +
           std::to_string(w.zindyBooks) + ", turn " + std::to_string(w.playerTurn) + "/" +
           std::to_string(w.playerAsked) + "/" + std::to_string(w.playerMustDraw) +
           ", Zindy asked K" + std::to_string(w.zindyAskedKind) + "@" +
           std::to_string(w.zindyAskedSlot) + (w.puzzleMode ? ", puzzle up" : "");
  }
  int GamesFinished() const { return gamesFinished_; }
  int GamesAbandoned() const { return gamesAbandoned_; }
  int Clicks() const { return clicks_; }

 private:
  // ---- input
  void Click(Spot at, unsigned down, unsigned up) {
    Send({WM_MOUSEMOVE, 0, {at.x, at.y}});
    if (Closed()) return;
    ++clicks_;
    ++clicksThisGame_;
    Send({down, 0, {at.x, at.y}});
    if (Closed()) return;
    Send({up, 0, {at.x, at.y}});
  }

  void Send(TMessage message) {
    if (!failure_.empty() || Closed()) return;
    Note(Describe(message));
    platform::test::Post(*window_, message);
    Settle();
  }

  // Clicks and keys that arrive together, as when a child clicks on while Zindy speaks: the
  // handler of the first throws away the mouse messages queued behind it and keeps the keys.
  void Burst() {
    if (!failure_.empty() || Closed()) return;
    TQuorbleWindow& w = *window_;
    for (int n = 2 + Uniform(6); n > 0; --n) {
      const Spot at = w.puzzleMode ? PuzzleSpot() : TableSpot();
      static constexpr unsigned kKinds[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                            WM_RBUTTONDOWN, WM_CHAR};
      const unsigned kind = kKinds[Uniform(5)];
      const TMessage m{kind, kind == WM_CHAR ? std::uint32_t(RandomKey()) : 0u, {at.x, at.y}};
      if (kind == WM_LBUTTONDOWN) ++clicks_, ++clicksThisGame_;
      Note("queued: " + Describe(m));
      platform::test::Post(w, m);
    }
    Settle();
  }

  void CloseBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "TQuorbleWindow" && widget->isVisible()) {
        Note("close box");
        widget->close();
        Settle();
        return;
      }
    }
  }

  Spot TableSpot() {
    if (Chance(10)) return Anywhere();
    return kTableSpots[Uniform(int(std::size(kTableSpots)))];
  }
  Spot PuzzleSpot() {
    if (Chance(40)) return {41 + Uniform(553), 47 + Uniform(321)};  // the board
    if (Chance(20)) return Anywhere();
    return kPuzzleButtons[Uniform(int(std::size(kPuzzleButtons)))];
  }
  Spot Anywhere() { return {Uniform(kSurfaceWidth + 20) - 10, Uniform(kSurfaceHeight + 20) - 10}; }
  int RandomKey() {
    if (Chance(40)) return "tabby"[Uniform(5)];
    if (Chance(70)) return 'a' + Uniform(26);
    return Uniform(256);
  }

  // ---- the modal script: any answer, after some typing and clicking in a dialog
  int Answer(const ModalRecord& record) {
    static const char* const kInconsistencies[] = {"trying to draw from empty deck",
                                                   "all of this card used",
                                                   "Trying to get rid of card that doesn't exist"};
    for (const char* text : kInconsistencies) {
      if (record.text == text && failure_.empty()) failure_ = "the game reported \"" + record.text + "\"";
    }
    if (record.kind == ModalRecord::Kind::Dialog && record.dialog && record.resourceId == 102 &&
        Chance(50)) {
      // A parent who fills the whole order form in, so that it goes to the printer.
      TDialog& form = *record.dialog;
      for (int id = 101; id <= 105; ++id) form.TypeText(id, kWords[Uniform(3)]);
      form.Click(Chance(50) ? 113 : 114);
      form.Click(Chance(50) ? 115 : 116);
      Note("  the order form filled in");
    }
    if (record.kind == ModalRecord::Kind::Dialog && record.dialog && Chance(60)) {
      TDialog& dialog = *record.dialog;
      for (int n = Uniform(8); n > 0; --n) {
        const int id = kFirstControl + Uniform(kLastControl - kFirstControl + 1);
        if (!dialog.Exists(id)) continue;
        if (Chance(50)) {
          const char* word = kWords[Uniform(int(std::size(kWords)))];
          Note("  type \"" + std::string(word) + "\" into " + std::to_string(id));
          dialog.TypeText(id, word);
        } else {
          Note("  click control " + std::to_string(id));
          dialog.Click(id);
        }
      }
    }
    static constexpr int kAnswers[] = {IDOK, IDCANCEL, IDYES, IDNO};
    const int answer = kAnswers[Uniform(4)];
    Note("  " + std::string(record.kind == ModalRecord::Kind::Dialog ? "dialog " : "box ") +
         (record.kind == ModalRecord::Kind::Dialog ? std::to_string(record.resourceId)
                                                   : "\"" + record.text.substr(0, 40) + "\"") +
         " -> " + std::to_string(answer));
    return answer;
  }

  // ---- after every message
  void Settle() {
    platform::test::ProcessMessages();
    platform::test::ClearModalLog();
    platform::test::ClearSoundLog();
    platform::test::ClearPrinterLog();
    Check();
  }

  void Check() {
    if (!failure_.empty()) return;
    if (Closed()) {
      if (platform::test::Live() != baseline_) {
        failure_ = "resources are still held after the quit";
      } else if (window_->gameInProgress) {
        ++gamesAbandoned_;
      }
      return;
    }
    const TQuorbleWindow& w = *window_;
    if (const std::string broken = zq_test::BrokenInvariant(w); !broken.empty()) {
      failure_ = broken;
      return;
    }
    if (!w.puzzleMode && w.gameInProgress && !TurnConsistent(w)) {
      failure_ = "the turn fields hold no state of the game";
      return;
    }
    const bool puzzle = w.puzzleMode != 0;
    if (puzzle && !inPuzzle_) {
      ++gamesFinished_;
      clicksThisGame_ = 0;
      Note("game over: the puzzle is up");
    } else if (!puzzle && inPuzzle_) {
      clicksThisGame_ = 0;
      Note("a new game");
    }
    inPuzzle_ = puzzle;
    if (!puzzle && clicksThisGame_ > kMaxClicksPerGame) failure_ = "the game did not end";
    if (puzzle && clicksThisGame_ > kMaxClicksInPuzzle) failure_ = "the puzzle could not be left";
  }

  static bool TurnConsistent(const TQuorbleWindow& w) {
    if (w.playerTurn == 1) return w.playerAsked == w.playerMustDraw;
    return w.playerTurn == 0 && w.playerMustDraw == 0 && w.zindyAskedSlot >= 1 &&
           w.zindyAskedSlot <= 7 && w.zindyHand[w.zindyAskedSlot].kind == w.zindyAskedKind &&
           w.zindyHand[w.zindyAskedSlot].count > 0;
  }

  // ---- the trace, for reading a failure
  static std::string Describe(const TMessage& m) {
    auto at = [&] { return " at " + std::to_string(m.point.x) + "," + std::to_string(m.point.y); };
    switch (m.message) {
      case WM_MOUSEMOVE: return "move" + at();
      case WM_LBUTTONDOWN: return "left down" + at();
      case WM_LBUTTONUP: return "left up" + at();
      case WM_RBUTTONDOWN: return "right down" + at();
      case WM_RBUTTONUP: return "right up" + at();
      case WM_CHAR: return "key " + std::to_string(m.param);
      case WM_PAINT: return "paint";
      case WM_ACTIVATE: return m.param ? "activate" : "deactivate";
      case WM_TIMER: return "timer " + std::to_string(m.param);
      default: return "message " + std::to_string(m.message);
    }
  }
  void Note(std::string event) {
    if (trace_) trace_->push_back(std::move(event));
  }

  int Uniform(int n) { return int(random_() % std::uint32_t(n)); }
  bool Chance(int percent) { return Uniform(100) < percent; }

  std::mt19937 random_;
  std::vector<std::string>* trace_;
  std::unique_ptr<TQuorbleWindow> window_;
  platform::test::LiveCounts baseline_;
  std::string failure_;
  bool inPuzzle_ = false;
  int gamesFinished_ = 0, gamesAbandoned_ = 0, clicks_ = 0, clicksThisGame_ = 0;
};

// ------------------------------------------------------------------------------- the runs

struct Totals {
  int games = 0, abandoned = 0, sessions = 0;
  long clicks = 0;
};

// Plays sessions from `firstSeed` on until `games` games have ended (or only the first session, to
// replay it); the first failure stops it.
std::string Play(std::uint32_t firstSeed, int games, Totals& totals, bool replay) {
  std::vector<std::string> trace;
  for (std::uint32_t seed = firstSeed; totals.games < games && (!replay || seed == firstSeed);
       ++seed) {
    trace.clear();
    Session session(seed, &trace);
    ++totals.sessions;
    std::string failure;
    while (failure.empty() && !session.Closed() && totals.games + session.GamesFinished() < games) {
      // The trace of a long session is kept from its latest game on.
      if (!replay && trace.size() > 200000) trace.erase(trace.begin(), trace.end() - 1000);
      failure = session.Step();
    }
    totals.games += session.GamesFinished();
    totals.abandoned += session.GamesAbandoned();
    totals.clicks += session.Clicks();
    if (failure.empty()) continue;

    const std::string file = "/tmp/zq-random-input-" + std::to_string(seed) + ".txt";
    std::ofstream(file) << [&] {
      std::string all;
      for (const std::string& line : trace) all += line + "\n";
      return all;
    }();
    std::string tail;
    for (std::size_t i = trace.size() > 30 ? trace.size() - 30 : 0; i < trace.size(); ++i) {
      tail += "    " + trace[i] + "\n";
    }
    return "session seed " + std::to_string(seed) + ": " + failure + "\n  state: " +
           session.State() + "\n  last events:\n" + tail +
           "  trace: " + file + "\n  replay: ZQ_RANDOM_SEED=" + std::to_string(seed) +
           " random_input_test --gtest_filter=RandomInputReplay.Replay";
  }
  return {};
}

void UseTheGamesData() {
  platform::test::UseVirtualClock();
  platform::test::SetDataDirs({ZQ_DATA_DIR "/sounds", ZQ_DATA_DIR});
}

class RandomInput : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { UseTheGamesData(); }
  void TearDown() override {
    platform::test::SetDataDirs({});
    platform::test::UseRealPrinter();
  }
};

TEST_P(RandomInput, EveryGameKeepsItsInvariantsEndsAndReleasesEverything) {
  const int shard = GetParam();
  const int total = TotalGames();
  const int games = total / kShards + (shard < total % kShards ? 1 : 0);
  Totals totals;
  const auto start = std::chrono::steady_clock::now();
  const std::string failure = Play(std::uint32_t(shard) * 100003u + 1u, games, totals, false);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_GE(totals.games, games);
  std::printf("shard %d: %d games (%d more left by quitting) in %d sessions, %.0f clicks per game, "
              "%.1f games/s\n",
              shard, totals.games, totals.abandoned, totals.sessions,
              double(totals.clicks) / std::max(1, totals.games), totals.games / took.count());
  RecordProperty("games_per_second", std::to_string(totals.games / took.count()));
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomInput, testing::Range(0, kShards));

// Plays one session again, from its seed, keeping its whole trace.
TEST(RandomInputReplay, Replay) {
  const char* seed = std::getenv("ZQ_RANDOM_SEED");
  if (!seed) GTEST_SKIP() << "set ZQ_RANDOM_SEED to replay a session";
  UseTheGamesData();
  Totals totals;
  const std::string failure =
      Play(std::uint32_t(std::strtoul(seed, nullptr, 10)), 1 << 30, totals, true);
  EXPECT_TRUE(failure.empty()) << failure;
  platform::test::SetDataDirs({});
  platform::test::UseRealPrinter();
}

}  // namespace
