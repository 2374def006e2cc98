// make-screenshots OUTDIR: draws the card table in the middle of a game and the puzzle screen
// with the game's own drawing code, and saves both as table.png and puzzle.png in OUTDIR.
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstring>

#include "app/quorble_window.h"
#include "platform/testing.h"

namespace {

QImage Grab(const TQuorbleWindow& w) {
  QImage image(kSurfaceWidth, kSurfaceHeight, QImage::Format_RGB32);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) image.setPixel(x, y, 0xFF000000u | w.SurfacePixel(x, y));
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-screenshots OUTDIR\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  QApplication app(argc, argv);
  platform::test::UseVirtualClock();
  platform::test::SetModalScript([](const auto&) { return IDOK; });
  const QString out = QString::fromLocal8Bit(argv[1]);

  TQuorbleWindow w(nullptr, "Zindy's Quorble V2.0");
  w.Seed(4);
  w.PaintWindow();  // the opening: captures, greeting, setup dialog (answered OK)
  std::strcpy(w.setupRecord.playerName, "Sam");

  // The middle of a game: a few books laid down, stacks of every height, Zindy's turn.
  const int kinds[8][2] = {{0, 0}, {3, 4}, {2, 2}, {5, 1}, {6, 6}, {0, 2}, {4, 5}, {1, 0}};
  for (int k = 1; k <= 7; ++k) {
    w.cardKinds[k].addendA = kinds[k][0];
    w.cardKinds[k].addendB = kinds[k][1];
  }
  for (auto& s : w.zindyHand) s = HandSlot{};
  for (auto& s : w.playerHand) s = HandSlot{};
  w.zindyHand[2] = {1, 1}, w.zindyHand[3] = {2, 2}, w.zindyHand[4] = {3, 1}, w.zindyHand[5] = {4, 3};
  w.zindySlotsUsed = 4;
  w.playerHand[3] = {2, 1}, w.playerHand[4] = {1, 2}, w.playerHand[5] = {3, 2};
  w.playerSlotsUsed = 3;
  w.playerBooks = 2, w.zindyBooks = 1, w.playerPileShown = 1, w.zindyPileShown = 1;
  w.cardsDrawn = 24;
  w.playerTurn = 0;
  w.pendingBookCheck = 0;
  w.PaintWindow();
  const bool table = Grab(w).save(out + QStringLiteral("/table.png"));

  w.puzzleMode = 1;
  w.DrawPuzzleBackground();
  w.SetPieceCount(8);
  w.selected[3] = 1;
  w.DrawPieceFrame(w.boardSlot[3].x, w.boardSlot[3].y, w.pieceWidth, w.pieceHeight, true);
  const bool puzzle = Grab(w).save(out + QStringLiteral("/puzzle.png"));
  platform::test::SetModalScript([](const auto&) { return IDYES; });
  w.CanClose();
  return table && puzzle ? 0 : 1;
}
