#pragma once

// For tests only: replaces the process-wide command line that CmdMode and CmdArgument report, so
// that code reading them (the game-folder search, the main windows) can be driven through every
// mode without starting a new process.

#include <string>

namespace kst {

void setCommandLineForTest(int mode, const std::string &argument);

} // namespace kst
