// The puzzle board: the grid for a piece count, the cut of the picture into pieces and the shuffle
// that deals them over the board's slots.
#include "app/quorble_window.h"

namespace {

struct Grid {
  int count, columns, rows;
};
constexpr Grid kGrids[] = {{1, 1, 1}, {4, 2, 2}, {8, 4, 2}, {16, 4, 4}, {32, 8, 4}};
constexpr int kMaxPieces = 32;

// Where piece `index` (counted from 1) starts along one axis. Every piece after the first starts
// one pixel early, so the second overlaps the first and the picture's last column and row are
// left to what the board shows there; picture and board shift alike, so a solved board shows no
// seam.
int PieceStart(int index, int pieceSize) { return index == 1 ? 0 : (index - 1) * pieceSize - 1; }

}  // namespace

void TQuorbleWindow::SetPieceCount(int count) {
  const Grid* grid = nullptr;
  for (const Grid& g : kGrids) {
    if (g.count == count) grid = &g;
  }
  if (!grid) return;  // the buttons know no other counts; the tables hold no more than 32 pieces

  pieceCount = count;
  pieceColumns = grid->columns;
  pieceRows = grid->rows;
  pieceWidth = boardWidth / pieceColumns;
  pieceHeight = boardHeight / pieceRows;
  // The board already shows this count: a second press keeps the child's progress.
  if (count == arrangedCount) return;

  arrangedCount = count;
  for (int k = 1; k <= kMaxPieces; ++k) slotTaken[k] = pieceTaken[k] = selected[k] = 0;
  placedCount = 0;
  CutPicture();
  ShufflePieces();
}

void TQuorbleWindow::CutPicture() {
  for (int row = 1; row <= pieceRows; ++row) {
    for (int column = 1; column <= pieceColumns; ++column) {
      const int k = (row - 1) * pieceColumns + column;
      const TPoint source{PieceStart(column, pieceWidth), PieceStart(row, pieceHeight)};
      pieceSource[k] = source;
      boardSlot[k] = TPoint{boardLeft + source.x, boardTop + source.y};
    }
  }
}

void TQuorbleWindow::ShufflePieces() {
  for (int s = 1; s <= pieceCount; ++s) slotTaken[s] = 0;
  for (int n = 1; n <= pieceCount; ++n) {
    int slot = Random() % pieceCount + 1;
    while (slotTaken[slot]) slot = Random() % pieceCount + 1;
    slotTaken[slot] = 1;

    // No piece may start in its own place, except the last one: it takes whatever is left.
    const bool last = placedCount == pieceCount - 1;
    int piece = Random() % pieceCount + 1;
    while (pieceTaken[piece] || (!last && piece == slot)) piece = Random() % pieceCount + 1;
    pieceTaken[piece] = 1;
    arrangement[slot] = piece;
    placedCount += 1;
  }
  DrawPieces();
}
