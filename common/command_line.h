#pragma once

// The program's command line, parsed once while the library is initialised at process start,
// before the program entry runs. The parameters are joined by single blanks and trimmed; a switch
// starts with "-" or "/" and its letter may be of either case.
//
// CmdMode   CmdArgument
//   0       empty                     no parameters
//   1       empty                     "-?" alone
//   2       empty                     "-t" alone: the game's test installation
//   3       the folder, trimmed,      "-p", a blank and a folder
//           at most 255 characters
//   255     the whole line            anything else, "-p" without a folder included

#include <string>
#include <vector>

namespace kst {

constexpr int CmdModeNone = 0;
constexpr int CmdModeUsage = 1;
constexpr int CmdModeTestInstall = 2;
constexpr int CmdModeFolder = 3;
constexpr int CmdModeUnknown = 255;

struct ParsedCommandLine {
    int mode = CmdModeNone;
    std::string argument;
};

// Maps the program's parameters (the program path excluded) to a mode and an argument. Empty
// parameters count as absent, as they never reach a program on the system the suite comes from.
ParsedCommandLine ParseCommandLine(const std::vector<std::string> &parameters);

// The process-wide result, read-only after start-up.
int CmdMode();
const std::string &CmdArgument();

} // namespace kst
