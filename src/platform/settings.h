// The user's settings, kept between runs in the user's configuration folder. Only the settings the
// game knows, with values in their range, are read from the file and written to it. A missing,
// broken or unreadable file gives every setting its default; what this run writes holds for the
// rest of the run whatever becomes of the file. Writing never holds up the caller: the file is
// written on a thread of its own, and a lock held elsewhere is tried again later.
#pragma once

#include <string_view>

namespace platform {

// The settings kept between runs, and their ranges, are listed in settings.cpp; any other key, or
// a value out of its range, holds for this run only.
int ReadSetting(std::string_view key, int fallback);
void WriteSetting(std::string_view key, int value);
// At the end of the run: waits a moment for a write still under way or not yet begun.
void FinishSettings();

}  // namespace platform
