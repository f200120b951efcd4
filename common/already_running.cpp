/*
 * Single-instance test: a program is already running when its named instance lock cannot be taken.
 */
#include "common/already_running.h"

#include "platform/instance_lock.h"

namespace kst {

bool AlreadyRunning(const std::string &name)
{
    return !platform::acquireInstanceLock(name);
}

} // namespace kst
