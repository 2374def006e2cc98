// Plain values shared by the platform layer and the game: points, rectangles, colours and the
// numeric constants of the window system the game is written against.
#pragma once

#include <cstdint>

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Left/top inclusive, right/bottom exclusive.
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  TRect InflatedBy(int d) const { return TRect{left - d, top - d, right + d, bottom + d}; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// 0x00BBGGRR, as the colour reference of the old graphics interface.
using TColor = std::uint32_t;
constexpr TColor RGB(int r, int g, int b) {
  return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int GetRValue(TColor c) { return int(c & 0xFF); }
constexpr int GetGValue(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((c >> 16) & 0xFF); }

// Raster operations of the bitmap copies.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;   // destination = source
constexpr std::uint32_t SRCAND = 0x008800C6;    // destination = destination AND source
constexpr std::uint32_t SRCPAINT = 0x00EE0086;  // destination = destination OR source

// Background modes of text output.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Device capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Message boxes: buttons, icon and results.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Sound flags.
constexpr unsigned SND_ASYNC = 0x1;
constexpr unsigned SND_NODEFAULT = 0x2;
constexpr unsigned SND_MEMORY = 0x4;

// Help engine commands.
constexpr unsigned HELP_QUIT = 2;
constexpr unsigned HELP_CONTENTS = 3;

// Window messages the game handles.
constexpr unsigned WM_DESTROY = 0x0002;  // the window is gone (destroyed by another program)
constexpr unsigned WM_ACTIVATE = 0x0006;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_MOUSEFIRST = 0x0200;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_MOUSELAST = 0x0209;
// A finger held still on the picture for half a second: the place it holds in `point`. A card-table
// action drops it with the mouse messages.
constexpr unsigned WM_LONGPRESS = 0x0401;

// Activation states of WM_ACTIVATE.
constexpr unsigned WA_INACTIVE = 0;
constexpr unsigned WA_ACTIVE = 1;

// Keys of WM_KEYDOWN / WM_KEYUP: `param` is one of these, with KF_SHIFT set while Shift is held.
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_APPS = 0x5D;  // the context-menu key
constexpr unsigned VK_F1 = 0x70;
constexpr unsigned VK_F2 = 0x71;
constexpr unsigned VK_F9 = 0x78;
constexpr unsigned VK_F11 = 0x7A;
constexpr unsigned VK_OEM_PLUS = 0xBB;   // + or = (the main keyboard's or the keypad's)
constexpr unsigned VK_OEM_MINUS = 0xBD;  // - (the main keyboard's or the keypad's)
// Letters and digits come as their upper-case ASCII code ('A'..'Z', '0'..'9').
constexpr std::uint32_t KF_SHIFT = 0x10000;
constexpr std::uint32_t KF_REPEAT = 0x20000;  // WM_KEYDOWN of a key held down: the system's repeat
constexpr std::uint32_t KF_KEYMASK = 0xFFFF;

// Commands of WM_COMMAND, chosen in the window's menu: `param` is one of these; for CM_VOLUME plus
// the volume chosen, 0 to 100 percent.
constexpr std::uint32_t CM_SOUND = 0x1000;  // the sound on or off
constexpr std::uint32_t CM_VOLUME = 0x2000;
constexpr std::uint32_t CM_CUES = 0x1001;  // the cues of where to click on or off
constexpr std::uint32_t CM_LEARNED = 0x3000;  // the grown-ups' view of what was learned
// The volumes the menu offers and + and - step through, softest first.
constexpr int kVolumeLevelsPercent[] = {25, 50, 75, 100};

// One window message: `param` is the key code of WM_CHAR, the key of WM_KEYDOWN / WM_KEYUP, the
// timer id of WM_TIMER, the command of WM_COMMAND, the active state of WM_ACTIVATE and the
// modifier keys of the mouse messages; `point` the mouse position.
struct TMessage {
  unsigned message = 0;
  std::uint32_t param = 0;
  TPoint point{};
};
