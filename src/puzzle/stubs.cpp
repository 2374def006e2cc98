// Placeholder definitions until the puzzle is written.
#include "app/quorble_window.h"
// Empty bodies for the window's puzzle methods: a call returns at once, draws nothing, leaves the
// board's state as it was and, for BackToGame, deals no new game.
void TQuorbleWindow::DrawPuzzleBackground() {}
void TQuorbleWindow::SetPieceCount(int) {}
void TQuorbleWindow::CutPicture() {}
void TQuorbleWindow::ShufflePieces() {}
void TQuorbleWindow::DrawPieces() {}
void TQuorbleWindow::DrawPieceFrame(int, int, int, int, bool) {}
void TQuorbleWindow::ShowHint() {}
void TQuorbleWindow::ChangePicture(bool) {}
void TQuorbleWindow::PuzzleClick(int, int) {}
void TQuorbleWindow::AnimatePictureMouth() {}
void TQuorbleWindow::BackToGame() {}
void TQuorbleWindow::ShowPuzzleHelp() {}
void TQuorbleWindow::ConfirmBackToZindy() {}
