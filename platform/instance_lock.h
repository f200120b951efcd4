#pragma once

#include <string>

namespace platform {

// Takes the per-user single-instance lock named name and keeps it until the process ends (an
// exclusive flock on a lock file in $XDG_RUNTIME_DIR when that is a folder of ours that only we may
// write into, else in the user's cache folder, $XDG_CACHE_HOME/kestrum or ~/.cache/kestrum, opened
// close-on-exec). True when
// this process now holds it, also when it took it before; false when another process holds it or
// anything fails (a name holding "/" included).
bool acquireInstanceLock(const std::string &name);

// Folder of the lock files, with a trailing "/".
std::string instanceLockFolder();

} // namespace platform
