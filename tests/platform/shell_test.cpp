/*
 * Tests of the platform shell functions: shellExecute starts program files directly and detached,
 * splitting the parameter text with splitParameters, and sends other files to the document opener
 * chosen with setDocumentOpener; it answers with the error codes checked here; and startDetached
 * searches PATH for bare names. A recorder script copied from the test data writes what it saw to
 * the file named by $KESTRUM_RECORD_FILE. Because the started program is detached, waitForRecord
 * polls for that file instead of waiting on a process. haveChildren then checks that nothing
 * started is left as our child.
 */
#include "platform/shell.h"

#include "test_support.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The recorder writes: its working folder, "fd open" / "fd closed" for $KESTRUM_PROBE_FD, then
// its arguments, one per line.
struct Record
{
    std::string folder;
    std::string probe;
    std::vector<std::string> arguments;
};

// Copies the recorder script under the given name and makes it runnable by owner and group;
// fs::copy_file with default options fails if the name already exists, so each name is installed
// once per folder.
std::string installRecorder(const TempFolder &folder, const std::string &name)
{
    const std::string path = folder.file(name);
    fs::copy_file(std::string(KESTRUM_TEST_DATA) + "/platform/record_start.sh", path);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return path;
}

// Polls every 5 ms for up to 10 seconds and gives nullopt on timeout; the first line is the
// working folder, the second the probe result, and every further line one argument.
std::optional<Record> waitForRecord(const std::string &path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::istringstream lines(readFile(path));
    Record record;
    std::getline(lines, record.folder);
    std::getline(lines, record.probe);
    for (std::string line; std::getline(lines, line);)
        record.arguments.push_back(line);
    return record;
}

// Resolves links and relative parts so the expected folder compares equal to the one the recorder
// reports.
std::string realPath(const std::string &path)
{
    return fs::canonical(path).string();
}

