// One playback stream to the desktop's sound server (PulseAudio, or PipeWire through its
// PulseAudio interface). A clip is handed to the server whole, so a busy machine cannot starve
// it; the stream is corked while nothing plays, so an idle game costs the server nothing; a
// server that went away is connected to again at the next clip.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::sound {

// The format clips are converted to before they are played here.
constexpr int kServerRate = 22050;
constexpr int kServerChannels = 1;  // 16-bit signed little-endian samples

class ServerStream {
 public:
  // Connects to the server; null when there is none (or it does not answer within a moment).
  static ServerStream* Open();

  // Cuts off what plays and plays `pcm` in its place.
  void Play(std::vector<std::uint8_t> pcm);
  void Stop();
  // Bytes of the current clip not yet played, by the clock.
  std::uint32_t RemainingBytes();

  struct State;

 private:
  explicit ServerStream(State* state) : state_(state) {}
  State* state_;
};

}  // namespace platform::sound
