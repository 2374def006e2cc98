// Questions to the print server that cannot hang the game: a server that stops answering (a
// stopped cupsd) would keep the program in CUPS's own waits for a minute each. Private to the
// platform layer.
#pragma once

#include <functional>

namespace platform {

// How long the game waits for the print server before it counts as not there.
constexpr int kPrintServerTimeoutMs = 5000;

// Runs `question` on a thread of its own while the window goes on being painted and answering
// the window system (user input and the game's messages wait); true when it finished within
// `limitMs`.
// What `question` writes to must be its own (shared with the caller): after a timeout it may still
// finish later, when nobody waits for it any more.
bool AskPrintServer(std::function<void()> question, int limitMs = kPrintServerTimeoutMs);

}  // namespace platform
