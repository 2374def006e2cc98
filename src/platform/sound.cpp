// The sound player: a WAV image is parsed from memory by SDL and converted to one format on the
// caller's thread; a thread of the player's own hands it to the desktop's sound server (or to
// one of SDL's own drivers where there is none), replacing whatever still played. Nothing that
// may wait on a server runs on the caller's thread, so a server that stalls leaves the game
// silent but on time. Without a server every clip asks for one again, so one started after the
// game is heard from the next clip on. Without a sound device every clip is silence and the game
// goes on.
#include "platform/sound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/sound_libs.h"
#include "platform/sound_server.h"
#include "platform/system.h"
#include "platform/testing.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using Pcm = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// Clip files are a few hundred kilobytes; anything far larger is not a clip of ours.
constexpr std::uintmax_t kMaxClipBytes = 16u << 20;
// A header may claim any rate: one sample per second would be converted into a buffer tens of
// thousands of times the clip. Rates outside these bounds are no recording, and no conversion
// may need more than this.
constexpr int kMinRateHz = 1000, kMaxRateHz = 384000;
constexpr std::size_t kMaxConvertedBytes = 64u << 20;
constexpr int kBytesPerSecond = sound::kServerRate * sound::kServerChannels * 2;
// SDL's device is closed this long after its clip ends, and opened again for the next: its
// thread wakes every period while it is open, playing or not. The pauses inside a spoken step
// are shorter, so a step keeps one device.
constexpr milliseconds kDeviceGrace{1000};
// A clip that waited this long for a server that was slow to answer would be out of step with
// the mouth; it is dropped.
constexpr milliseconds kStale{300};
// Without a server, each clip asks for one again: where nobody listens the answer comes in a
// fraction of a millisecond. A server that is there and does not answer costs a second's wait
// each time, which would make the clips on the device late: it is asked again only this long
// after.
constexpr std::chrono::seconds kSilentServerAskedAgain{10};

// The desktop's sound server unless the environment names another of SDL's drivers.
bool WantServer() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return !driver || !*driver || std::strcmp(driver, "pulseaudio") == 0 ||
         std::strcmp(driver, "pulse") == 0;
}

// The volume is a percentage of the clips' own level.
void Scale(Pcm& pcm, int percent) {
  if (percent >= 100) return;
  const double gain = percent / 100.0;
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    std::int16_t sample;
    std::memcpy(&sample, &pcm[i], 2);
    sample = std::int16_t(std::lround(sample * gain));
    std::memcpy(&pcm[i], &sample, 2);
  }
}

// The clip's samples in the one format every output plays; false for anything that is no
// playable clip. Needs nothing but the library: no device, no server.
bool Decode(const sound::Sdl& sdl, const std::vector<std::byte>& bytes, Pcm& pcm) {
  SDL_RWops* rw = sdl.SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return false;
  SDL_AudioSpec wave{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!sdl.SDL_LoadWAV_RW(rw, 1, &wave, &buffer, &length)) return false;
  SDL_AudioCVT cvt{};
  bool ok = wave.freq >= kMinRateHz && wave.freq <= kMaxRateHz;
  const int needed = ok ? sdl.SDL_BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq,
                                                AUDIO_S16LSB, sound::kServerChannels,
                                                sound::kServerRate)
                        : -1;
  if (needed < 0 ||
      (needed > 0 && std::size_t(length) * std::size_t(cvt.len_mult) > kMaxConvertedBytes)) {
    ok = false;
  } else if (needed == 0) {
    pcm.assign(buffer, buffer + length);
  } else {
    pcm.resize(std::size_t(length) * std::size_t(cvt.len_mult));
    std::copy(buffer, buffer + length, pcm.begin());
    cvt.buf = pcm.data();
    cvt.len = int(length);
    ok = sdl.SDL_ConvertAudio(&cvt) == 0;
    pcm.resize(ok ? std::size_t(cvt.len_cvt) : 0);
  }
  sdl.SDL_FreeWAV(buffer);
  return ok && !pcm.empty();
}

