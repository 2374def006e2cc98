// One playback stream to the desktop's sound server (PulseAudio, or PipeWire through its
// PulseAudio interface). A clip is handed to the server whole, so a busy machine cannot starve
// it; the stream is corked while nothing plays, so an idle game costs the server nothing; a
// server that went away is connected to again at the next clip. Used by the player's own thread:
// Open waits for the server, the other calls never do.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::sound {

// The format clips are converted to before they are played, here and on SDL's devices.
constexpr int kServerRate = 22050;
constexpr int kServerChannels = 1;  // 16-bit signed little-endian samples

class ServerStream {
 public:
  struct State;
  // How a server answered Open: a stream is ready; nobody listens where the server should be
  // (no server: another output may serve); or it was found and did not answer in time (a
  // stalled server: ask again later).
  enum class Answer { Ready, Absent, Silent };

  // Connects to the server and opens the stream; null unless the answer is Ready.
  static std::unique_ptr<ServerStream> Open(Answer& answer);
  // Disconnects from the server.
  ~ServerStream();
  ServerStream(const ServerStream&) = delete;
  ServerStream& operator=(const ServerStream&) = delete;

  // Cuts off what plays and plays `pcm` in its place.
  void Play(std::vector<std::uint8_t> pcm);
  void Stop();
  // Bytes of the current clip not yet played, by the clock.
  std::uint32_t RemainingBytes();

 private:
  explicit ServerStream(State* state) : state_(state) {}
  State* state_;
};

// The latency the stream asks of the server from the next Open; for measuring other choices.
void SetRequestedLatencyMs(int ms);
int RequestedLatencyMs();

}  // namespace platform::sound
