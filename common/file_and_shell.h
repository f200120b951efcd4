#pragma once

#include <string>

namespace kst {

// Copies source to destination; with failIfExists an existing destination is left alone and the
// copy fails. True when the file was copied. Reports nothing.
bool FileCopy(const std::string &source, const std::string &destination, bool failIfExists);

// The shell's execute call: the verb "open" starts a program (parameters split into separate
// arguments, directory as its working folder) or opens a document. Returns the shell's code,
// above 32 when started. window stands for the owner window and is not used on this platform.
int ShellExec(const void *window, const std::string &verb, const std::string &file,
              const std::string &parameters, const std::string &directory, int showCommand);

} // namespace kst