// SDL's own drivers that talk to a sound server: the server is reached through libpulse, whose
// waits have limits, or not at all.
bool ReachesAServer(const char* driver) {
  return std::strcmp(driver, "pulseaudio") == 0 || std::strcmp(driver, "pipewire") == 0 ||
         std::strcmp(driver, "jack") == 0;
}

// The outputs, used by the player's thread alone: the server's stream, or SDL's device, opened
// for a spoken step and closed after it.
class Output {
 public:
  explicit Output(const sound::Sdl& sdl) : sdl_(sdl) {}

  // Connects to the server ahead of the first clip; SDL's device is opened only to play. Without
  // a server so far, every clip asks for one again: one may have started since.
  void Prepare() { Connect(); }

  // Plays `pcm`, asked for at `asked`; false when it was dropped.
  bool Play(Pcm pcm, Clock::time_point asked) {
    Prepare();
    if (Clock::now() - asked > kStale) return false;
    if (server_) {
      server_->Play(std::move(pcm));
      return true;
    }
    if (kind_ != Kind::Device || !OpenDevice()) return false;
    std::lock_guard lock(deviceMutex_);
    sdl_.SDL_ClearQueuedAudio(device_);
    const bool queued = sdl_.SDL_QueueAudio(device_, pcm.data(), Uint32(pcm.size())) == 0;
    sdl_.SDL_PauseAudioDevice(device_, 0);
    return queued;
  }

  void Stop() {
    if (server_) server_->Stop();
    std::lock_guard lock(deviceMutex_);
    if (device_ != 0) sdl_.SDL_ClearQueuedAudio(device_);
  }

  // Sound off: nothing is kept open; the next clip after sound on opens the same kind again.
  void Close() {
    server_.reset();
    open_ = false;
    CloseDevice();
  }

  // When the device may close, if it is open.
  std::optional<Clock::time_point> DeviceDue() const {
    if (device_ == 0) return std::nullopt;
    return deviceDue_;
  }
  // Closes the device once its clip has played out; keeps it otherwise.
  void CloseIdleDevice() {
    std::uint32_t left = 0;
    {
      std::lock_guard lock(deviceMutex_);
      if (device_ == 0) return;
      left = sdl_.SDL_GetQueuedAudioSize(device_);
    }
    if (left > 0) {
      deviceDue_ = Clock::now() + milliseconds(left * 1000 / kBytesPerSecond) + kDeviceGrace;
    } else {
      CloseDevice();
    }
  }
  // The device's queue, under the lock the player's thread opens and closes it with.
  std::optional<std::uint32_t> DeviceQueue() {
    std::lock_guard lock(deviceMutex_);
    if (device_ == 0) return std::nullopt;
    return sdl_.SDL_GetQueuedAudioSize(device_);
  }
  bool IsOpen() const { return open_; }
  int ServerAsks() const { return asks_; }

 private:
  enum class Kind { Unknown, Server, Device, None };

  void Connect() {
    using Answer = sound::ServerStream::Answer;
    if (server_ || !serverWanted_) {
      if (kind_ == Kind::Unknown) kind_ = Kind::Device;
      return;
    }
    const bool onDevice = kind_ == Kind::Device || kind_ == Kind::None;
    if (onDevice && Clock::now() < askAgainAt_) return;
    Answer answer;
    ++asks_;
    server_ = sound::ServerStream::Open(answer);
    if (answer == Answer::Silent && kind_ == Kind::Unknown) {
      std::fprintf(stderr, "zindys-quorble: the sound server does not answer; silent until it does\n");
    }
    if (onDevice) {
      // Played on the device so far: a server that answers takes over from it; one that does
      // not leaves the device playing.
      if (server_) {
        CloseDevice();
        kind_ = Kind::Server;
      } else if (answer == Answer::Silent) {
        askAgainAt_ = Clock::now() + kSilentServerAskedAgain;
      }
    } else if (answer != Answer::Absent) {
      // A server once found stays the way out: one that stalls or restarts is asked again.
      kind_ = Kind::Server;
    } else {
      // Nobody listens: the device plays, and the next clip asks again.
      kind_ = Kind::Device;
    }
    open_ = server_ != nullptr || device_ != 0;
  }

