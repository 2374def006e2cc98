// Placeholder definitions until the dialogs are written.
#include "app/quorble_window.h"
// Empty bodies that satisfy the linker; StartPrinter's 0 is the result PrintOrderForm takes as
// failure. A function may have only one definition, so a stub must go when its real body is
// linked.
void TQuorbleWindow::StoreSecrets() {}
void TQuorbleWindow::EvChar(unsigned, unsigned, unsigned) {}
void TQuorbleWindow::RunSetupDialog() {}
void TQuorbleWindow::RunHelpDialog() {}
void TQuorbleWindow::ShowHelpFile() {}
void TQuorbleWindow::ShowAbout() {}
void TQuorbleWindow::RunOrderForm() {}
void TQuorbleWindow::PrintOrderForm() {}
int TQuorbleWindow::StartPrinter() { return 0; }
void TQuorbleWindow::PrintOrderPage() {}
void TQuorbleWindow::EndPrinter() {}
TFont TQuorbleWindow::CreatePrintFont(int, int, bool) { return {}; }
void TQuorbleWindow::ShowClosingMessages() {}
