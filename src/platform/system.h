// System services: the tick counter, the pointer confinement and the data files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

// Milliseconds since an arbitrary start, 32 bits (wraps after 49.7 days).
std::uint32_t GetTickCount();

// Lets a little time pass (at most until `tick`) without handling any message, while what was drawn
// keeps reaching the screen. Busy waits call this in a loop.
void IdleUntil(std::uint32_t tick);

// Seconds since the epoch, for seeding.
std::uint32_t TimeOfDaySeconds();

// Sends the requests queued for the display server now, not when the message loop next waits: a
// picture drawn inside a long handler reaches the screen at once.
void FlushDisplay();

// Confines the pointer to `rect` (screen pixels, right/bottom exclusive) or frees it (nullopt).
void ClipCursor(std::optional<TRect> rect);
std::optional<TRect> CursorClip();
// Where the pointer is held: the clip, narrowed to the picture while a window is full screen.
std::optional<TRect> PointerConfinement();

// Looks a data file up by its bare name: the current directory, beside the executable, then
// share/zindys-quorble under the executable's prefix and the XDG data directories. Empty if none.
std::string FindDataFile(std::string_view name);

}  // namespace platform