  bool Start(const char* driver) {
    if (sdl_.SDL_AudioInit(driver) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = sound::kServerRate;
    want.format = AUDIO_S16LSB;
    want.channels = sound::kServerChannels;
    // About 23 ms a period: a clip starts within one, in step with the mouth.
    want.samples = 512;
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID id = sdl_.SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (id == 0) {
      sdl_.SDL_AudioQuit();
      return false;
    }
    std::lock_guard lock(deviceMutex_);
    device_ = id;
    driver_ = sdl_.SDL_GetCurrentAudioDriver();
    open_ = true;
    return true;
  }

  // The first time, the driver the environment names or the first of SDL's that opens, else
  // the silent one; later the one found then.
  bool OpenDevice() {
    deviceDue_ = Clock::now() + kDeviceGrace;
    if (device_ != 0) return true;
    if (!driver_.empty()) return Start(driver_.c_str()) || Start("dummy");
    // SDL's own start of its audio would try its drivers in its order, the servers' first.
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (named && *named) return Start(nullptr) || Fallback();
    for (int i = 0; i < sdl_.SDL_GetNumAudioDrivers(); ++i) {
      const char* driver = sdl_.SDL_GetAudioDriver(i);
      if (!driver || ReachesAServer(driver) || std::strcmp(driver, "dummy") == 0 ||
          std::strcmp(driver, "disk") == 0) {
        continue;
      }
      if (Start(driver)) return true;
    }
    return Fallback();
  }
  bool Fallback() {
    std::fprintf(stderr, "zindys-quorble: no sound device (%s); playing silently\n",
                 sdl_.SDL_GetError());
    if (Start("dummy")) return true;
    kind_ = Kind::None;
    return false;
  }

  void CloseDevice() {
    std::lock_guard lock(deviceMutex_);
    if (device_ == 0) return;
    sdl_.SDL_CloseAudioDevice(device_);
    sdl_.SDL_AudioQuit();
    device_ = 0;
    open_ = server_ != nullptr;
  }

  const sound::Sdl& sdl_;
  // The desktop's sound server is looked for unless the environment names another driver.
  const bool serverWanted_ = WantServer();
  Kind kind_ = Kind::Unknown;
  std::unique_ptr<sound::ServerStream> server_;
  Clock::time_point askAgainAt_{};
  std::atomic<int> asks_{0};  // read by other threads
  std::mutex deviceMutex_;
  SDL_AudioDeviceID device_ = 0;
  std::string driver_;
  Clock::time_point deviceDue_{};
  std::atomic<bool> open_{false};  // read by other threads
};

// What the program asks of the player, and the thread that does it. Each request replaces the
// one before that was not yet taken: a new clip cuts off the last anyway.
class Player {
 public:
  static Player& The() {
    // Never destroyed: its thread may be waiting on a server when the program ends.
    static Player* const player = new Player;
    return *player;
  }

