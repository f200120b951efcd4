/*
 * Checks FileCopy's fail-if-exists flag, and checks ShellExec starting a program in a chosen
 * working folder with its argument string split into separate arguments. The program is a shell
 * script that records what it received.
 */
#include "common/file_and_shell.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

TEST(FileCopy, CopiesAndHonoursFailIfExists)
{
    TempFolder folder;
    const std::string source = folder.file("source.txt");
    const std::string destination = folder.file("destination.txt");
    // The CR LF pair shows the bytes are copied unchanged.
    writeFile(source, "new\r\nbytes");

    EXPECT_TRUE(kst::FileCopy(source, destination, true));
    EXPECT_EQ(readFile(destination), "new\r\nbytes");

    writeFile(destination, "old");
    // With the flag set, an existing destination makes the copy fail and is left as it was.
    EXPECT_FALSE(kst::FileCopy(source, destination, true));
    EXPECT_EQ(readFile(destination), "old");

    EXPECT_TRUE(kst::FileCopy(source, destination, false));
    EXPECT_EQ(readFile(destination), "new\r\nbytes");

    // A missing source fails and creates no destination.
    EXPECT_FALSE(kst::FileCopy(folder.file("missing.txt"), folder.file("other.txt"), false));
    EXPECT_FALSE(std::filesystem::exists(folder.file("other.txt")));
}

namespace {

// Polls for a file that a detached program writes; gives up after a generous while so that a
// broken start fails the test instead of hanging it.
std::string waitForFile(const std::string &path)
{
    // At most 500 waits of 20 ms each, about ten seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return readFile(path);
}

} // namespace

TEST(ShellExec, StartsAProgramWithItsArgumentsInTheWorkingFolder)
{
    TempFolder programFolder;
    TempFolder workFolder;
    const std::string script = programFolder.file("Mendrel.exe");
    const std::string record = programFolder.file("record");
    // The script writes its resolved working folder and each argument in brackets to a temporary
    // file, then renames it, so the wait never reads a half-written record.
    writeFile(script, "#!/bin/sh\n"
                      "{ pwd -P; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" + record + ".tmp'\n"
                      "mv '" + record + ".tmp' '" + record + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    const int result = kst::ShellExec(nullptr, "open", script, "-p \"/games/Ever Quest\" -t",
                                      workFolder.path(), 0);
    // The tests take a result above 32 as success and 32 or below as an error code.
    EXPECT_GT(result, 32);
    // canonical matches pwd -P, which resolves any links in the temporary folder's path.
    const std::string expected = std::filesystem::canonical(workFolder.path()).string()
        + "\n[-p]\n[/games/Ever Quest]\n[-t]\n";
    EXPECT_EQ(waitForFile(record), expected);
}

TEST(ShellExec, MissingProgramGivesAnErrorCode)
{
    TempFolder folder;
    EXPECT_LE(kst::ShellExec(nullptr, "open", folder.file("Mendrel.exe"), "", folder.path(), 0), 32);
}
