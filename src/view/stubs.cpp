// Placeholder definitions until the presentation is written.
#include "app/quorble_window.h"
// Empty bodies for the window's sound, speech and drawing methods, so their callers link and run
// without sound or pictures. clip_bank.cpp, speech.cpp, flight.cpp and table.cpp define the same
// members, so one program cannot link both sets.
void TQuorbleWindow::LoadClips(int) {}
void TQuorbleWindow::FreeClips(int) {}
void TQuorbleWindow::PlayClip(int) {}
void TQuorbleWindow::SpeakNumber(int) {}
int TQuorbleWindow::SpeakingMs(int) { return 0; }
void TQuorbleWindow::Speak(int) {}
void TQuorbleWindow::Say(int, int, int) {}
void TQuorbleWindow::SayNumber(int, int) {}
void TQuorbleWindow::AnimateMouth() {}
// Returns at once, so timed steps follow each other without a pause.
void TQuorbleWindow::Wait(int) {}
void TQuorbleWindow::DrawPond() {}
void TQuorbleWindow::DrawGoFishSign() {}
void TQuorbleWindow::DrawBookPiles() {}
void TQuorbleWindow::DrawNames() {}
void TQuorbleWindow::DrawZindyHand() {}
void TQuorbleWindow::DrawPlayerHand() {}
void TQuorbleWindow::AnimateCardFlight(int, int) {}
void TQuorbleWindow::FlightFrames(int, int, int, int, int, int, const std::function<void()>&) {}
void TQuorbleWindow::RestoreSlotArea(int) {}
