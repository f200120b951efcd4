#pragma once

// The shell's "open" verb. A result above 32 means started; 32 or less is an error code:
// 2 file not found, 3 path not found, 5 access denied, 11 not executable, 31 no application.

#include <string>
#include <vector>

namespace platform {

constexpr int ShellFileNotFound = 2;
constexpr int ShellPathNotFound = 3;
constexpr int ShellAccessDenied = 5;
constexpr int ShellBadFormat = 11;
constexpr int ShellNoAssociation = 31;
constexpr int ShellStarted = 42;

// Splits a parameter text into arguments the way the command line is split: blanks and control
// characters separate, double quotes group and are dropped, "" yields nothing.
std::vector<std::string> splitParameters(const std::string &parameters);

// verb "open" (or empty): an executable file is started directly with parameters as separate
// arguments, in directory (the current folder when empty), detached, never through a shell; a
// program file (".exe") that may not be run gives ShellAccessDenied; any other file, an executable
// one that the system cannot run included, is handed to xdg-open. Other verbs give
// ShellNoAssociation.
int shellExecute(const std::string &verb, const std::string &file, const std::string &parameters,
                 const std::string &directory, int showCommand);

// Starts program with arguments, detached, in directory. Returns ShellStarted or an error code.
int startDetached(const std::string &program, const std::vector<std::string> &arguments,
                  const std::string &directory);

// Where documents go; tests replace xdg-open with a recorder.
void setDocumentOpener(const std::string &program);

} // namespace platform
