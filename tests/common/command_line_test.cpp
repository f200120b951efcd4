/*
 * Checks ParseCommandLine against a table of parameter lists, each with the mode and argument it
 * must give, then checks a probe process that applies the same parsing to its own argv at start.
 * The cases give mode 0 for nothing but empty or blank parameters, 1 for "-?", 2 for "-t", 3 for
 * "-p" with a folder, and 255 for any other line, whose argument is then the whole joined line. A
 * switch may start with "-" or "/" and match in either case.
 */
#include "common/command_line.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kst::ParseCommandLine;
using testing_support::ChildProcess;

namespace {

// One table row. Its name becomes the gtest test name, so it must be unique and hold only letters,
// digits or underscores.
struct CommandLineCase {
    const char *name;
    std::vector<std::string> parameters;
    int mode;
    std::string argument;
};

// Keeps the test list readable: the case's name instead of its bytes.
void PrintTo(const CommandLineCase &c, std::ostream *out)
{
    *out << c.name;
}

// A slash and 300 letters, 301 characters in all; folderTooLong expects only the first 255 to be
// kept.
const std::string longFolder = "/" + std::string(300, 'f');

// Parameters are joined with one blank each, empty ones are dropped and the line is trimmed. In
// folderCutThenTrimmed the 260 characters are first cut to 255, which leaves 254 letters and one
// blank, and the trim then removes that blank.
const CommandLineCase commandLineCases[] = {
    {"none", {}, 0, ""},
    {"onlyEmptyParameters", {"", ""}, 0, ""},
    {"onlyBlanks", {" ", "\t"}, 0, ""},
    {"usage", {"-?"}, 1, ""},
    {"usageSlash", {"/?"}, 1, ""},
    {"usageWithMore", {"-?", "x"}, 255, "-? x"},
    {"testInstall", {"-t"}, 2, ""},
    {"testInstallUpper", {"-T"}, 2, ""},
    {"testInstallSlash", {"/t"}, 2, ""},
    {"testInstallWithMore", {"-t", "x"}, 255, "-t x"},
    {"testInstallGlued", {"-test"}, 255, "-test"},
    {"folder", {"-p", "/games/EQ"}, 3, "/games/EQ"},
    {"folderSlashUpper", {"/P", "/games/EQ"}, 3, "/games/EQ"},
    {"folderSplitAtBlank", {"-p", "/Program", "Files/EQ"}, 3, "/Program Files/EQ"},
    {"folderQuotedKeepsTwoBlanks", {"-p", "/Program  Files/EQ"}, 3, "/Program  Files/EQ"},
    {"folderOneParameter", {"-p /games/EQ"}, 3, "/games/EQ"},
    {"folderEmptyParameterDropped", {"-p", "/a", "", "b"}, 3, "/a b"},
    {"folderBlanksAround", {"  -p  ", " /games/EQ "}, 3, "/games/EQ"},
    {"folderTooLong", {"-p", longFolder}, 3, longFolder.substr(0, 255)},
    {"folderCutThenTrimmed", {"-p", std::string(254, 'a') + "  tail"}, 3, std::string(254, 'a')},
    {"switchAlone", {"-p"}, 255, "-p"},
    {"switchGlued", {"-pC:\\EQ"}, 255, "-pC:\\EQ"},
    {"folderWithoutSwitch", {"C:\\Games\\EQ"}, 255, "C:\\Games\\EQ"},
    {"absolutePathWithoutSwitch", {"/games/EQ"}, 255, "/games/EQ"},
    {"blanksAroundLine", {" -t "}, 2, ""},
    {"dashAlone", {"-"}, 255, "-"},
    {"unknownSwitch", {"-x", "y"}, 255, "-x y"},
    {"nonAsciiLetterNotFolded", {"-\xd0 x"}, 255, "-\xd0 x"},
};

class CommandLineTable : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTable, GivesModeAndArgument)
{
    const CommandLineCase &c = GetParam();
    const kst::ParsedCommandLine parsed = ParseCommandLine(c.parameters);
    EXPECT_EQ(parsed.mode, c.mode);
    EXPECT_EQ(parsed.argument, c.argument);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTable, testing::ValuesIn(commandLineCases),
                         [](const testing::TestParamInfo<CommandLineCase> &caseInfo) { return caseInfo.param.name; });

// Reads all the probe prints, the mode, a newline and then the argument, and waits so the child is
// reaped before the next run.
std::string probeOutput(const std::vector<std::string> &arguments)
{
    ChildProcess probe(COMMAND_LINE_PROBE, arguments);
    std::string output = probe.readAll();
    probe.wait();
    return output;
}

} // namespace

// The process's own arguments are parsed before main runs, each argv element one parameter.
TEST(ProcessCommandLine, IsParsedFromTheArgumentsAtStart)
{
    EXPECT_EQ(probeOutput({}), "0\n");
    // Empty argv elements are dropped, so only "-T" is left, which gives mode 2.
    EXPECT_EQ(probeOutput({"", "-T", ""}), "2\n");
    EXPECT_EQ(probeOutput({"-p", "/Program", "Files/EQ"}), "3\n/Program Files/EQ");
    // Blanks inside one element stay; only the ones around the whole line are trimmed.
    EXPECT_EQ(probeOutput({"-p", " /Program  Files/EQ "}), "3\n/Program  Files/EQ");
    EXPECT_EQ(probeOutput({"what", "ever"}), "255\nwhat ever");
}
