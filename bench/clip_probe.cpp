// clip_probe N [FRAGMENT_MS [LATENCY_MS]]: plays N of the game's clips through the sound player, as
// PlayClip does, while recording the sound server's "zq.monitor", and prints for each clip when
// its first sample reached the monitor, how well the recording matches the file and whether it
// has a gap (see HasGap). The first clip is played right after start-up, every 20th after 5.5 s
// of silence, the rest at a random phase. LATENCY_MS is the latency the player asks of the server.
//
// clip_probe --greeting N PROGRAM: launches the game N times on $DISPLAY and times its greeting
// from the moment its window is mapped to the greeting's first sample at the monitor, and how
// much of the greeting's start is missing there.
//
// A sample's arrival is taken as when the read that returned it came back: what the server and
// the recorder still buffer, and a late wake-up of the recorder, count as latency, so the figure
// errs on the late side.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/sound.h"
#include "platform/sound_server.h"
#include "platform/testing.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 22050;
constexpr std::size_t kRead = 64;  // samples per read: about 3 ms

double Seconds(Clock::time_point t) {
  static const Clock::time_point origin = Clock::now();
  return std::chrono::duration<double>(t - origin).count();
}

struct Recording {
  std::mutex mutex;
  std::vector<std::int16_t> samples;
  std::vector<double> readDone;  // per read of kRead samples
  std::atomic<bool> stop{false};
};

// The left channel only: a mono clip on a stereo sink is on both at full level, and a mono
// recording would add them up and clip.
void Record(Recording& r, pa_simple* in) {
  std::vector<std::int16_t> buffer(2 * kRead);
  while (!r.stop) {
    if (pa_simple_read(in, buffer.data(), buffer.size() * 2, nullptr) < 0) break;
    const double t = Seconds(Clock::now());
    std::lock_guard lock(r.mutex);
    for (std::size_t i = 0; i < kRead; ++i) r.samples.push_back(buffer[2 * i]);
    r.readDone.push_back(t);
  }
}