  void Play(Pcm pcm) {
    std::lock_guard lock(mutex_);
    if (!on_) return;
    request_ = Request::Play;
    pcm_ = std::move(pcm);
    asked_ = Clock::now();
    Start();
    wake_.notify_one();
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    request_ = Request::Stop;
    pcm_.clear();
    playingUntil_ = {};
    if (!thread_) request_ = Request::None;
    wake_.notify_one();
  }
  // Gets the output ready ahead of the first clip (a server's stream takes a few round trips).
  void Prepare() {
    std::lock_guard lock(mutex_);
    PrepareLocked();
  }
  // Only a switch turned on gets the output ready: the game sets the kept choice while its window
  // is made, before the first frame, when nothing may load the sound libraries yet.
  void SetOn(bool on) {
    std::lock_guard lock(mutex_);
    if (on_ == on) return;
    on_ = on;
    prepared_ = false;
    if (!on) {
      request_ = Request::None;
      pcm_.clear();
      playingUntil_ = {};
      prepare_ = false;
    }
    wake_.notify_one();
    if (on) PrepareLocked();
  }
  bool On() {
    std::lock_guard lock(mutex_);
    return on_;
  }
  void SetVolume(int percent) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(percent, 0, 100);
  }
  int Volume() {
    std::lock_guard lock(mutex_);
    return volume_;
  }

  std::uint32_t Queued() {
    std::lock_guard lock(mutex_);
    // A stop taken in hand is as good as done: the device may hold the clip until it is.
    if (!on_ || request_ == Request::Stop || stopping_) return 0;
    if (request_ == Request::Play) return std::uint32_t(pcm_.size());
    if (inHand_ > 0) return inHand_;
    if (output_) {
      if (const auto queued = output_->DeviceQueue()) return *queued;
    }
    const auto left = playingUntil_ - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return std::uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(left).count() *
                         kBytesPerSecond / 1000000) & ~1u;
  }

  bool OutputOpen() {
    std::lock_guard lock(mutex_);
    return output_ && output_->IsOpen();
  }
  int ServerAsks() {
    std::lock_guard lock(mutex_);
    return output_ ? output_->ServerAsks() : 0;
  }

  // Returns once the thread has taken and done every request made so far.
  void Settle() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] {
      return !thread_ || (request_ == Request::None && !prepare_ && !busy_ && on_ == outputOn_);
    });
  }

 private:
  enum class Request { None, Play, Stop };

  Player() = default;

  // Under the lock.
  void PrepareLocked() {
    if (!on_ || prepared_) return;
    prepared_ = true;
    prepare_ = true;
    Start();
    wake_.notify_one();
  }
  void Start() {
    if (thread_) return;
    thread_ = true;
    std::thread([this] { Run(); }).detach();
  }

  void Run() {
    const sound::Sdl* sdl = sound::SdlLibrary();
    std::unique_lock lock(mutex_);
    if (!sdl) {
      thread_ = false;
      settled_.notify_all();
      return;
    }
    Output output(*sdl);
    output_ = &output;
    for (;;) {
      const auto due = output.DeviceDue();
      const auto asked = [this] {
        return request_ != Request::None || prepare_ || on_ != outputOn_;
      };
      if (due) wake_.wait_until(lock, *due, asked);
      else wake_.wait(lock, asked);
      const Request request = std::exchange(request_, Request::None);
      Pcm pcm = std::move(pcm_);
      pcm_.clear();
      const Clock::time_point asked_at = asked_;
      const bool prepare = std::exchange(prepare_, false);
      const bool on = outputOn_ = on_;
      const int volume = volume_;
      inHand_ = request == Request::Play ? std::uint32_t(pcm.size()) : 0;
      stopping_ = request == Request::Stop;
      busy_ = true;
      lock.unlock();

      bool played = false;
      if (!on) {
        output.Close();
      } else if (request == Request::Play) {
        Scale(pcm, volume);
        const auto duration = milliseconds(pcm.size() * 1000 / kBytesPerSecond);
        played = output.Play(std::move(pcm), asked_at);
        if (played) {
          std::lock_guard relock(mutex_);
          if (request_ != Request::Stop) playingUntil_ = Clock::now() + duration;
        }
      } else if (request == Request::Stop) {
        output.Stop();
      } else if (prepare) {
        output.Prepare();
      } else if (output.DeviceDue() && Clock::now() >= *output.DeviceDue()) {
        output.CloseIdleDevice();
      }

      lock.lock();
      inHand_ = 0;
      stopping_ = false;
      busy_ = false;
      settled_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, settled_;
  bool thread_ = false;
  Output* output_ = nullptr;
  Request request_ = Request::None;
  Pcm pcm_;
  Clock::time_point asked_{};
  bool prepare_ = false, prepared_ = false;
  bool on_ = true, outputOn_ = true;
  int volume_ = 100;
  bool stopping_ = false;  // the thread is stopping the output
  std::uint32_t inHand_ = 0;
  bool busy_ = false;
  Clock::time_point playingUntil_{};
};

bool Queue(const std::vector<std::byte>& bytes) {
  Player& player = Player::The();
  if (!player.On()) return false;
  const sound::Sdl* sdl = sound::SdlLibrary();
  if (!sdl) {
    static bool told = false;
    if (!std::exchange(told, true)) {
      std::fprintf(stderr, "zindys-quorble: no sound library; playing silently\n");
    }
    return false;
  }
  Pcm pcm;
  if (!Decode(*sdl, bytes, pcm)) {
    player.Stop();
    return false;
  }
  player.Play(std::move(pcm));
  return true;
}

}  // namespace

