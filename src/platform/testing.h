// Seams for the tests: a virtual clock, scripted answers to modal boxes and dialogs, recorders and
// live-object counts. Nothing here is used by the program itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

class TDialog;
class TFrameWindow;

namespace platform::test {

// The tick counter stands still until Wait-style idling or AdvanceClock moves it; timers fire
// on virtual time (their ticks are posted as the clock passes them).
void UseVirtualClock(std::uint32_t startTick = 1000);
void UseRealClock();
bool VirtualClock();
void AdvanceClock(std::uint32_t ms);
// Called whenever a wait lets virtual time pass, before the clock moves: what is on the surface
// then is what the screen would show during the wait (a frame of an animation).
void SetIdleHook(std::function<void()> hook);

// The modal and sound logs record only while a test has turned recording on: the program
// itself, and any long run of games, keeps nothing.
void SetRecording(bool on);

// A modal message box or dialog as it was shown.
struct ModalRecord {
  enum class Kind { MessageBox, Dialog } kind = Kind::MessageBox;
  std::string text;
  std::string caption;
  unsigned type = 0;       // message-box flags
  int resourceId = 0;      // dialog template
  TDialog* dialog = nullptr;  // the live dialog, for a script that types into it or clicks it
  std::uint32_t tick = 0;
};
// The script answers in place of the user (IDOK, IDYES, IDNO, IDCANCEL ...). Without a script
// the real box or dialog is shown.
using ModalScript = std::function<int(const ModalRecord&)>;
void SetModalScript(ModalScript script);
void ClearModalScript();
const std::vector<ModalRecord>& ModalLog();
void ClearModalLog();
// Called by the platform for every modal; returns the script's answer, or -1 when there is no
// script.
int RunModalScript(ModalRecord record);

// What the sound player was asked to play: the clip's file name, "" for silence.
struct SoundRecord {
  std::uint32_t tick = 0;
  std::string clip;
  unsigned flags = 0;
};
const std::vector<SoundRecord>& SoundLog();
void ClearSoundLog();
void RecordSound(SoundRecord record);
// Returns once the sound player's thread has done everything asked of it so far.
void SettleSound();
// Whether the sound player holds a stream to a server or a device open.
bool SoundOutputOpen();
// How many times the sound player has asked for the desktop's sound server.
int SoundServerAsks();

struct LiveCounts {
  int bitmaps = 0;
  int contexts = 0;
  int fonts = 0;
  int pens = 0;
  int cursors = 0;
  int clips = 0;
  friend bool operator==(const LiveCounts&, const LiveCounts&) = default;
};
LiveCounts Live();
enum class Counted { Bitmap, Context, Font, Pen, Cursor, Clip };
void CountLive(Counted what, int delta);

// Posts a message to the window's queue, as the window system would; ProcessMessages runs the
// message loop until nothing is left to do.
void Post(TFrameWindow& window, TMessage message);
void PostClick(TFrameWindow& window, int x, int y, bool right = false);
void ProcessMessages();

// Where data files are looked for; empty restores the normal search.
void SetDataDirs(std::vector<std::string> dirs);

// Keeps the settings in `path` instead of the user's configuration folder, or in memory only when
// it is empty; forgets what this run wrote, so the next read sees the file afresh.
void UseSettingsFile(std::string path);
// Returns once the settings written so far have been written to the file, or tried and found
// the file's lock held (to be tried again).
void SettleSettings();

}  // namespace platform::test
