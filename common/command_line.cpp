#include "common/command_line.h"

#include "common/test_hooks.h"
#include "platform/text.h"

#include <fstream>
#include <iterator>

namespace kst {

namespace {

constexpr std::size_t MaxArgumentLength = 255;

// The arguments as the system handed them to this process, argv[0] left out. Read from /proc so
// that the parse can run from a static initializer, before main receives argv.
std::vector<std::string> processParameters()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return arguments;
}

ParsedCommandLine &processCommandLine()
{
    // Parsed on first use; the initializer below makes that first use happen at process start.
    static ParsedCommandLine commandLine = ParseCommandLine(processParameters());
    return commandLine;
}

// Lives in the same file as CmdMode and CmdArgument, so every program that reads them links this
// initializer as well and has its command line parsed before its entry runs.
[[maybe_unused]] const bool parsedAtStart = (processCommandLine(), true);

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string> &parameters)
{
    std::string joined;
    for (const std::string &parameter : parameters) {
        if (!parameter.empty())
            joined += ' ' + parameter;
    }
    ParsedCommandLine result;
    const std::string line = platform::trim(joined);
    if (line.empty())
        return result;

    result.argument = line;
    if (line[0] != '-' && line[0] != '/') {
        result.mode = CmdModeUnknown;
        return result;
    }
    const std::string switchText = platform::lowerCase(platform::copy(line, 2, 2));
    if (switchText == "?")
        result.mode = CmdModeUsage;
    else if (switchText == "t")
        result.mode = CmdModeTestInstall;
    else if (switchText == "p ")
        result.mode = CmdModeFolder;
    else {
        result.mode = CmdModeUnknown;
        return result;
    }
    result.argument = platform::trim(platform::copy(line, 4, MaxArgumentLength));
    return result;
}

int CmdMode()
{
    return processCommandLine().mode;
}

const std::string &CmdArgument()
{
    return processCommandLine().argument;
}

void setCommandLineForTest(int mode, const std::string &argument)
{
    processCommandLine() = ParsedCommandLine{mode, argument};
}

} // namespace kst
