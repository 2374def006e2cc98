// Print spool folders that earlier runs of the game left in the temporary folder: a run ended by
// SIGKILL while it printed could not remove its own. Private to the platform layer.
#pragma once

namespace platform {

// Removes the spool folders of runs that have ended; run once at start.
void RemoveStaleSpoolFolders();

}  // namespace platform