// The first channel of a 16-bit WAV image at kRate (the game's clips are all mono).
std::vector<std::int16_t> Samples(const std::vector<std::byte>& b) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t channels = 1;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                               std::uint32_t(bytes[at + 7]) << 24;
    if (std::memcmp(bytes + at, "fmt ", 4) == 0 && at + 12 <= b.size()) {
      channels = std::max(1, bytes[at + 10] | bytes[at + 11] << 8);
    }
    if (std::memcmp(bytes + at, "data", 4) == 0) {
      // A recorder still writing leaves the size unset.
      const std::size_t n = size == 0 || size == 0xFFFFFFFF ? b.size() - at - 8 : size;
      std::vector<std::int16_t> s(std::min<std::size_t>(n, b.size() - at - 8) / 2 / channels);
      for (std::size_t i = 0; i < s.size(); ++i) {
        std::memcpy(&s[i], bytes + at + 8 + i * 2 * channels, 2);
      }
      return s;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

std::vector<std::int16_t> FileSamples(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  std::vector<std::byte> bytes;
  std::byte buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  std::fclose(f);
  return Samples(bytes);
}

double Correlation(const std::int16_t* a, const std::vector<std::int16_t>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Where `clip` matches `rec` best within `radius` samples of `near`, and how well.
std::pair<std::size_t, double> Match(const std::vector<std::int16_t>& rec,
                                     const std::vector<std::int16_t>& clip, std::size_t near,
                                     std::size_t radius) {
  double best = -1;
  std::size_t bestAt = near;
  for (std::size_t at = near > radius ? near - radius : 0; at < near + radius; ++at) {
    if (at + clip.size() > rec.size()) break;
    const double c = Correlation(rec.data() + at, clip);
    if (c > best) best = c, bestAt = at;
  }
  return {bestAt, best};
}

std::size_t Onset(const std::vector<std::int16_t>& rec, std::size_t from, std::size_t limit,
                  int threshold = 8) {
  limit = std::min(limit, rec.size());
  while (from < limit && std::abs(rec[from]) < threshold) ++from;
  return from;
}

// Whether the recording of `clip`, placed at `at`, has a gap: a piece of the clip that is not
// there, or comes later or earlier than the rest. The clip is cut into windows of 20 ms, and each
// window that sounds is matched where it belongs and, on its own, within 8 ms of there. A sound
// server that skips or stalls shifts the windows after that point by what it skipped or waited,
// or leaves one nearly silent; resampling lowers every window's match a little and shifts none,
// so a recording can match its file at only 0.97 as a whole and have no gap. A voiced window also
// matches itself a pitch period away, nearly as well: a window counts as moved only when it
// matches much better elsewhere than in its place.
bool HasGap(const std::vector<std::int16_t>& rec, std::size_t at, const std::vector<std::int16_t>& clip) {
  // In its place means within half a millisecond, as the clip as a whole may be placed a few
  // samples off where a gap spoiled its match.
  constexpr std::size_t kWindow = kRate / 50, kRadius = kRate / 125, kNear = kRate / 2000;
  for (std::size_t w = 0; w + kWindow <= clip.size() && at + w + kWindow + kRadius <= rec.size();
       w += kWindow) {
    double energy = 0, recorded = 0;
    for (std::size_t i = w; i < w + kWindow; ++i) {
      energy += double(clip[i]) * clip[i];
      recorded += double(rec[at + i]) * rec[at + i];
    }
    if (energy < kWindow * 300.0 * 300.0) continue;  // quieter than -40 dBFS: too little to place
    const std::vector<std::int16_t> part(clip.begin() + long(w), clip.begin() + long(w + kWindow));
    const double inPlace = Match(rec, part, at + w, kNear).second;
    const auto [found, elsewhere] = Match(rec, part, at + w, kRadius);
    const bool silent = recorded < 0.05 * energy;
    const bool moved = inPlace < 0.7 && elsewhere > inPlace + 0.2;
    if (silent || moved) {
      if (std::getenv("ZQ_PROBE_DUMP")) {
        std::printf("     gap at %.1f ms: %s, in place %.3f, %+ld samples away %.3f\n",
                    1000.0 * double(w) / kRate, silent ? "silent" : "moved", inPlace,
                    long(found) - long(at + w), elsewhere);
      }
      return true;
    }
  }
  return false;
}

// The first sample from which a millisecond of sound is louder than -54 dBFS (RMS): a level over
// a millisecond, not one sample's, so that a recording resampled half a sample off its file
// starts where the file does.
std::size_t Audible(const std::vector<std::int16_t>& rec, std::size_t from, std::size_t limit) {
  constexpr std::size_t kSpan = kRate / 1000;
  constexpr double kLevel = 64.0 * 64.0 * kSpan;
  limit = std::min(limit, rec.size());
  double energy = 0;
  for (std::size_t i = from; i < limit; ++i) {
    energy += double(rec[i]) * rec[i];
    if (i >= from + kSpan) energy -= double(rec[i - kSpan]) * rec[i - kSpan];
    if (i + 1 >= from + kSpan && energy >= kLevel) return i + 1 - kSpan;
  }
  return limit;
}

struct Played {
  std::string name;
  double at;  // when PlaySound was called
  const std::vector<std::int16_t>* samples;
  bool afterSilence;
};

// Records zq.monitor from now on, in reads of kRead samples from fragments of `fragmentMs`.
struct Recorder {
  Recording rec;
  pa_simple* in = nullptr;
  std::thread thread;

  bool Start(int fragmentMs) {
    pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    // Reads of a few milliseconds from fragments of `fragmentMs`: the smaller, the finer the
    // timing, but a recorder that asks for a smaller period than the game drives the server at it.
    attr.fragsize = std::uint32_t(kRate * fragmentMs / 1000 * 4);
    int error = 0;
    in = pa_simple_new(nullptr, "clip_probe", PA_STREAM_RECORD, "zq.monitor", "monitor", &format,
                       nullptr, &attr, &error);
    if (!in) {
      std::fprintf(stderr, "clip_probe: cannot record zq.monitor: %s\n", pa_strerror(error));
      return false;
    }
    thread = std::thread(Record, std::ref(rec), in);
    // An idle null sink renders in blocks of up to two seconds: the monitor flows in small steps
    // only once it has taken in this recorder's request.
    for (int waited = 0; waited < 5000; waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::lock_guard lock(rec.mutex);
      if (rec.readDone.size() > 10) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
  }
  void Stop() {
    rec.stop = true;
    thread.join();
    pa_simple_free(in);
  }
  // A sample arrived at the latest when the read that returned it came back.
  double Arrival(std::size_t sample) {
    std::lock_guard lock(rec.mutex);
    return rec.readDone[std::min(rec.readDone.size() - 1, sample / kRead)];
  }
  // The first sample read after time t.
  std::size_t FirstSampleAt(double t) {
    std::lock_guard lock(rec.mutex);
    std::size_t k = 0;
    while (k < rec.readDone.size() && rec.readDone[k] < t) ++k;
    return k > 0 ? (k - 1) * kRead : 0;
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The first top-level window mapped on the display from now on, by the clock of Seconds.
struct MapWatch {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  MapWatch() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
  }
  ~MapWatch() { xcb_disconnect(c); }
  double Next(double timeoutSeconds) {
    const double until = Seconds(Clock::now()) + timeoutSeconds;
    while (Seconds(Clock::now()) < until) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                            !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
        std::free(e);
        if (mapped) return Seconds(Clock::now());
      }
      if (xcb_connection_has_error(c)) return -1;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
  }
};

int Greetings(int launches, const char* program) {
  platform::test::SetDataDirs({ZQ_SOUNDS_DIR});
  const platform::TClipImage file = platform::TClipImage::Read("intro.wav");
  const std::vector<std::int16_t> clip = Samples(file.Bytes());
  const std::size_t clipLoud = Onset(clip, 0, clip.size(), 1000);
  // A start that is cut off begins with a step: where both first sound tells.
  const std::size_t clipAudible = Audible(clip, 0, clip.size());
  Recorder recorder;
  if (clip.empty() || !recorder.Start(10)) return 1;
  std::vector<double> latencies, missing;
  std::printf("  launch  map_to_greeting_ms  missing_start_ms  correlation\n");
  for (int i = 0; i < launches; ++i) {
    MapWatch watch;
    const pid_t game = fork();
    if (game == 0) {
      execl(program, program, static_cast<char*>(nullptr));
      _exit(127);
    }
    const double mapped = watch.Next(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2800));
    kill(game, SIGTERM);
    waitpid(game, nullptr, 0);
    if (mapped < 0) {
      std::printf("  %-6d  the window was not mapped\n", i);
      continue;
    }
    std::vector<std::int16_t> rec;
    {
      std::lock_guard lock(recorder.rec.mutex);
      rec = recorder.rec.samples;
    }
    const std::size_t from = recorder.FirstSampleAt(mapped);
    // A server may dither the silence before it: the first loud sample places the clip.
    const std::size_t onset = Onset(rec, from, from + 2 * kRate, 1000);
    const std::size_t guess = onset > clipLoud ? onset - clipLoud : 0;
    const auto [at, correlation] = Match(rec, clip, guess, 400);
    // Where the recording starts to sound against where the file does, once aligned: the
    // milliseconds of the greeting's start that were not played.
    const std::size_t heard = Audible(rec, at, at + clip.size());
    const double lost = 1000.0 * (double(heard) - double(at) - double(clipAudible)) / kRate;
    const double latency = 1000 * (recorder.Arrival(at) - mapped);
    latencies.push_back(latency);
    missing.push_back(lost);
    std::printf("  %-6d  %18.1f  %16.1f  %11.4f  (at sample %zu)\n", i, latency, lost, correlation, at);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  recorder.Stop();
  if (const char* dump = std::getenv("ZQ_PROBE_DUMP")) {
    if (FILE* f = std::fopen(dump, "wb")) {
      std::fwrite(recorder.rec.samples.data(), 2, recorder.rec.samples.size(), f);
      std::fclose(f);
    }
  }
  if (latencies.empty()) return 1;
  std::printf("RESULT launches=%zu median_ms=%.1f worst_ms=%.1f missing_start_worst_ms=%.1f\n",
              latencies.size(), Median(latencies), *std::max_element(latencies.begin(), latencies.end()),
              *std::max_element(missing.begin(), missing.end()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 3 && std::strcmp(argv[1], "--greeting") == 0) return Greetings(std::atoi(argv[2]), argv[3]);
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  const int fragmentMs = argc > 2 ? std::atoi(argv[2]) : 10;
  if (argc > 3) platform::sound::SetRequestedLatencyMs(std::atoi(argv[3]));
  platform::test::SetDataDirs({ZQ_SOUNDS_DIR});

  Recorder recorder;
  if (!recorder.Start(fragmentMs)) return 1;
  Recording& rec = recorder.rec;

  const char* names[] = {"gofish.wav", "yougo.wav", "hmm.wav",  "thats.wav", "0.wav",
                         "7.wav",      "12.wav",    "plus.wav", "ipick.wav", "turnnow.wav"};
  std::vector<platform::TClipImage> clips;
  std::vector<std::vector<std::int16_t>> samples;
  for (const char* name : names) {
    clips.push_back(platform::TClipImage::Read(name));
    samples.push_back(Samples(clips.back().Bytes()));
  }
  std::mt19937 random(std::random_device{}());
  std::vector<Played> played;
  for (int i = 0; i < count; ++i) {
    const bool silence = i > 0 && i % 20 == 0;
    if (silence) std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    // A random phase against the device's period.
    if (i > 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 50000));
    const std::size_t k = std::size_t(i) % clips.size();
    const double at = Seconds(Clock::now());
    platform::PlaySound(&clips[k], 7);
    played.push_back({names[k], at, &samples[k], silence});
    const double length = double(samples[k].size()) / kRate;
    std::this_thread::sleep_for(std::chrono::milliseconds(int(length * 1000) + 250));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  recorder.Stop();

  const std::vector<double>& readEnd = rec.readDone;
  if (const char* dump = std::getenv("ZQ_PROBE_DUMP")) {
    if (FILE* f = std::fopen(dump, "wb")) {
      std::fwrite(rec.samples.data(), 2, rec.samples.size(), f);
      std::fclose(f);
    }
    for (const Played& p : played) std::printf("  played %s at %.3f s\n", p.name.c_str(), p.at - readEnd[0]);
  }
  // ZQ_PROBE_TEST_GAP=N: 5.3 ms of silence put into the middle of the N-th clip of the probe's
  // own recording, to show the gap measure finds it.
  std::size_t testGap = SIZE_MAX;
  if (const char* n = std::getenv("ZQ_PROBE_TEST_GAP")) testGap = std::size_t(std::atoi(n));
  auto arrival = [&](std::size_t sample) { return recorder.Arrival(sample); };
  auto firstSampleAt = [&](double t) { return recorder.FirstSampleAt(t); };

  std::vector<double> latencies;
  std::vector<std::size_t> onsets;
  std::vector<double> correlations;
  double worstCorrelation = 1, worstAfterSilence = 0;
  int poor = 0, gaps = 0;
  std::vector<bool> gapped;
  std::printf("  clip              latency_ms  correlation\n");
  for (std::size_t i = 0; i < played.size(); ++i) {
    const Played& p = played[i];
    const std::vector<std::int16_t>& clip = *p.samples;
    const std::size_t from = firstSampleAt(p.at);
    // The monitor is digital silence between clips: its first sample off zero is near the clip's
    // own first sound, which may follow a moment of silence in the clip, and the best match around
    // there is where the clip lies.
    const std::size_t sound = Onset(rec.samples, from, from + kRate);
    const std::size_t lead = Onset(clip, 0, clip.size());
    auto [bestAt, best] = Match(rec.samples, clip, sound - std::min(sound, lead), 64);
    if (i == testGap) {
      rec.samples.insert(rec.samples.begin() + long(bestAt + clip.size() / 2), kRate * 256 / 48000, 0);
    }
    onsets.push_back(bestAt);
    if (std::getenv("ZQ_PROBE_DUMP") && best < 0.98) {
      for (std::size_t b = 0; b + 1000 <= clip.size(); b += 1000) {
        std::vector<std::int16_t> part(clip.begin() + long(b), clip.begin() + long(b) + 1000);
        int peak = 0;
        for (std::size_t j = 0; j < 1000; ++j) peak = std::max(peak, std::abs(int(rec.samples[bestAt + b + j])));
        std::printf("     block %zu: %.3f peak %d\n", b, Correlation(rec.samples.data() + bestAt + b, part), peak);
      }
    }
    const double latency = 1000 * (arrival(bestAt) - p.at);
    latencies.push_back(latency);
    correlations.push_back(best);
    worstCorrelation = std::min(worstCorrelation, best);
    if (best < 0.98) ++poor;
    gapped.push_back(HasGap(rec.samples, bestAt, clip));
    if (gapped.back()) ++gaps;
    if (p.afterSilence) worstAfterSilence = std::max(worstAfterSilence, latency);
    std::printf("  %-3zu %-12s %8.1f %12.4f%s%s\n", i, p.name.c_str(), latency, best,
                gapped.back() ? "  gap" : "",
                i == 0 ? "  (first after start-up)" : p.afterSilence ? "  (after 5.5 s silence)" : "");
  }
  // The same clips in a recording made beside this one (parec, pw-record), placed by the
  // distances between the clips found above.
  std::string external = "none";
  if (const char* path = std::getenv("ZQ_PROBE_RECORDING")) {
    const std::vector<std::int16_t> other = FileSamples(path);
    // A recorder may dither its silence: the first clip is found near the first loud sample.
    std::size_t loud = 0;
    while (loud < other.size() && std::abs(other[loud]) < 300) ++loud;
    // Each clip is looked for from the one before, so the two recorders' clocks may drift apart.
    std::size_t previous = Match(other, *played[0].samples, loud, 3000).first;
    double worst = 1;
    int poorThere = 0, poorInBoth = 0, gapsThere = 0, gapsInBoth = 0;
    for (std::size_t i = 0; i < played.size() && loud < other.size(); ++i) {
      const std::size_t near = previous + (i > 0 ? onsets[i] - onsets[i - 1] : 0);
      const auto [at, c] = Match(other, *played[i].samples, near, 400);
      if (c > 0.5) previous = at;
      worst = std::min(worst, c);
      if (c < 0.98) ++poorThere;
      // Damaged in both recordings: what the sink played had the gap.
      if (c < 0.98 && correlations[i] < 0.98) ++poorInBoth;
      const bool gap = HasGap(other, at, *played[i].samples);
      gapsThere += gap;
      gapsInBoth += gap && gapped[i];
    }
    char text[192];
    std::snprintf(text, sizeof text,
                  "min_correlation=%.4f below_0.98=%d below_0.98_in_both=%d gaps=%d gaps_in_both=%d",
                  worst, poorThere, poorInBoth, gapsThere, gapsInBoth);
    external = text;
  }
  const double first = latencies.front();
  std::sort(latencies.begin(), latencies.end());
  std::printf("RESULT clips=%zu median_ms=%.1f worst_ms=%.1f first_ms=%.1f after_silence_worst_ms=%.1f "
              "min_correlation=%.4f below_0.98=%d gaps=%d external_recording: %s\n",
              latencies.size(), latencies[latencies.size() / 2], latencies.back(), first,
              worstAfterSilence, worstCorrelation, poor, gaps, external.c_str());
  platform::StopSound();
  return 0;
}
