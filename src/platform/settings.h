// The user's settings, kept between runs in the user's configuration folder. A missing, broken or
// unreadable file gives every setting its default; a file that cannot be written changes nothing
// but this run.
#pragma once

#include <string_view>

namespace platform {

int ReadSetting(std::string_view key, int fallback);
void WriteSetting(std::string_view key, int value);

}  // namespace platform
