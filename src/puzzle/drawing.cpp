// Drawing the puzzle screen: its background, the pieces in their slots with their frames, the
// whole picture for the hint, and the arrows that change the picture under the same arrangement.
#include "app/quorble_window.h"

namespace {

constexpr TColor kSelectedFrame = RGB(255, 0, 0);
constexpr TColor kNormalFrame = RGB(0, 0, 255);
constexpr int kFramePenWidth = 2;

}  // namespace

void TQuorbleWindow::DrawPuzzleBackground() {
  ClearChosenMarks();
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  if (memory.SelectObject(bmpPuzzleBackground)) {
    dc.BitBlt(0, 0, kSurfaceWidth, kSurfaceHeight, memory, 0, 0, SRCCOPY);
  }
  memory.RestoreBitmap();
}

void TQuorbleWindow::DrawPieces() {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  const bool havePicture = memory.SelectObject(bmpPicture[picture]);
  for (int k = 1; k <= pieceCount; ++k) {
    const TPoint source = pieceSource[arrangement[k]];
    if (havePicture) {
      dc.BitBlt(boardSlot[k].x, boardSlot[k].y, pieceWidth, pieceHeight, memory, source.x, source.y,
                SRCCOPY);
    }
    // A redraw shows no highlight, though the selection itself is kept for the next click.
    DrawPieceFrame(boardSlot[k].x, boardSlot[k].y, pieceWidth, pieceHeight, false);
  }
  memory.RestoreBitmap();
}

void TQuorbleWindow::DrawPieceFrame(int x, int y, int w, int h, bool isSelected) {
  TWindowDC dc(*this);
  const TPen pen(isSelected ? kSelectedFrame : kNormalFrame, kFramePenWidth);
  const TPen* previous = dc.SelectObject(pen);
  dc.MoveTo(x, y + 1);
  dc.LineTo(x + w - 1, y + 1);
  dc.LineTo(x + w - 1, y + h - 1);
  dc.LineTo(x, y + h - 1);
  dc.LineTo(x, y + 1);
  dc.RestorePen(previous);
  // A red line alone is lost on a red picture: the window edges it to show the choice.
  SetChosenMark(TRect{x, y, x + w, y + h}, isSelected);
}

void TQuorbleWindow::ShowHint() {
  ClearChosenMarks();  // the picture covers every frame
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  if (memory.SelectObject(bmpPicture[picture])) {
    dc.BitBlt(boardLeft, boardTop, boardWidth, boardHeight, memory, 0, 0, SRCCOPY);
  }
  memory.RestoreBitmap();
}

void TQuorbleWindow::ChangePicture(bool next) {
  picture += next ? 1 : -1;
  if (picture > pictureCount) picture = pictureCount;
  if (picture < 1) picture = 1;
  // arrowPicture starts each puzzle at 0, so the first press always redraws, even at an end.
  if (picture == arrowPicture) return;
  arrowPicture = picture;
  DrawPieces();
}
