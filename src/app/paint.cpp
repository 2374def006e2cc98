// Painting: the whole screen from scratch on every paint, and, at the very first one, the
// opening: background captures, the game's clips, Zindy's greeting and the setup dialog.
#include "app/quorble_window.h"

namespace {
constexpr int kIntroMs = 2010;
constexpr int kAfterIntroMs = 250;
constexpr int kSlotW = 70, kSlotH = 101, kStackRows = 21;
constexpr int kPawW = 26, kPawH = 40, kPawDy = 24;
}  // namespace

// The window comes onto the screen with the table on it, where its first paint finds it: so the
// first frame the child sees is the table, at once, never an empty window before it.
void TQuorbleWindow::SetupWindow() {
  TWindowDC dc(*this);
  TMemoryDC table(dc);
  cameUpWithTable = table.SelectObject(bmpTable);
  if (cameUpWithTable) dc.BitBlt(0, 0, kSurfaceWidth, kSurfaceHeight, table, 0, 0, SRCCOPY);
}

void TQuorbleWindow::Paint(TDC&, bool, TRect&) {
  PaintWindow();
  captions.ShowWaiting();  // the first paint ends with the table waiting for the child
}

void TQuorbleWindow::PaintWindow() {
  if (puzzleMode) {
    DrawPuzzleBackground();
    DrawPieces();
    return;
  }
  {
    TWindowDC dc(*this);
    TMemoryDC a(dc);
    TMemoryDC b(dc);
    // A window that came up with the table has it on the screen at its first paint: drawing it
    // again would only send the same whole picture to the screen once more before the greeting.
    const bool tableThere = firstPaintPending && cameUpWithTable;
    if (!tableThere && a.SelectObject(bmpTable)) {
      dc.BitBlt(0, 0, kSurfaceWidth, kSurfaceHeight, a, 0, 0, SRCCOPY);
    }

    if (firstPaintPending) {
      firstPaintPending = 0;
      cameUpWithTable = false;
      dc.Flush();  // the background is on the screen before the clips are read
      // What lies under Zindy's row and her paws is read off the screen, which shows nothing but
      // the background right now; the player's row is cut from the background itself.
      for (int k = 1; k <= 7; ++k) {
        if (a.SelectObject(bmpSlotSave[k])) {
          a.BitBlt(0, 0, kSlotW, kSlotH, dc, slotPos[k].x, slotPos[k].y - kStackRows, SRCCOPY);
        }
      }
      b.SelectObject(bmpTable);
      for (int k = 8; k <= 14; ++k) {
        if (a.SelectObject(bmpSlotSave[k])) {
          a.BitBlt(0, 0, kSlotW, kSlotH, b, slotPos[k].x, slotPos[k].y - kStackRows, SRCCOPY);
        }
      }
      if (a.SelectObject(bmpPawSaveLeft)) {
        a.BitBlt(0, 0, kPawW, kPawH, dc, slotPos[1].x - kPawW, slotPos[1].y + kPawDy, SRCCOPY);
      }
      if (a.SelectObject(bmpPawSaveRight)) {
        a.BitBlt(0, 0, kPawW, kPawH, dc, slotPos[7].x + kSlotW, slotPos[7].y + kPawDy, SRCCOPY);
      }

      LoadClips(1);
      captions.Spoken(view::IntroWords());
      platform::PlaySoundFile("intro.wav", SND_ASYNC | SND_NODEFAULT);
      speechStartTick = platform::GetTickCount();
      speechEndTick = speechStartTick + kIntroMs;
      AnimateMouth();
      Wait(kAfterIntroMs);
      RunSetupDialog();
      typedCount = 0;
      tableShown = 1;
      // Clears whatever the closed dialog left on the screen.
      dc.BitBlt(0, 0, kSurfaceWidth, kSurfaceHeight, b, 0, 0, SRCCOPY);
    }
    a.RestoreBitmap();
    b.RestoreBitmap();
  }
  if (tableShown) {
    DrawPond();
    if (playerTurn == 0) DrawGoFishSign();
    DrawBookPiles();
    DrawNames();
    DrawZindyHand();
    DrawPlayerHand();
  }
}
