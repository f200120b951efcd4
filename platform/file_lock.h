#pragma once

// Advisory locks between the programs of the suite, with a bounded wait: a stopped or hung program
// that holds a lock must not freeze the others, who give up with a "busy" error instead.

#include <chrono>

namespace platform {

// How long a writer waits for a lock that another program holds: 5 seconds unless changed.
std::chrono::milliseconds lockWaitLimit();
// Changes the wait for the whole process (tests shorten it).
void setLockWaitLimit(std::chrono::milliseconds limit);

// Takes an exclusive flock on fd, waiting up to lockWaitLimit() for another holder to let go.
// False when it failed: errno is EWOULDBLOCK when the wait ran out.
bool lockExclusive(int fd);

} // namespace platform
