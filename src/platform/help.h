// The help engine: shows the help document that stands for a help file's name.
#pragma once

#include <string_view>

class TFrameWindow;

namespace platform {
// HELP_CONTENTS opens the document at its contents in a viewer window of its own; HELP_QUIT closes it.
bool WinHelp(TFrameWindow& owner, std::string_view helpFile, unsigned command, unsigned long data);
}  // namespace platform
