#pragma once

#include <string>

namespace kst {

// The programs' single-instance names; each program has its own, so different programs of the
// suite run side by side, but not two copies of one.
inline constexpr char DravikMutexName[] = "QV_Dravik";
inline constexpr char VantorMutexName[] = "QV_Vantor";
inline constexpr char SkornMutexName[] = "QV_Skorn";

// The single-instance test that each program entry makes before anything else of its own. False
// when this process now holds the named lock, which it keeps until it ends; true when another
// process holds it, or when the lock cannot be taken at all.
bool AlreadyRunning(const std::string &name);

} // namespace kst
