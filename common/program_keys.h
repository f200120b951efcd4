#pragma once

// What each program keeps about itself in HKEY_LOCAL_MACHINE: its identity under its own key of
// the suite, and its program file under the system's App Paths key. Each step is skipped without a
// word when its key cannot be opened; other store failures throw the store's error.

#include <string>

namespace kst {

// The default value := title, "Version" := version, "Build" := build.
void WriteProgramIdentity(const std::string &programKey, const std::string &title, const std::string &version,
    const std::string &build);

// "...\App Paths\<exeName>": the default value := the program file's full path, "Path" := the
// program folder.
void RegisterAppPath(
    const std::string &exeName, const std::string &programFile, const std::string &programFolder);

} // namespace kst
