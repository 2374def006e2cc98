// Painting and the opening sequence.
#include "app/quorble_window.h"
void TQuorbleWindow::Paint(TDC&, bool, TRect&) { PaintWindow(); }
void TQuorbleWindow::PaintWindow() {}
