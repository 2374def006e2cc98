// In-process figures: how exactly and how cheaply Wait waits, the CPU of speech, how soon a clip
// reaches the sound device, and how long a clip-set switch takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/quorble_window.h"
#include "platform/resource_pixels.h"
#include "platform/testing.h"
#include "platform/window_impl.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TQuorbleWindow& Window() {
  static TQuorbleWindow* window = [] {
    platform::test::SetDataDirs({ZQ_SOUNDS_DIR});
    platform::test::SetModalScript([](const auto&) { return IDOK; });
    auto* w = new TQuorbleWindow(nullptr, "bench");
    w->LoadClips(1);
    return w;
  }();
  return *window;
}

// Wait(100) on the real clock: how far past 100 ms it returns, and the share of a core it costs.
void BM_Wait100(benchmark::State& state) {
  TQuorbleWindow& w = Window();
  std::vector<double> overshoot;
  const double cpu0 = CpuSeconds();
  const auto wall0 = Clock::now();
  for (auto _ : state) {
    const auto start = Clock::now();
    w.Wait(100);
    overshoot.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() - 100);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  std::sort(overshoot.begin(), overshoot.end());
  state.counters["median_overshoot_ms"] = overshoot[overshoot.size() / 2];
  state.counters["worst_overshoot_ms"] = overshoot.back();
  state.counters["cpu_percent"] = 100 * (CpuSeconds() - cpu0) / wall;
}
BENCHMARK(BM_Wait100)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// A long spoken step ("comeon.wav", 2150 ms of mouth): the CPU it costs.
void BM_SpeechCpu(benchmark::State& state) {
  TQuorbleWindow& w = Window();
  const double cpu0 = CpuSeconds();
  const auto wall0 = Clock::now();
  for (auto _ : state) w.Say(clipComeOn, 2150, 500);
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  state.counters["cpu_percent"] = 100 * (CpuSeconds() - cpu0) / wall;
}
BENCHMARK(BM_SpeechCpu)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// From PlayClip to the device taking the clip's first samples off the queue; the argument is
// the silence before each clip, in ms (SDL's device is closed after a second of it).
void BM_ClipLatency(benchmark::State& state) {
  TQuorbleWindow& w = Window();
  std::vector<double> latency;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
    w.PlayClip(clipGoFish);
    const auto start = Clock::now();
    const std::uint32_t queued = platform::QueuedAudioBytes();
    while (platform::QueuedAudioBytes() >= queued && queued > 0 &&
           Clock::now() - start < std::chrono::seconds(1)) {
    }
    latency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    platform::StopSound();
  }
  std::sort(latency.begin(), latency.end());
  state.counters["median_ms"] = latency[latency.size() / 2];
  state.counters["worst_ms"] = latency.back();
}
BENCHMARK(BM_ClipLatency)->Arg(0)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipLatency)->Arg(1500)->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);

// One switch: the game set out and the puzzle set in, then back (two switches per iteration).
void BM_ClipSetSwitch(benchmark::State& state) {
  TQuorbleWindow& w = Window();
  for (auto _ : state) {
    w.FreeClips(1);
    w.LoadClips(0);
    w.FreeClips(0);
    w.LoadClips(1);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ClipSetSwitch)->Unit(benchmark::kMillisecond);

// What the main window's construction costs of the start-up: every bitmap, cursor and the deal.
void BM_ConstructWindow(benchmark::State& state) {
  platform::test::SetModalScript([](const auto&) { return IDYES; });
  for (auto _ : state) {
    TQuorbleWindow w(nullptr, "bench");
    state.PauseTiming();
    w.CanClose();
    state.ResumeTiming();
  }
  platform::test::SetModalScript([](const auto&) { return IDOK; });
}
BENCHMARK(BM_ConstructWindow)->Unit(benchmark::kMillisecond);

// The table background expanded from its 4-bit pixels, as the window draws it before it is first
// shown.
void BM_ExpandTable(benchmark::State& state) {
  const platform::ResourcePixels* table = platform::FindPixels("BITMAP_1");
  if (!table) {
    state.SkipWithError("no art compiled in");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(platform::Expand(*table));
}
BENCHMARK(BM_ExpandTable)->Unit(benchmark::kMicrosecond);

// The main thread's time for one frame of a card flight (the tilted card drawn over the table,
// pushed to the screen, then the table put back and pushed), on a window whose picture is at the
// classic size, at 2 x, at 4 x and filling a 3840 x 2160 screen (4.53 x); drawing alone, and the
// whole frame with its 100 ms wait as a flight shows it (the time is the main thread's CPU; the
// wall time says the flight still steps every 100 ms). Sizes the widget directly: the offscreen
// platform's screen is smaller.
void BM_FlightFrame(benchmark::State& state) {
  TQuorbleWindow& art = Window();
  const QSize sizes[] = {{632, 477}, {1264, 954}, {2528, 1908}, {3840, 2160}};
  TFrameWindow screen(nullptr, "flight");
  screen.Create();
  screen.Impl().widget->resize(sizes[state.range(0)]);
  QApplication::processEvents();
  {
    TWindowDC dc(screen);
    TMemoryDC memory(dc);
    if (memory.SelectObject(art.bmpTable)) dc.BitBlt(0, 0, 632, 453, memory, 0, 0, SRCCOPY);
  }
  int x = 268, y = 268, step = 0;
  for (auto _ : state) {
    TWindowDC dc(screen);
    TMemoryDC memory(dc);
    TMemoryDC saved(dc);
    saved.SelectObject(art.bmpFlySave);
    saved.BitBlt(0, 0, 90, 75, dc, x, y, SRCCOPY);
    if (memory.SelectObject(art.bmpFlyCardMask)) dc.BitBlt(x, y, 90, 75, memory, 0, 0, SRCAND);
    if (memory.SelectObject(art.bmpFlyCard)) dc.BitBlt(x, y, 90, 75, memory, 0, 0, SRCPAINT);
    dc.Flush();
    if (state.range(1)) art.Wait(100);
    dc.BitBlt(x, y, 90, 75, saved, 0, 0, SRCCOPY);
    saved.RestoreBitmap();
    dc.Flush();
    // Across the table and back, 12 pixels a frame.
    step = (step + 1) % 40;
    x = step < 20 ? 268 + 12 * step : 268 + 12 * (40 - step);
    y = step < 20 ? 268 + 4 * step : 268 + 4 * (40 - step);
  }
  state.counters["scale"] = screen.PictureScale();
  screen.Destroy();
}
BENCHMARK(BM_FlightFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {1}})
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