bool haveChildren()
{
    // waitpid(-1, WNOHANG) fails with ECHILD only when the process has no children at all; 0 (a
    // running child) or a pid (an exited one, reaped by this call) both count as children.
    return !(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
}

// Sets the opener for one scope and puts back "xdg-open" on leaving, so a test or loop pass never
// leaves its opener to the next.
class ScopedOpener
{
public:
    explicit ScopedOpener(const std::string &program) { platform::setDocumentOpener(program); }
    ~ScopedOpener() { platform::setDocumentOpener("xdg-open"); }
};

TEST(Shell, StartsAProgramDirectlyDetachedWithItsArguments)
{
    TempFolder folder;
    const std::string program = installRecorder(folder, "Mendrel.exe");
    fs::create_directory(folder.file("game folder"));
    const ScopedEnv record("KESTRUM_RECORD_FILE", folder.file("record"));
    // A descriptor that forgot close-on-exec must not reach the program either.
    const int leaky = ::fcntl(STDERR_FILENO, F_DUPFD, 40);
    // F_DUPFD gives the lowest free descriptor of at least 40 and, unlike F_DUPFD_CLOEXEC, leaves
    // close-on-exec off.
    ASSERT_GE(leaky, 40);
    const ScopedEnv probe("KESTRUM_PROBE_FD", std::to_string(leaky));

    // The quoted "/games/Ever Quest" stays one argument, the empty pair "" yields none, and
    // "$HOME;rm x" is split only at the space, with no shell expansion, as the expected list
    // shows.
    const int result = platform::shellExecute(
        "open", program, "-p \"/games/Ever Quest\" -t \"\" $HOME;rm x", folder.file("game folder"), 0);
    ::close(leaky);

    EXPECT_EQ(result, platform::ShellStarted);
    // Checked right after the call, before the recorder has written anything.
    EXPECT_FALSE(haveChildren()) << "the program or a helper is still our child";
    const auto started = waitForRecord(folder.file("record"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->folder, realPath(folder.file("game folder")));
    EXPECT_EQ(started->probe, "fd closed");
    EXPECT_EQ(
        started->arguments, (std::vector<std::string> { "-p", "/games/Ever Quest", "-t", "$HOME;rm", "x" }));
}

TEST(Shell, RelativeProgramIsFoundFromTheCurrentFolderNotTheWorkingFolder)
{
    TempFolder folder;
    installRecorder(folder, "prog");
    fs::create_directory(folder.file("work"));
    const ScopedEnv record("KESTRUM_RECORD_FILE", folder.file("record"));
    const fs::path previous = fs::current_path();
    // Both "./prog" and the working folder "work" are relative; the current folder is put back
    // straight after the call so later tests are not affected.
    fs::current_path(folder.path());
    const int result = platform::shellExecute("", "./prog", "", "work", 0);
    fs::current_path(previous);

    ASSERT_EQ(result, platform::ShellStarted);
    const auto started = waitForRecord(folder.file("record"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->folder, realPath(folder.file("work")));
}

TEST(Shell, DocumentGoesToTheOpener)
{
    TempFolder folder;
    const ScopedOpener opener(installRecorder(folder, "opener"));
    writeFile(folder.file("eqlog_Bob_tunare.html"), "<html></html>");
    const ScopedEnv record("KESTRUM_RECORD_FILE", folder.file("record"));

    // The parameter text is not passed on: the opener receives the document path as its only
    // argument.
    EXPECT_EQ(platform::shellExecute("open", folder.file("eqlog_Bob_tunare.html"), "ignored params", "", 1),
        platform::ShellStarted);
    EXPECT_FALSE(haveChildren());
    const auto started = waitForRecord(folder.file("record"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments, std::vector<std::string> { folder.file("eqlog_Bob_tunare.html") });
}

// On a Windows partition or a memory stick every file carries the execute mark, the report too.
TEST(Shell, ExecutableDocumentThatCannotRunGoesToTheOpener)
{
    TempFolder folder;
    const ScopedOpener opener(installRecorder(folder, "opener"));
    const std::string report = folder.file("eqlog_Bob_tunare.html");
    writeFile(report, "<html></html>");
    // perms::all also sets the execute bits, yet the file has no interpreter line; compare the
    // Other.exe case in ErrorCodes, which gets ShellBadFormat instead.
    fs::permissions(report, fs::perms::all);
    const ScopedEnv record("KESTRUM_RECORD_FILE", folder.file("record"));

    EXPECT_EQ(platform::shellExecute("open", report, "", folder.path(), 0), platform::ShellStarted);
    const auto started = waitForRecord(folder.file("record"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments, std::vector<std::string> { report });
}

TEST(Shell, ErrorCodes)
{
    TempFolder folder;
    const std::string program = installRecorder(folder, "prog");
    writeFile(folder.file("Other.exe"), "echo no interpreter line\n");
    fs::permissions(folder.file("Other.exe"), fs::perms::owner_all);
    writeFile(folder.file("report.html"), "");
    writeFile(folder.file("Mendrel.exe"), "#!/bin/sh\n");
    fs::permissions(folder.file("Mendrel.exe"), fs::perms::owner_read | fs::perms::owner_write);
    const ScopedEnv record("KESTRUM_RECORD_FILE", folder.file("record"));

    // Each case sets its own opener. In the two cases whose opener is the recorder, reaching it
    // would create the record file, which the check after the loop rules out for every case.
    const struct
    {
        const char *name;
        std::string verb, file, directory, opener;
        int expected;
    } cases[] = {
        { "other verb", "print", program, "", "xdg-open", platform::ShellNoAssociation },
        { "missing file", "open", folder.file("none.exe"), "", "xdg-open", platform::ShellFileNotFound },
        { "missing folder in path", "open", folder.file("none/prog"), "", "xdg-open",
            platform::ShellPathNotFound },
        { "file below a file", "open", program + "/x", "", "xdg-open", platform::ShellPathNotFound },
        { "no file", "open", "", "", "xdg-open", platform::ShellFileNotFound },
        { "missing working folder", "open", program, folder.file("none"), "xdg-open",
            platform::ShellPathNotFound },
        { "program file the system cannot run never reaches the opener", "open", folder.file("Other.exe"), "",
            program, platform::ShellBadFormat },
        { "program that may not run never reaches the opener", "open", folder.file("Mendrel.exe"), "",
            program, platform::ShellAccessDenied },
        { "opener missing", "open", folder.file("report.html"), "", folder.file("no-opener"),
            platform::ShellNoAssociation },
        { "opener not on PATH", "open", folder.file("report.html"), "", "kestrum-no-such-opener",
            platform::ShellNoAssociation },
    };
    for (const auto &c : cases) {
        const ScopedOpener opener(c.opener);
        EXPECT_EQ(platform::shellExecute(c.verb, c.file, "", c.directory, 0), c.expected) << c.name;
    }
    EXPECT_FALSE(haveChildren());
    EXPECT_FALSE(fs::exists(folder.file("record"))) << "something was started";
}

TEST(Shell, StartDetachedSearchesPathForBareNames)
{
    TempFolder folder;
    installRecorder(folder, "kestrum-recorder");
    // The nonexistent first entry shows that a missing folder in PATH is skipped rather than
    // ending the search.
    const ScopedEnv path("PATH", "/nonexistent:" + folder.path() + ":" + std::getenv("PATH"));
    const ScopedEnv record("KESTRUM_RECORD_FILE", folder.file("record"));

    EXPECT_EQ(platform::startDetached("kestrum-no-such-program", {}, ""), platform::ShellFileNotFound);
    // The list is passed as given: an argument with a space and an empty one both arrive
    // unchanged, with no splitting.
    ASSERT_EQ(
        platform::startDetached("kestrum-recorder", { "a b", "" }, folder.path()), platform::ShellStarted);
    const auto started = waitForRecord(folder.file("record"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments, (std::vector<std::string> { "a b", "" }));
}

// Blanks and control bytes such as \x01 separate words. Quotes group and are dropped, joining
// adjacent text ("a\"b c\"d" gives "ab cd"). A pair of quotes with nothing beside it yields no
// argument. A backslash is no escape. An unclosed quote runs to the end, keeping trailing spaces.
// Bytes above 0x7f are kept as they are.
TEST(Shell, SplitParameters)
{
    using List = std::vector<std::string>;
    const struct
    {
        const char *text;
        List expected;
    } cases[] = {
        { "", {} },
        { " \t\r\n", {} },
        { "-p /games/EverQuest", { "-p", "/games/EverQuest" } },
        { "  a\t\tb  ", { "a", "b" } },
        { "a\x01"
          "b",
            { "a", "b" } },
        { "\"a b\" c", { "a b", "c" } },
        { "a\"b c\"d", { "ab cd" } },
        { "\"\" a \"\"  \"\" b", { "a", "b" } },
        { "a\"\"b", { "ab" } },
        { "\\\"x y\\\"", { "\\x y\\" } },
        { "\"unclosed rest  ", { "unclosed rest  " } },
        { "\"", {} },
        { "\xe9t\xe9 \xff", { "\xe9t\xe9", "\xff" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::splitParameters(c.text), c.expected) << "[" << c.text << "]";
}

} // namespace
