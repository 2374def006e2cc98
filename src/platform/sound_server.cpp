// All libpulse calls run under the threaded main loop's lock; the callbacks run on its thread
// with the lock held.
#include "platform/sound_server.h"

#include <algorithm>
#include <atomic>

#include "platform/sound_libs.h"

namespace platform::sound {
namespace {

constexpr pa_usec_t kMs = 1000;
constexpr std::uint32_t kBytesPerSecond = kServerRate * kServerChannels * 2;
// The latency asked of the server. The whole clip is queued at once and a new clip is written
// over what plays, so this is no buffer the game must keep filled and it does not delay a clip's
// start on PulseAudio; but PipeWire runs its graph in periods of about a quarter of it, and under
// a heavy load its PulseAudio interface missed periods of 5 ms (a 20 ms request) and left gaps
// in the clips, none at 200 ms.
std::atomic<int> requestedLatencyMs{200};
// The stream stays uncorked this long after a clip ends, so the short pauses inside a spoken
// step cost no uncorking; the silence queued behind each clip outlasts it, so the server is
// never left without data before the cork arrives.
constexpr pa_usec_t kGrace = 1000 * kMs;
constexpr pa_usec_t kTrailingSilence = kGrace + 500 * kMs;
// A clip that had to wait this long for a reconnected server would be out of step with the
// mouth; it is dropped.
constexpr pa_usec_t kStale = 300 * kMs;
constexpr pa_usec_t kConnectTimeout = 1000 * kMs;
// The first data of a new stream is silence: a server may start it before the sink's clock is
// settled, and what it drops then must not be the start of a clip.
constexpr pa_usec_t kPreRoll = 40 * kMs;

std::uint32_t BytesFor(pa_usec_t usec) {
  return std::uint32_t(usec * kBytesPerSecond / 1000000) & ~1u;
}

}  // namespace

struct ServerStream::State {
  const Pulse* pa = nullptr;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  pa_time_event* corkTimer = nullptr;
  pa_time_event* connectTimer = nullptr;
  bool timedOut = false;
  bool corked = true;
  std::vector<std::uint8_t> pending;  // a clip waiting for the stream to become ready
  pa_usec_t pendingSince = 0;
  pa_usec_t clipEnd = 0;  // when the current clip's last sample plays, by the clock
  pa_usec_t writtenEnd = 0;  // when the last of what the server holds plays

  struct Lock {
    explicit Lock(State& s) : s(s) { s.pa->pa_threaded_mainloop_lock(s.loop); }
    ~Lock() { s.pa->pa_threaded_mainloop_unlock(s.loop); }
    State& s;
  };

  pa_mainloop_api* Api() const { return pa->pa_threaded_mainloop_get_api(loop); }
  void Done(pa_operation* op) const {
    if (op) pa->pa_operation_unref(op);
  }
  void FreeTimer(pa_time_event*& timer) {
    if (timer) Api()->time_free(timer);
    timer = nullptr;
  }
  bool Alive() const {
    return context && PA_CONTEXT_IS_GOOD(pa->pa_context_get_state(context));
  }
  bool StreamReady() const {
    return stream && pa->pa_stream_get_state(stream) == PA_STREAM_READY;
  }

  void Drop() {
    FreeTimer(corkTimer);
    FreeTimer(connectTimer);
    if (stream) {
      pa->pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa->pa_stream_disconnect(stream);
      pa->pa_stream_unref(stream);
      stream = nullptr;
    }
    if (context) {
      pa->pa_context_set_state_callback(context, nullptr, nullptr);
      pa->pa_context_disconnect(context);
      pa->pa_context_unref(context);
      context = nullptr;
    }
    corked = true;
  }

  void Connect() {
    Drop();
    context = pa->pa_context_new(Api(), "Zindy's Quorble");
    if (!context) return;
    pa->pa_context_set_state_callback(context, &State::OnContext, this);
    if (pa->pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) Drop();
  }

  static void OnContext(pa_context* c, void* self) {
    State& s = *static_cast<State*>(self);
    if (s.pa->pa_context_get_state(c) == PA_CONTEXT_READY) s.OpenStream();
    s.pa->pa_threaded_mainloop_signal(s.loop, 0);
  }

  void OpenStream() {
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kServerRate, kServerChannels};
    stream = pa->pa_stream_new(context, "Zindy", &sampleFormat, nullptr);
    if (!stream) return;
    pa->pa_stream_set_state_callback(stream, &State::OnStream, this);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = BytesFor(pa_usec_t(requestedLatencyMs.load()) * kMs);
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    if (pa->pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0) {
      pa->pa_stream_unref(stream);
      stream = nullptr;
    }
    corked = false;
  }

  static void OnStream(pa_stream* st, void* self) {
    State& s = *static_cast<State*>(self);
    if (s.pa->pa_stream_get_state(st) == PA_STREAM_READY) {
      if (!s.pending.empty() && s.pa->pa_rtclock_now() - s.pendingSince < kStale) {
        s.pending.insert(s.pending.begin(), BytesFor(kPreRoll), 0);
        s.WritePending();
      } else {
        // A stream whose very first data comes with a clip reports an underrun as it starts;
        // a little silence first, then the cork, leaves it as every later clip finds it.
        const std::vector<std::uint8_t> silence(BytesFor(50 * kMs), 0);
        s.pa->pa_stream_write(st, silence.data(), silence.size(), nullptr, 0, PA_SEEK_RELATIVE);
        s.Cork();
      }
      s.pending.clear();
    }
    s.pa->pa_threaded_mainloop_signal(s.loop, 0);
  }

