// Card flights: a card tumbles across the table in twelve frames (tilted, edge-on, tilted, flat),
// each shown for 100 ms over a saved piece of the screen that is put back after it.
#include <cstdlib>

#include "app/quorble_window.h"

namespace {
constexpr int kFrames = 12;
constexpr int kFrameMs = 100;
constexpr int kPondCornerX = 268, kPondCornerY = 268;
constexpr int kStackRows = 21;
}  // namespace

void TQuorbleWindow::AnimateCardFlight(int toPlayer, int slot) {
  const TPoint target = slotPos[toPlayer ? slot + 7 : slot];
  // The steps aim at the top of the slot area, the direction test at the card itself.
  const int dx = std::abs(kPondCornerX - target.x) / kFrames;
  const int dy = std::abs(kPondCornerY - (target.y - kStackRows)) / kFrames;
  FlightFrames(kPondCornerX, kPondCornerY, target.x, target.y, dx, dy);
}

void TQuorbleWindow::FlightFrames(int x, int y, int targetX, int targetY, int dx, int dy,
                                  const std::function<void()>& afterFirstFrame) {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  TMemoryDC saved(dc);
  // Saves the w x h screen at (x, y) into `buffer`, draws, waits, and puts the screen back.
  auto frame = [&](TBitmap& buffer, int w, int h, auto&& draw) {
    const bool haveBuffer = saved.SelectObject(buffer);
    if (haveBuffer) saved.BitBlt(0, 0, w, h, dc, x, y, SRCCOPY);
    draw();
    Wait(kFrameMs);
    if (haveBuffer) dc.BitBlt(x, y, w, h, saved, 0, 0, SRCCOPY);
    saved.RestoreBitmap();
  };
  auto tilted = [&] {
    frame(bmpFlySave, 90, 75, [&] {
      if (memory.SelectObject(bmpFlyCardMask)) dc.BitBlt(x, y, 90, 75, memory, 0, 0, SRCAND);
      if (memory.SelectObject(bmpFlyCard)) dc.BitBlt(x, y, 90, 75, memory, 0, 0, SRCPAINT);
    });
  };
  auto edgeOn = [&] {
    frame(bmpEdgeSave, 70, 4, [&] {
      if (memory.SelectObject(bmpBackEdge)) dc.BitBlt(x, y, 70, 4, memory, 0, 0, SRCCOPY);
    });
  };
  auto flat = [&] {
    frame(bmpSlotSave[15], 70, 80, [&] {
      if (memory.SelectObject(bmpCardBack)) dc.BitBlt(x, y, 70, 80, memory, 0, 0, SRCCOPY);
    });
  };
  for (int n = 0; n < kFrames; ++n) {
    x = x < targetX ? x + dx : x - dx;
    y = y < targetY ? y + dy : y - dy;
    switch (n % 4) {
      case 0: tilted(); break;
      case 1: edgeOn(); break;
      case 2: tilted(); break;
      case 3: flat(); break;
    }
    if (n == 0 && afterFirstFrame) afterFirstFrame();
  }
  memory.RestoreBitmap();
}
