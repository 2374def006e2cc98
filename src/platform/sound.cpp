// The sound player on SDL's audio subsystem: a WAV image is parsed from memory, converted to the
// device's format and queued, replacing whatever still played. Without a sound device every
// clip is silence and the game goes on.
#include "platform/sound.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>

#include "platform/system.h"
#include "platform/testing.h"

namespace platform {
namespace {

// Clip files are a few hundred kilobytes; anything far larger is not a clip of ours.
constexpr std::uintmax_t kMaxClipBytes = 16u << 20;
// A header may claim any rate: one sample per second would be converted into a buffer tens of
// thousands of times the clip. Rates outside these bounds are no recording, and no conversion
// may need more than this.
constexpr int kMinRateHz = 1000, kMaxRateHz = 384000;
constexpr std::size_t kMaxConvertedBytes = 64u << 20;

struct Device {
  bool tried = false;
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec format{};
};

Device& TheDevice() {
  static Device device;
  return device;
}

bool OpenOn(const char* driver, Device& d) {
  if (SDL_AudioInit(driver) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  // About 23 ms a period: a clip starts within one, in step with the mouth, and the audio thread
  // wakes seldom enough to cost next to nothing while nothing plays.
  want.samples = 512;
  d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &d.format, 0);
  if (d.id == 0) {
    SDL_AudioQuit();
    return false;
  }
  SDL_PauseAudioDevice(d.id, 0);
  return true;
}

Device& OpenDevice() {
  Device& d = TheDevice();
  if (d.tried) return d;
  d.tried = true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
  SDL_SetHint(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "force");
  // SDL's own choice first; without a sound server it fails on ALSA, so fall back to silence.
  // A driver named in SDL_AUDIODRIVER that is missing or cannot start fails the init itself.
  const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!(initialised && OpenOn(nullptr, d)) && !OpenOn("dummy", d)) {
    std::fprintf(stderr, "zindys-quorble: no sound device (%s); playing silently\n",
                 SDL_GetError());
  }
  return d;
}

bool Queue(const std::vector<std::byte>& bytes) {
  Device& d = OpenDevice();
  if (d.id == 0) return false;
  SDL_ClearQueuedAudio(d.id);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return false;
  SDL_AudioSpec wave{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &wave, &buffer, &length)) return false;
  SDL_AudioCVT cvt{};
  bool ok = wave.freq >= kMinRateHz && wave.freq <= kMaxRateHz;
  const int needed = ok ? SDL_BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq,
                                            d.format.format, d.format.channels, d.format.freq)
                        : -1;
  if (needed < 0 ||
      (needed > 0 && std::size_t(length) * std::size_t(cvt.len_mult) > kMaxConvertedBytes)) {
    ok = false;
  } else if (needed == 0) {
    ok = SDL_QueueAudio(d.id, buffer, length) == 0;
  } else {
    std::vector<Uint8> work(std::size_t(length) * std::size_t(cvt.len_mult));
    std::copy(buffer, buffer + length, work.begin());
    cvt.buf = work.data();
    cvt.len = int(length);
    ok = SDL_ConvertAudio(&cvt) == 0 && SDL_QueueAudio(d.id, work.data(), Uint32(cvt.len_cvt)) == 0;
  }
  SDL_FreeWAV(buffer);
  return ok;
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
  return clip;
}

void TClipImage::Release() {
  if (bytes_.empty()) return;
  // The player queues a converted copy, so nothing reads this memory once PlaySound returned.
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

void StopSound() {
  Device& d = TheDevice();
  if (d.id != 0) SDL_ClearQueuedAudio(d.id);
}

std::uint32_t QueuedAudioBytes() {
  const Device& d = TheDevice();
  return d.id != 0 ? SDL_GetQueuedAudioSize(d.id) : 0;
}

}  // namespace platform