TClipImage::TClipImage(TClipImage&& other) noexcept
    : bytes_(std::move(other.bytes_)), name_(std::move(other.name_)) {
  other.bytes_.clear();
}
TClipImage& TClipImage::operator=(TClipImage&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::move(other.bytes_);
    name_ = std::move(other.name_);
    other.bytes_.clear();
  }
  return *this;
}
TClipImage::~TClipImage() { Release(); }

TClipImage TClipImage::Read(std::string_view name) {
  TClipImage clip;
  const std::string path = FindDataFile(name);
  if (path.empty()) return clip;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return clip;
  const std::streamoff size = file.tellg();
  if (size <= 0 || std::uintmax_t(size) > kMaxClipBytes) return clip;
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return clip;
  clip.bytes_ = std::move(bytes);
  clip.name_ = std::string(name);
  test::CountLive(test::Counted::Clip, +1);
  // Clips are read just before they are first played: the server is asked for a stream now.
  Player::The().Prepare();
  return clip;
}

void TClipImage::Release() {
  if (bytes_.empty()) return;
  // The player plays a converted copy, so nothing reads this memory once PlaySound returned.
  bytes_.clear();
  bytes_.shrink_to_fit();
  test::CountLive(test::Counted::Clip, -1);
}

bool PlaySound(const TClipImage* clip, unsigned flags) {
  const bool playable = clip && *clip;
  test::RecordSound({GetTickCount(), playable ? clip->Name() : std::string(), flags});
  if (!playable) {
    StopSound();
    return false;
  }
  return Queue(clip->Bytes());
}

bool PlaySoundFile(std::string_view name, unsigned flags) {
  const TClipImage clip = TClipImage::Read(name);
  test::RecordSound({GetTickCount(), clip ? clip.Name() : std::string(), flags});
  if (!clip) {
    StopSound();
    return false;
  }
  return Queue(clip.Bytes());
}

void StopSound() { Player::The().Stop(); }

std::uint32_t QueuedAudioBytes() { return Player::The().Queued(); }

void SetSoundOn(bool on) { Player::The().SetOn(on); }
bool SoundOn() { return Player::The().On(); }
void SetSoundVolume(int percent) { Player::The().SetVolume(percent); }
int SoundVolume() { return Player::The().Volume(); }

namespace sound {
// The thread waits for the libraries before it connects; by then the window, and with it the
// sound setting, has been made, so a sound that is off opens nothing.
void StartPlayer() { Player::The().Prepare(); }
}  // namespace sound

namespace test {
void SettleSound() { Player::The().Settle(); }
bool SoundOutputOpen() { return Player::The().OutputOpen(); }
int SoundServerAsks() { return Player::The().ServerAsks(); }
}  // namespace test

}  // namespace platform
