/*
 * Thin wrappers that pass file copies and shell execute calls straight to the platform layer.
 */
#include "common/file_and_shell.h"

#include "platform/files.h"
#include "platform/shell.h"

namespace kst {

bool FileCopy(const std::string &source, const std::string &destination, bool failIfExists)
{
    return platform::copyFile(source, destination, failIfExists);
}

// The owner window parameter is ignored; only the other arguments reach the platform call.
int ShellExec(const void * /*window*/, const std::string &verb, const std::string &file,
              const std::string &parameters, const std::string &directory, int showCommand)
{
    return platform::shellExecute(verb, file, parameters, directory, showCommand);
}

} // namespace kst
