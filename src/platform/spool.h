// The print system's spool file of an open document, kept where the program can remove it on
// every way out: when the document ends, at exit (the X server gone ends the program through
// exit()), and on SIGTERM, SIGINT and SIGHUP. Private to the platform layer.
#pragma once

#include <functional>

namespace platform {

// Runs `open` (which makes the print system create its spool file) with the file going into a
// folder of our own; returns what `open` returned.
bool OpenWithOwnSpool(const std::function<bool()>& open);

// Removes the spool file and its folder, if there are any.
void RemoveSpool();

}  // namespace platform
