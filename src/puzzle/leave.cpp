// Leaving the puzzle for a new card game, and the two message boxes of its button row.
#include <string>

#include "app/quorble_window.h"

namespace {

constexpr const char* kHelpPieces[] = {
    "Select which puzzle you want to work with by\n",
    "clicking on the arrow buttons on the bottom\n",
    "of the screen.  Then select the number of\n",
    "puzzle pieces you want.\n\n",
    "Click on one puzzle piece to highlight it.\n",
    "Then click on another puzzle piece to swap\n",
    "it with the first selected piece.\n\n",
    "Hold the hint button down for as long as\n",
    "you would like to see the completed puzzle.\n",
};

}  // namespace

void TQuorbleWindow::BackToGame() {
  puzzleMode = 0;
  ClearChosenMarks();
  NewGame();
  // The completion's clip may still be playing out of the puzzle set's memory.
  platform::PlaySound(nullptr, 0);
  FreeClips(0);
  LoadClips(1);
  PaintWindow();
}

void TQuorbleWindow::ShowPuzzleHelp() {
  std::string text;
  for (const char* piece : kHelpPieces) text += piece;
  MessageBox(text, "Puzzle Help", MB_OK);
}

void TQuorbleWindow::ConfirmBackToZindy() {
  if (MessageBox("Do you want to go back to Zindy?", "Are you sure?", MB_YESNO) == IDYES) {
    BackToGame();
  }
}
