// The help engine (the help viewer is built by the dialogs' owner).
#include "platform/help.h"

namespace platform {
bool WinHelp(TFrameWindow&, std::string_view, unsigned, unsigned long) { return false; }
}  // namespace platform
