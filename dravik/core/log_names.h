#pragma once

// File names of a character's log, from an entry of the log list (a character key: server, "_",
// name). Names only, no folder.

#include <string>

namespace dravik {

// "eqlog_" + name + "_" + server + logExtension (".txt" when logExtension is empty).
std::string LogFileName(const std::string &entry, const std::string &logExtension);
// The same, always ending ".txt": the companion files of a run are named from it.
std::string LogFileNameTxt(const std::string &entry);

} // namespace dravik
