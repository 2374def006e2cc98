// Placeholder definitions until the turns are written.
#include "app/quorble_window.h"
// Empty bodies for the click handlers, both sides' turns and the books, so that callers link while
// nothing happens in play. Each must leave the build once its real definition is linked in.
void TQuorbleWindow::PlayerCardClicked(int) {}
void TQuorbleWindow::PondClicked() {}
void TQuorbleWindow::TakeFromZindy(int, int) {}
void TQuorbleWindow::FlyZindyToPlayer(int) {}
void TQuorbleWindow::ZindyAsks() {}
void TQuorbleWindow::AnswerByCard(int) {}
void TQuorbleWindow::AnswerByPond() {}
void TQuorbleWindow::GiveToZindy(int, int) {}
void TQuorbleWindow::FlyPlayerToZindy(int) {}
void TQuorbleWindow::ZindyClicked() {}
void TQuorbleWindow::TurnSpeech() {}
void TQuorbleWindow::CheckBooks(Side) {}
void TQuorbleWindow::FlyBook(Side, int) {}
void TQuorbleWindow::CheckGameEnd() {}
