// The test seams: modal scripts and their log, the sound log, live counts, posted messages.
#include "platform/testing.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/window_impl.h"

namespace platform::test {
namespace {
struct State {
  ModalScript script;
  std::vector<ModalRecord> modals;
  std::vector<SoundRecord> sounds;
  LiveCounts live;
  bool recording = false;
};
State& S() {
  static State state;
  return state;
}
}  // namespace

void SetModalScript(ModalScript script) { S().script = std::move(script); }
void ClearModalScript() { S().script = nullptr; }
const std::vector<ModalRecord>& ModalLog() { return S().modals; }
void ClearModalLog() { S().modals.clear(); }

void SetRecording(bool on) { S().recording = on; }

int RunModalScript(ModalRecord record) {
  if (S().recording) S().modals.push_back(record);
  if (!S().script) return -1;
  // The script may itself show boxes; it works on its own copy of the record.
  ModalScript script = S().script;
  return script(record);
}

const std::vector<SoundRecord>& SoundLog() { return S().sounds; }
void ClearSoundLog() { S().sounds.clear(); }
void RecordSound(SoundRecord record) {
  if (S().recording) S().sounds.push_back(std::move(record));
}

LiveCounts Live() { return S().live; }
void CountLive(Counted what, int delta) {
  LiveCounts& live = S().live;
  switch (what) {
    case Counted::Bitmap: live.bitmaps += delta; break;
    case Counted::Context: live.contexts += delta; break;
    case Counted::Font: live.fonts += delta; break;
    case Counted::Pen: live.pens += delta; break;
    case Counted::Cursor: live.cursors += delta; break;
    case Counted::Clip: live.clips += delta; break;
  }
}

void Post(TFrameWindow& window, TMessage message) { window.Impl().Post(message); }

void PostClick(TFrameWindow& window, int x, int y, bool right) {
  Post(window, TMessage{WM_MOUSEMOVE, 0, {x, y}});
  Post(window, TMessage{right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, {x, y}});
  Post(window, TMessage{right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, {x, y}});
}

void ProcessMessages() {
  // Deliver until the queue is empty: handlers may post more (a paint, a timer tick).
  for (int round = 0; round < 100000; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (PendingMessages() <= 0) break;
  }
}

}  // namespace platform::test
