// Speech timing: every utterance carries its speaking time, and Zindy's mouth moves on the
// window's thread until the tick counter passes it. Waits poll the tick counter.
#include "app/quorble_window.h"

namespace {

constexpr int kNumberWordMs = 450;
constexpr int kMouthFrameMs = 200;
constexpr int kMouthX = 296, kMouthY = 76;
enum Mouth { kClosed = 0, kHalf = 1, kOpen = 2 };
constexpr int kMouthCycle[8] = {kClosed, kHalf, kOpen, kHalf, kClosed, kOpen, kHalf, kOpen};
// Four whole cycles and the last five frames of a fifth: no clip runs longer than that.
constexpr int kPasses = 5;
constexpr int kLastPassFirstFrame = 3;

bool Reached(std::uint32_t tick) { return std::int32_t(platform::GetTickCount() - tick) >= 0; }

}  // namespace

void TQuorbleWindow::Speak(int entry) { Say(entry, SpeakingMs(entry)); }

void TQuorbleWindow::Say(int entry, int speakingMs, int pauseMs) {
  speechStartTick = platform::GetTickCount();
  speechEndTick = speechStartTick + std::uint32_t(speakingMs);
  PlayClip(entry);
  AnimateMouth();
  if (pauseMs > 0) Wait(pauseMs);
}

void TQuorbleWindow::SayNumber(int k, int pauseMs) {
  speechStartTick = platform::GetTickCount();
  speechEndTick = speechStartTick + kNumberWordMs;
  SpeakNumber(k);
  AnimateMouth();
  if (pauseMs > 0) Wait(pauseMs);
}

void TQuorbleWindow::AnimateMouth() {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  auto show = [&](int frame) {
    if (memory.SelectObject(bmpMouth[frame])) dc.BitBlt(kMouthX, kMouthY, 40, 28, memory, 0, 0, SRCCOPY);
  };
  for (int pass = 1; pass <= kPasses && !Reached(speechEndTick); ++pass) {
    bool ended = false;
    for (int f = pass == kPasses ? kLastPassFirstFrame : 0; f < 8; ++f) {
      if (Reached(speechEndTick)) {
        ended = true;
        break;
      }
      show(kMouthCycle[f]);
      Wait(kMouthFrameMs);
    }
    if (ended) break;
  }
  show(kClosed);
  memory.RestoreBitmap();
}

void TQuorbleWindow::Wait(int ms) {
  if (ms <= 0) return;
  const std::uint32_t end = platform::GetTickCount() + std::uint32_t(ms);
  while (!Reached(end)) platform::IdleUntil(end);
}
