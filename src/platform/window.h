// The frame window: a top-level window that shows its 632 x 453 drawing surface as large as the
// window allows (crisp at whole factors; full screen on F11), the framework's hooks, window
// timers and modal message boxes owned by it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "platform/types.h"

class QImage;
namespace platform {
class WindowImpl;
}

// Everything the program draws lies in this client area.
constexpr int kSurfaceWidth = 632;
constexpr int kSurfaceHeight = 453;

namespace platform {
// How the window comes up, from the command line: a fixed factor (0: the settings', else the
// largest that fits the screen) and full screen or not (unset: as the settings say).
struct DisplayOptions {
  int scale = 0;
  std::optional<bool> fullScreen;
};
void SetDisplayOptions(const DisplayOptions& options);
// The scale the window comes up at on a screen whose work area is the size given (device
// pixels), from the command line and the settings: a factor asked for where it fits, else the
// largest that fits.
double StartingWindowScale(int areaWidth, int areaHeight);
// The scale its picture comes up at: in full screen, the one that fills the screen.
double StartingPictureScale(int screenWidth, int screenHeight, int areaWidth, int areaHeight);
}  // namespace platform

// What the framework registers for a window: its icon (a resource name) and class cursor.
struct TWindowClass {
  std::string className;
  std::string iconName;
  bool hasCursor = true;  // false: the pointer keeps whatever shape was last set
};

// A table from message to handler: the window's response table.
template <class W>
struct TResponseEntry {
  unsigned message;
  void (*handler)(W& window, const TMessage& message);
};

template <class W, std::size_t N>
bool DispatchResponse(const TResponseEntry<W> (&table)[N], W& window, const TMessage& message) {
  for (const auto& entry : table) {
    if (entry.message == message.message) {
      entry.handler(window, message);
      return true;
    }
  }
  return false;
}

class TFrameWindow {
 public:
  struct Attributes {
    int x = 0, y = 0, w = 640, h = 480;
  };

  TFrameWindow(TFrameWindow* parent, std::string_view title);
  TFrameWindow(const TFrameWindow&) = delete;
  TFrameWindow& operator=(const TFrameWindow&) = delete;
  virtual ~TFrameWindow();

  // Hooks of the framework.
  virtual void Paint(TDC& dc, bool erase, TRect& rect);
  // Called by Create once the window is made, before it is shown: what is drawn here is the
  // window's first frame on the screen.
  virtual void SetupWindow();
  virtual bool CanClose();
  virtual const char* GetClassName();
  virtual void GetWindowClass(TWindowClass& windowClass);
  // The response-table lookup: true when a handler took the message.
  virtual bool Find(const TMessage& message);

  Attributes Attr;
  const std::string& Title() const { return title_; }

  // Puts the window on the screen (created, shown, first paint posted). False when it cannot.
  bool Create();
  bool IsCreated() const;
  // Takes the window off the screen at once; destroying the main window ends the message loop.
  void Destroy();

  // Window timers: starting one again restarts its period; at most one tick of a timer is pending.
  bool SetTimer(unsigned id, unsigned periodMs);
  bool KillTimer(unsigned id);
  bool TimerRunning(unsigned id) const;

  // A modal message box owned by this window; returns IDOK, IDYES or IDNO.
  int MessageBox(std::string_view text, std::string_view caption, unsigned type);

  // Sets the pointer shape over the window (a null cursor leaves it as it is).
  void SetCursor(const TCursor& cursor);
  const TCursor* CurrentCursor() const;

  // Asks for a paint message: Paint runs from the message loop, after pending input.
  void Invalidate();

  // Throws away the mouse messages (WM_MOUSEFIRST..WM_MOUSELAST) waiting for this window; keeps the rest.
  void RemoveQueuedMouseMessages();

  // Delivers a message to the handlers at once (the loop calls this; so may a test).
  void Dispatch(const TMessage& message);

  // Shown around the game's picture, never drawn into the surface: a focus mark over the picture
  // around `rect` (game pixels; an empty rectangle takes it away), and the caption strip below
  // the picture with one line of Latin-1 text (hidden while captions are off).
  void SetFocusMark(const TRect& rect);
  const TRect& FocusMark() const;
  // Chosen places (a piece picked for a swap), each edged inside with a white and a black line
  // so that the choice shows on a picture of any colour; the focus mark is drawn over them.
  void SetChosenMark(const TRect& rect, bool chosen);
  void ClearChosenMarks();
  const std::vector<TRect>& ChosenMarks() const;
  // Cues of where the game waits for a click: a gentle ring around each place (game pixels),
  // over the picture and never in it. PulseCues makes them stand out for a moment, after a click
  // that the game let pass. SetCuesShown(false) takes them away and keeps them off.
  void SetCueMarks(std::vector<TRect> places);
  const std::vector<TRect>& CueMarks() const;
  void PulseCues();
  bool CuesPulsing() const;
  void SetCuesShown(bool shown);
  bool CuesShown() const;
  // Whether the last input was a finger on the screen: the pointer's shapes are hidden then,
  // until the mouse moves.
  bool TouchInput() const;
  void SetCaptionText(std::string_view text);
  const std::string& CaptionText() const;
  void SetCaptionsShown(bool shown);
  bool CaptionsShown() const;

  // Full screen: the picture as large as fits, centred on black, the pointer kept on it. F11 and
  // the window's menu switch it too; the choice is kept between runs.
  void SetFullScreen(bool on);
  bool IsFullScreen() const;
  // Device pixels across the picture per game pixel.
  double PictureScale() const;

  // The surface's pixel at (x, y) as 0x00RRGGBB.
  std::uint32_t SurfacePixel(int x, int y) const;

  platform::WindowImpl& Impl() const { return *impl_; }

 private:
  friend class TWindowDC;
  QImage& Surface() const;
  void SurfaceChanged(const TRect& rect);
  std::string title_;
  std::unique_ptr<platform::WindowImpl> impl_;
};
