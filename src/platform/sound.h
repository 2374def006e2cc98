// The sound player: whole WAV images played from memory, asynchronously, each cutting off the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A whole clip file held in memory. Null (empty) when the file could not be read.
class TClipImage {
 public:
  TClipImage() = default;
  TClipImage(TClipImage&&) noexcept;
  TClipImage& operator=(TClipImage&&) noexcept;
  ~TClipImage();

  // Reads the file found by FindDataFile(name) in one call.
  static TClipImage Read(std::string_view name);

  explicit operator bool() const { return !bytes_.empty(); }
  void Release();
  const std::vector<std::byte>& Bytes() const { return bytes_; }
  const std::string& Name() const { return name_; }

 private:
  std::vector<std::byte> bytes_;
  std::string name_;
};

// Plays a clip from memory (SND_MEMORY) or stops what plays when `clip` is null or empty.
// Returns false when nothing could be played.
bool PlaySound(const TClipImage* clip, unsigned flags);
// Plays a WAV file found by its bare name.
bool PlaySoundFile(std::string_view name, unsigned flags);
void StopSound();
// Bytes waiting for the sound device (0 without one); for latency measurements.
std::uint32_t QueuedAudioBytes();

// The player's sound switch and volume (kept as settings by the caller). Off: nothing plays and no
// stream to a sound server or device is opened or kept.
void SetSoundOn(bool on);
bool SoundOn();
// 0 to 100 percent of the clips' own level.
void SetSoundVolume(int percent);
int SoundVolume();

}  // namespace platform
