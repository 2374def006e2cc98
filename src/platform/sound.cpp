// The sound player: a WAV image is parsed from memory by SDL, converted to the device's format and
// handed to the desktop's sound server (or to one of SDL's own drivers where there is none),
// replacing whatever still played. Without a sound device every clip is silence and the game
// goes on.
#include "platform/sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/sound_libs.h"
#include "platform/sound_server.h"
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
  const sound::Sdl* sdl = nullptr;
  sound::ServerStream* server = nullptr;
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec format{};
};

Device& TheDevice() {
  static Device device;
  return device;
}

bool OpenOn(const char* driver, Device& d) {
  const sound::Sdl& sdl = *d.sdl;
  if (sdl.SDL_AudioInit(driver) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  // About 23 ms a period: a clip starts within one, in step with the mouth.
  want.samples = 512;
  d.id = sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &d.format, 0);
  if (d.id == 0) {
    sdl.SDL_AudioQuit();
    return false;
  }
  sdl.SDL_PauseAudioDevice(d.id, 0);
  return true;
}

// The desktop's sound server unless the environment names another of SDL's drivers.
bool WantServer() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return !driver || !*driver || std::strcmp(driver, "pulseaudio") == 0 ||
         std::strcmp(driver, "pulse") == 0;
}

Device& OpenDevice() {
  Device& d = TheDevice();
  if (d.tried) return d;
  d.tried = true;
  d.sdl = sound::SdlLibrary();
  if (!d.sdl) {
    std::fprintf(stderr, "zindys-quorble: no sound library; playing silently\n");
    return d;
  }
  const sound::Sdl& sdl = *d.sdl;
  sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
  sdl.SDL_SetHint(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "force");
  if (WantServer() && (d.server = sound::ServerStream::Open())) {
    d.format.freq = sound::kServerRate;
    d.format.format = AUDIO_S16LSB;
    d.format.channels = sound::kServerChannels;
    return d;
  }
  // SDL's own choice next; without a sound server it fails on ALSA, so fall back to silence.
  // A driver named in SDL_AUDIODRIVER that is missing or cannot start fails the init itself.
  const bool initialised = sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!(initialised && OpenOn(nullptr, d)) && !OpenOn("dummy", d)) {
    std::fprintf(stderr, "zindys-quorble: no sound device (%s); playing silently\n",
                 sdl.SDL_GetError());
  }
  return d;
}

// The clip's samples in the device's format; false for anything that is no playable clip.
bool Decode(const Device& d, const std::vector<std::byte>& bytes, std::vector<std::uint8_t>& pcm) {
  const sound::Sdl& sdl = *d.sdl;
  SDL_RWops* rw = sdl.SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return false;
  SDL_AudioSpec wave{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!sdl.SDL_LoadWAV_RW(rw, 1, &wave, &buffer, &length)) return false;
  SDL_AudioCVT cvt{};
  bool ok = wave.freq >= kMinRateHz && wave.freq <= kMaxRateHz;
  const int needed = ok ? sdl.SDL_BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq,
                                                d.format.format, d.format.channels, d.format.freq)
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
  return ok;
}

// Cuts off what plays; then plays the clip, which the device holds a converted copy of.
bool Queue(const std::vector<std::byte>& bytes) {
  Device& d = OpenDevice();
  if (d.server) {
    std::vector<std::uint8_t> pcm;
    if (!Decode(d, bytes, pcm) || pcm.empty()) {
      d.server->Stop();
      return false;
    }
    d.server->Play(std::move(pcm));
    return true;
  }
  if (d.id == 0) return false;
  d.sdl->SDL_ClearQueuedAudio(d.id);
  std::vector<std::uint8_t> pcm;
  return Decode(d, bytes, pcm) && d.sdl->SDL_QueueAudio(d.id, pcm.data(), Uint32(pcm.size())) == 0;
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
  if (d.server) d.server->Stop();
  if (d.id != 0) d.sdl->SDL_ClearQueuedAudio(d.id);
}

std::uint32_t QueuedAudioBytes() {
  Device& d = TheDevice();
  if (d.server) return d.server->RemainingBytes();
  return d.id != 0 ? d.sdl->SDL_GetQueuedAudioSize(d.id) : 0;
}

}  // namespace platform