  // Replaces whatever the server still holds with the pending clip and starts it at once: the
  // clip is written over the buffer from the point being played, in one message (a flush first
  // would leave the server a moment with nothing to play), and runs at least as long as what
  // it replaces, so nothing of that is left behind it.
  void WritePending() {
    const pa_usec_t now = pa->pa_rtclock_now();
    const pa_usec_t duration = pa_usec_t(pending.size()) * 1000000 / kBytesPerSecond;
    const pa_usec_t left = corked || writtenEnd < now ? 0 : writtenEnd - now;
    const pa_usec_t total = std::max(duration + kTrailingSilence, left + 100 * kMs);
    pending.resize(BytesFor(total), 0);
    pa->pa_stream_write(stream, pending.data(), pending.size(), nullptr, 0,
                        PA_SEEK_RELATIVE_ON_READ);
    pending.clear();
    if (corked) Done(pa->pa_stream_cork(stream, 0, nullptr, nullptr));
    corked = false;
    clipEnd = now + duration;
    writtenEnd = now + total;
    CorkAt(clipEnd + kGrace);
  }

  void CorkAt(pa_usec_t when) {
    FreeTimer(corkTimer);
    corkTimer = pa->pa_context_rttime_new(context, when, &State::OnCorkTime, this);
  }

  static void OnCorkTime(pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void* self) {
    State& s = *static_cast<State*>(self);
    api->time_free(e);
    s.corkTimer = nullptr;
    s.Cork();
  }

  void Cork() {
    if (!StreamReady() || corked) return;
    Done(pa->pa_stream_cork(stream, 1, nullptr, nullptr));
    Done(pa->pa_stream_flush(stream, nullptr, nullptr));
    corked = true;
  }

  static void OnConnectTime(pa_mainloop_api* api, pa_time_event* e, const struct timeval*,
                            void* self) {
    State& s = *static_cast<State*>(self);
    api->time_free(e);
    s.connectTimer = nullptr;
    s.timedOut = true;
    s.pa->pa_threaded_mainloop_signal(s.loop, 0);
  }
};

std::unique_ptr<ServerStream> ServerStream::Open(Answer& answer) {
  answer = Answer::Absent;
  const Pulse* pa = PulseLibrary();
  if (!pa) return nullptr;
  auto* s = new State;
  s->pa = pa;
  s->loop = pa->pa_threaded_mainloop_new();
  if (!s->loop || pa->pa_threaded_mainloop_start(s->loop) < 0) {
    if (s->loop) pa->pa_threaded_mainloop_free(s->loop);
    delete s;
    return nullptr;
  }
  {
    State::Lock lock(*s);
    s->Connect();
    if (s->context) {
      s->connectTimer = pa->pa_context_rttime_new(s->context, pa->pa_rtclock_now() + kConnectTimeout,
                                                  &State::OnConnectTime, s);
    }
    while (s->Alive() && !s->timedOut && !s->StreamReady()) {
      // A server that takes the connection and then refuses the stream may take it later.
      if (s->pa->pa_context_get_state(s->context) == PA_CONTEXT_READY && !s->stream) {
        s->timedOut = true;
        break;
      }
      pa->pa_threaded_mainloop_wait(s->loop);
    }
    if (s->StreamReady()) {
      answer = Answer::Ready;
      s->FreeTimer(s->connectTimer);
    } else {
      if (s->timedOut) answer = Answer::Silent;
      s->Drop();
    }
  }
  auto stream = std::unique_ptr<ServerStream>(new ServerStream(s));
  if (answer != Answer::Ready) stream.reset();
  return stream;
}

ServerStream::~ServerStream() {
  State& s = *state_;
  {
    State::Lock lock(s);
    s.Drop();
  }
  s.pa->pa_threaded_mainloop_stop(s.loop);
  s.pa->pa_threaded_mainloop_free(s.loop);
  delete state_;
}

void ServerStream::Play(std::vector<std::uint8_t> pcm) {
  State& s = *state_;
  State::Lock lock(s);
  if (!s.Alive()) s.Connect();
  s.pending = std::move(pcm);
  s.pendingSince = s.pa->pa_rtclock_now();
  if (s.StreamReady()) s.WritePending();
}

void ServerStream::Stop() {
  State& s = *state_;
  State::Lock lock(s);
  s.pending.clear();
  s.FreeTimer(s.corkTimer);
  s.clipEnd = 0;
  s.Cork();
}

std::uint32_t ServerStream::RemainingBytes() {
  State& s = *state_;
  State::Lock lock(s);
  const pa_usec_t now = s.pa->pa_rtclock_now();
  if (!s.pending.empty()) return std::uint32_t(s.pending.size());
  return s.clipEnd > now && !s.corked ? BytesFor(s.clipEnd - now) : 0;
}

void SetRequestedLatencyMs(int ms) { requestedLatencyMs = ms; }
int RequestedLatencyMs() { return requestedLatencyMs; }

}  // namespace platform::sound
