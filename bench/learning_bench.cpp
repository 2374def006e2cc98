// The learning records: N whole games (10,000 unless told) played through the window on the
// virtual clock by a learning child, spread over a year, into a database of a temporary folder;
// then the size of that database and the memory of the process, the cost of recording one answer
// on the game's thread, of writing one on the writer's, and of opening the grown-ups' view on
// those records.   learning_bench [games] [benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/quorble_window.h"
#include "learning_child.h"
#include "platform/learned_view.h"
#include "platform/learning_store.h"
#include "platform/testing.h"

namespace {

namespace fs = std::filesystem;
std::string folder;
TQuorbleWindow* window = nullptr;

double ResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  }
  return 0;
}

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024;
}

std::uintmax_t DatabaseBytes() {
  std::uintmax_t bytes = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code error;
    const auto size = fs::file_size(folder + "/zindys-quorble/learned.sqlite" + suffix, error);
    if (!error) bytes += size;
  }
  return bytes;
}

void PlayGames(int games) {
  TQuorbleWindow& w = *window;
  zq_test::LearningChild child(1, 0.6);
  constexpr std::int64_t kStart = 1767225600;  // 2026-01-01
  const auto start = std::chrono::steady_clock::now();
  double residentAt1000 = 0;
  std::size_t answers = 0, asks = 0;
  for (int game = 0; game < games; ++game) {
    // A year of afternoons: about 27 games a day, a few minutes each.
    platform::test::SetLearningWallClock(kStart + std::int64_t(game) * 365 * 86400 / games +
                                         15 * 3600);
    while (!w.puzzleMode) child.Play(w);
    // The child's own account is the bench's, not the game's: counted, and let go.
    answers += child.answers.size();
    asks += child.asks.size();
    child.answers.clear();
    child.asks.clear();
    w.BackToGame();
    platform::test::ProcessMessages();
    if (game == 999) residentAt1000 = ResidentMb();
  }
  w.answers.store.Flush();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("  %d games with records kept in %.1f s (%.0f games/s); %zu answers, %zu asks\n",
              games, seconds, games / seconds, answers, asks);
  std::printf("  database %.2f MB with its log (%.0f bytes an answer or ask)\n",
              DatabaseBytes() / 1e6, double(DatabaseBytes()) / double(answers + asks));
  std::printf("  resident memory %.1f MB after 1000 games, %.1f MB after %d; peak %.1f MB\n",
              residentAt1000, ResidentMb(), games, PeakMb());
}

platform::AnswerRecord SomeAnswer(int i) {
  return platform::AnswerRecord{"Bench",
                                0,
                                {i % 7, (i / 7) % 7},
                                1,
                                1,
                                platform::AnswerKind::Right,
                                false,
                                {i % 7, (i / 7) % 7},
                                std::uint32_t(800 + i % 3000)};
}

// What the game's thread pays for one answer: the record handed to the writer.
void BM_RecordAnswerOnTheGamesThread(benchmark::State& state) {
  platform::LearningStore store(folder + "/record");
  int i = 0;
  for (auto _ : state) {
    store.Record(SomeAnswer(i));
    // As in a game the writer has long written one answer before the next comes.
    if (++i % 64 == 0) {
      state.PauseTiming();
      store.Flush();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RecordAnswerOnTheGamesThread)
    ->Iterations(20000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// What the writer's thread pays for one answer in a transaction of its own, to the disk.
void BM_WriteOneAnswerOnTheWritersThread(benchmark::State& state) {
  platform::LearningStore store(folder + "/write");
  int i = 0;
  for (auto _ : state) {
    store.Record(SomeAnswer(i++));
    store.Flush();
  }
}
BENCHMARK(BM_WriteOneAnswerOnTheWritersThread)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The view opened on the 10,000 games: the figures read, the window laid out and drawn.
void BM_OpenTheViewOnAllTheGames(benchmark::State& state) {
  platform::test::SetModalScript([](const platform::test::ModalRecord& r) {
    if (r.resourceId == platform::kLearnedViewId) {
      benchmark::DoNotOptimize(platform::test::LearnedView()->grab());
    }
    return IDOK;
  });
  for (auto _ : state) window->answers.ShowView();
  platform::test::SetModalScript([](const auto&) { return IDOK; });
}
BENCHMARK(BM_OpenTheViewOnAllTheGames)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char pattern[] = "/tmp/zq-learning-bench-XXXXXX";
  folder = mkdtemp(pattern);
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  QApplication app(argc, argv);
  int games = 10000;
  if (argc > 1 && argv[1][0] != '-') {
    games = std::atoi(argv[1]);
    --argc;
    ++argv;
  }
  platform::KeepLearningRecords(true);
  platform::test::UseVirtualClock();
  platform::test::SetDataDirs({ZQ_SOUNDS_DIR});
  platform::test::SetModalScript([](const auto&) { return IDOK; });
  {
    TQuorbleWindow w(nullptr, "bench");
    window = &w;
    w.Seed(1);
    std::snprintf(w.setupRecord.playerName, sizeof w.setupRecord.playerName, "Tom");
    w.Create();
    platform::test::ProcessMessages();
    PlayGames(games);
    platform::test::SetLearningWallClock(1767225600 + 365 * 86400);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window = nullptr;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  std::printf(
      "  (goals: recording on the game's thread under 0.2 ms median; the view opened on "
      "10,000 games in under 100 ms)\n");
}
