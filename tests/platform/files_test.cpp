/*
 * Tests the platform file helpers on real files in a throwaway folder. They cover existence and
 * size checks, case-insensitive name lookup and path resolution, wildcard masks, listing by masks,
 * copying, opening for reading, deleting, renaming, path splitting and the program's own location.
 * Each test builds its files with TempFolder and writeFile, calls one group of helpers, and checks
 * both the returned value and what is left on disk, often by comparing entriesOf with an exact
 * listing. Some copy cases need a special setup: a forked child with a file-size limit, a FIFO
 * under FifoWatch to catch a blocking open, or a run as an unprivileged user so that mode bits
 * apply.
 */
#include "platform/files.h"
#include "platform/posix_io.h"

#include "test_support.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Gives the bare names directly inside folder, sorted so that comparisons do not depend on
// directory order; directory_iterator throws if the folder is missing, so callers pass only
// folders they made.
std::vector<std::string> entriesOf(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, KindsAndSizes)
{
    TempFolder folder;
    writeFile(folder.file("a.txt"), "12345");
    fs::create_directory(folder.file("sub"));
    // The link target is relative, so it resolves inside the folder to a.txt; fileExists follows
    // it and counts the link as a file.
    fs::create_symlink("a.txt", folder.file("link.txt"));

    EXPECT_TRUE(platform::fileExists(folder.file("a.txt")));
    EXPECT_TRUE(platform::fileExists(folder.file("link.txt")));
    // A folder is not a file and the empty path is nothing, while folderExists takes a trailing
    // slash; fileSize answers -1 for anything that is not a regular file, folders included.
    EXPECT_FALSE(platform::fileExists(folder.file("sub")));
    EXPECT_FALSE(platform::fileExists(folder.file("none")));
    EXPECT_FALSE(platform::fileExists(""));
    EXPECT_TRUE(platform::folderExists(folder.file("sub")));
    EXPECT_TRUE(platform::folderExists(folder.file("sub/")));
    EXPECT_FALSE(platform::folderExists(folder.file("a.txt")));
    EXPECT_EQ(platform::fileSize(folder.file("a.txt")), 5);
    EXPECT_EQ(platform::fileSize(folder.file("sub")), -1);
    EXPECT_EQ(platform::fileSize(folder.file("none")), -1);
}

TEST(Files, NamesIgnoringCase)
{
    TempFolder folder;
    // The two names differ only in case, so a case-insensitive lookup must choose between them.
    writeFile(folder.file("eqclient.INI"), "");
    writeFile(folder.file("EQClient.ini"), "");
    fs::create_directories(folder.file("Logs/Sub"));
    writeFile(folder.file("Logs/eqlog_Bob_tunare.txt"), "");
    fs::create_directory(folder.file("Folder.txt"));

    // As given when it exists; else the first in the suite's order ("E" before "e").
    EXPECT_EQ(platform::findNameNoCase(folder.path(), "eqclient.INI"), "eqclient.INI");
    // Both folder.path() and folder.folder() serve as the base across these checks, and every
    // answer is the same either way.
    EXPECT_EQ(platform::findNameNoCase(folder.folder(), "EqClient.Ini"), "EQClient.ini");
    EXPECT_EQ(platform::findNameNoCase(folder.path(), "logs"), "Logs");
    // No match gives the empty string, as does a base folder that does not exist.
    EXPECT_EQ(platform::findNameNoCase(folder.path(), "missing"), "");
    EXPECT_EQ(platform::findNameNoCase(folder.file("nofolder"), "x"), "");

    // Each component is matched in turn against the real entries, and the result is built from the
    // real spellings under the given base.
    EXPECT_EQ(platform::resolveNoCase(folder.folder(), "LOGS/EQLOG_bob_TUNARE.txt"),
        folder.file("Logs/eqlog_Bob_tunare.txt"));
    // A trailing slash in the relative part survives into the result.
    EXPECT_EQ(platform::resolveNoCase(folder.path(), "logs/sub/"), folder.file("Logs/Sub/"));
    // A last component that matches nothing is kept as typed after the matched folders, so a new
    // file lands in the existing, differently spelled folder.
    EXPECT_EQ(platform::resolveNoCase(folder.folder(), "logs/New.txt"), folder.file("Logs/New.txt"));
    // Once a folder component fails to match, it and everything after it are appended unchanged.
    EXPECT_EQ(platform::resolveNoCase(folder.folder(), "none/x"), folder.file("none/x"));

    EXPECT_TRUE(platform::fileExistsNoCase(folder.path(), "EQCLIENT.ini"));
    EXPECT_TRUE(platform::fileExistsNoCase(folder.folder(), "logs/EQLOG_BOB_TUNARE.TXT"));
    // A case-insensitive match on a folder does not count; only regular files do, and the empty
    // name never matches.
    EXPECT_FALSE(platform::fileExistsNoCase(folder.path(), "folder.TXT")); // a folder
    EXPECT_FALSE(platform::fileExistsNoCase(folder.path(), "eqclient.in"));
    EXPECT_FALSE(platform::fileExistsNoCase(folder.path(), ""));
}

// One row of the mask table: a file name, a wildcard mask and whether matchesMask must accept the
// pair.
struct MaskCase
{
    const char *name;
    const char *mask;
    bool matches;
};

// Lets gtest show a parameter as "name / mask" in test names and failures, instead of a byte dump
// of the struct.
void PrintTo(const MaskCase &c, std::ostream *out)
{
    *out << c.name << " / " << c.mask;
}

class Masks : public ::testing::TestWithParam<MaskCase>
{
};

// The message quotes both strings, so an empty name or mask is still visible in a failure.
TEST_P(Masks, Match)
{
    EXPECT_EQ(platform::matchesMask(GetParam().name, GetParam().mask), GetParam().matches)
        << "\"" << GetParam().name << "\" against \"" << GetParam().mask << "\"";
}

// The rows pin down the rules. "*" spans any run, dots included, and may be empty. "?" is exactly
// one character. Brackets are plain characters. Trailing "**" may match nothing. Backtracking
// finds "m*iss*ppi" in "mississippi". Case folds only for A to Z.
INSTANTIATE_TEST_SUITE_P(Files, Masks,
    ::testing::Values(MaskCase { "eqlog_Bob_tunare.txt", "eqlog_*_*.txt", true },
        MaskCase { "EQLOG_bob_TUNARE.TXT", "eqlog_*_*.txt", true },
        MaskCase { "eqlog_Bob.txt", "eqlog_*_*.txt", false },
        MaskCase { "eqlog_Bob_tunare.old.txt", "eqlog_*_*.txt", true }, MaskCase { "a.b.c", "*.c", true },
        MaskCase { "", "*", true }, MaskCase { "", "?", false }, MaskCase { "abc", "a?c", true },
        MaskCase { "ac", "a?c", false }, MaskCase { "abcd", "a?c", false },
        MaskCase { "mississippi", "m*iss*ppi", true }, MaskCase { "mississippi", "m*iss*pp", false },
        MaskCase { "aaab", "*a*b", true }, MaskCase { "abc", "abc**", true },
        MaskCase { "[a].txt", "[a].txt", true }, MaskCase { "a.txt", "[a].txt", false },
        MaskCase { "x.html", "*.htm", false }, // no short-name quirk
        MaskCase { "x.hta", "*.hta?", false }, // "?" is never zero characters
        MaskCase { "noext", "*.*", false },
        MaskCase { "\xc9t\xc9.txt", "\xe9t\xe9.txt", false }, // only A-Z fold
        MaskCase { "\xe9t\xe9.TXT", "\xe9t\xe9.txt", true }));

TEST(Files, ListFilesByMasks)
{
    TempFolder folder;
    const std::string dir = folder.path();
    // Besides matching names, this includes a name with a byte outside ASCII, a leading-dot name
    // and two that differ from others only in case.
    for (const char *name : { "eqlog_Bob_tunare.txt", "EQLOG_ann_xegony.TXT", "eqlog_bob_tunare.txt",
             ".eqlog_hidden_x.txt", "eqlog_\xe9_x.txt", "other.log", "target.dat" })
        writeFile(folder.file(name), "");
    // A folder, a link to a regular file and a link that leads nowhere all carry names that fit
    // the first mask.
    fs::create_directory(folder.file("eqlog_dir_x.txt"));
    fs::create_symlink("target.dat", folder.file("eqlog_link_y.txt"));
    fs::create_symlink("gone.dat", folder.file("eqlog_gone_z.txt"));

    // A file is listed once for each mask it fits, and eqlog_B* folds case, so both Bob names
    // appear twice. The folder and the dangling link are left out, while the live link stays. The
    // whole list is sorted by byte value, which puts uppercase first.
    const std::vector<std::string> expected
        = { "EQLOG_ann_xegony.TXT", "eqlog_Bob_tunare.txt", "eqlog_Bob_tunare.txt", "eqlog_bob_tunare.txt",
              "eqlog_bob_tunare.txt", "eqlog_link_y.txt", "eqlog_\xe9_x.txt", "other.log" };
    // Masks are full paths joined by ";"; the empty entry between ";;" adds nothing.
    EXPECT_EQ(platform::listFiles(dir + "/eqlog_*_*.txt;;" + dir + "/*.log;" + dir + "/eqlog_B*"), expected);

    // The two-argument form takes the folder and one mask, and the mask still ignores case.
    EXPECT_EQ(platform::listFiles(dir, "*.LOG"), std::vector<std::string> { "other.log" });
    EXPECT_EQ(platform::listFiles(folder.folder(), "*.dat"), std::vector<std::string> { "target.dat" });
    // A missing folder, a mask with no name part and an empty specification each give an empty
    // list rather than an error.
    EXPECT_TRUE(platform::listFiles(dir + "/missing/*").empty());
    EXPECT_TRUE(platform::listFiles(dir + "/").empty());
    EXPECT_TRUE(platform::listFiles("").empty());
}

TEST(Files, CopyCopiesBytesModeAndTime)
{
    TempFolder folder;
    const std::string source = folder.file("log.txt");
    // Three MiB and then a marker at the very end, so a copy that stopped short or mixed up pieces
    // would not compare equal.
    writeFile(source, std::string(3 * 1024 * 1024, 'x') + "end");
    ASSERT_EQ(::chmod(source.c_str(), 0750), 0);
    // The first entry sets the access time and the second the modification time; only the
    // modification time, 1100000000, is checked on the copy.
    const struct timespec times[2] = { { 1000000000, 0 }, { 1100000000, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    const std::string copy = folder.file("OLDLOG_log.txt");
    // With true, the copy must fail when the destination exists; this first call runs while it
    // does not.
    ASSERT_TRUE(platform::copyFile(source, copy, true));
    EXPECT_EQ(readFile(copy), readFile(source));
    struct stat info;
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1100000000);

    writeFile(copy, "other");
    // The destination now exists, so the refusing form fails and keeps "other", while the
    // overwriting form then succeeds.
    EXPECT_FALSE(platform::copyFile(source, copy, true));
    EXPECT_EQ(readFile(copy), "other");
    EXPECT_TRUE(platform::copyFile(source, copy, false));
    EXPECT_EQ(readFile(copy), readFile(source));
    // Only the two files remain, so no temporary file from either copy is left in the folder.
    EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string> { "OLDLOG_log.txt", "log.txt" }));
}

TEST(Files, CopyOntoItselfFailsAndKeepsTheFile)
{
    TempFolder folder;
    const std::string path = folder.file("log.txt");
    writeFile(path, "keep me");
    fs::create_hard_link(path, folder.file("hard.txt"));
    fs::create_symlink("log.txt", folder.file("soft.txt"));

    for (const std::string &other :
        { path, folder.path() + "/./log.txt", folder.file("hard.txt"), folder.file("soft.txt") }) {
        EXPECT_FALSE(platform::copyFile(path, other, false)) << other;
        EXPECT_FALSE(platform::copyFile(other, path, false)) << other;
    }
    EXPECT_EQ(readFile(path), "keep me");
    // A refused copy must not replace the symbolic link with a regular file either.
    EXPECT_TRUE(fs::is_symlink(folder.file("soft.txt")));
}

TEST(Files, CopyOntoASymbolicLinkWritesWhereItLeads)
{
    TempFolder folder;
    TempFolder elsewhere;
    writeFile(folder.file("NEWLOG_x.txt"), "new");
    writeFile(elsewhere.file("x.txt"), "old");
    fs::create_symlink(elsewhere.file("x.txt"), folder.file("x.txt"));

    // The destination is a link to a file in another folder; the copy writes the target's bytes
    // and keeps the link as a link.
    ASSERT_TRUE(platform::copyFile(folder.file("NEWLOG_x.txt"), folder.file("x.txt"), false));
    EXPECT_TRUE(fs::is_symlink(folder.file("x.txt")));
    EXPECT_EQ(readFile(elsewhere.file("x.txt")), "new");
    // No temporary file is left beside the target either.
    EXPECT_EQ(entriesOf(elsewhere.path()), std::vector<std::string> { "x.txt" });
}

TEST(Files, FailedCopyLeavesNothingBehind)
{
    TempFolder folder;
    writeFile(folder.file("a.txt"), "a");
    fs::create_directory(folder.file("sub"));
    // The four failures are a missing source, a folder as source, a folder as destination and a
    // destination in a missing folder.
    EXPECT_FALSE(platform::copyFile(folder.file("missing.txt"), folder.file("b.txt"), false));
    EXPECT_FALSE(platform::copyFile(folder.file("sub"), folder.file("b.txt"), false));
    EXPECT_FALSE(platform::copyFile(folder.file("a.txt"), folder.file("sub"), false));
    EXPECT_FALSE(platform::copyFile(folder.file("a.txt"), folder.file("none/b.txt"), false));
    // No partial or temporary file is left in the folder, or in sub, by any of them.
    EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string> { "a.txt", "sub" }));
    EXPECT_TRUE(entriesOf(folder.file("sub")).empty());
}

TEST(Files, CopyFromAFifoFailsWithoutWaiting)
{
    TempFolder folder;
    const std::string fifo = folder.file("CHAT_x.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // FifoWatch reports through rescued() whether an open of the FIFO had to be unblocked; false
    // shows the copy refused the FIFO without waiting for a writer.
    FifoWatch watch(fifo);
    EXPECT_FALSE(platform::copyFile(fifo, folder.file("NEWCHAT_x.txt"), false));
    EXPECT_FALSE(watch.rescued()) << "the copy waited for a writer";
    EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string> { "CHAT_x.txt" }));
}

TEST(Files, OpenToReadTakesRegularFilesAndDevicesWithoutWaiting)
{
    TempFolder folder;
    writeFile(folder.file("a.txt"), "abc");
    fs::create_directory(folder.file("sub"));
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        std::string path;
        bool deviceAllowed;
        int error; // 0: opened
    };
    // deviceAllowed lets /dev/null through but never a FIFO. Each refusal must leave a specific
    // errno: EINVAL for an unwanted device or a FIFO, EISDIR for a folder, ENOENT for a missing
    // path.
    const Case cases[] = {
        { folder.file("a.txt"), false, 0 },
        { "/dev/null", true, 0 },
        { "/dev/null", false, EINVAL },
        { fifo, true, EINVAL },
        { folder.file("sub"), true, EISDIR },
        { folder.file("missing"), true, ENOENT },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + (c.deviceAllowed ? " (device allowed)" : ""));
        FifoWatch watch(fifo);
        // errno is cleared first so a value left by an earlier call cannot satisfy the check.
        errno = 0;
        const int fd = platform::openToRead(c.path, c.deviceAllowed);
        EXPECT_FALSE(watch.rescued());
        if (c.error == 0) {
            ASSERT_GE(fd, 0);
            // The returned descriptor must be in blocking mode, whatever flags were used to open
            // it.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
        }
    }
    // regular and size start with wrong values so the successful call is seen to set both.
    bool regular = true;
    std::int64_t size = -1;
    FifoWatch watch(fifo);
    EXPECT_EQ(platform::openToReadThrough(fifo, regular, size), -1);
    EXPECT_FALSE(watch.rescued());
    const int fd = platform::openToReadThrough(folder.file("a.txt"), regular, size);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(regular);
    EXPECT_EQ(size, 3);
    ::close(fd);
}

TEST(Files, CopyThatRunsOutOfSpaceKeepsTheDestination)
{
    TempFolder folder;
    const std::string source = folder.file("NEWLOG_x.txt");
    const std::string destination = folder.file("x.txt");
    writeFile(source, std::string(1024 * 1024, 'n'));
    writeFile(destination, "the only copy of the log");

    // A file-size limit makes the copy fail half-way, as a full disk would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The 64 KiB limit is far below the 1 MiB source, so a write fails partway through the
        // copy.
        const struct rlimit limit = { 64 * 1024, 64 * 1024 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        ::_exit(platform::copyFile(source, destination, false) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy reported success";
    // The old bytes survive and no temporary file is left, so a failed copy never truncates the
    // destination first.
    EXPECT_EQ(readFile(destination), "the only copy of the log");
    EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string> { "NEWLOG_x.txt", "x.txt" }));
}

TEST(Files, CopyRefusesAReadOnlyDestination)
{
    // The folder must be reachable by another user, because the check below runs without root,
    // where the 0444 mode actually applies.
    TempFolder folder(Reach::OtherUsers);
    writeFile(folder.file("a.txt"), "new");
    writeFile(folder.file("b.txt"), "old");
    ASSERT_EQ(::chmod(folder.file("b.txt").c_str(), 0444), 0);
    EXPECT_TRUE(runUnprivileged(folder, [&] {
        const bool copied = platform::copyFile(folder.file("a.txt"), folder.file("b.txt"), false);
        const std::string kept = readFile(folder.file("b.txt"));
        // Only the boolean comes back from the unprivileged run, so the details are printed there
        // when the check fails.
        if (copied || kept != "old")
            std::cerr << "copied: " << copied << ", destination now: " << kept << "\n";
        return !copied && kept == "old";
    }));
}

TEST(Files, DeleteAndRename)
{
    TempFolder folder;
    writeFile(folder.file("a.txt"), "a");
    writeFile(folder.file("b.txt"), "b");
    fs::create_directory(folder.file("sub"));
    // A rename replaces an existing destination, and renaming a source that is gone fails.
    EXPECT_TRUE(platform::renameFile(folder.file("a.txt"), folder.file("b.txt")));
    EXPECT_EQ(readFile(folder.file("b.txt")), "a");
    EXPECT_FALSE(platform::renameFile(folder.file("a.txt"), folder.file("c.txt")));
    EXPECT_TRUE(platform::deleteFile(folder.file("b.txt")));
    // A second delete fails because the file is already gone, and a folder is never deleted as a
    // file.
    EXPECT_FALSE(platform::deleteFile(folder.file("b.txt")));
    EXPECT_FALSE(platform::deleteFile(folder.file("sub")));
    EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string> { "sub" });
}

TEST(Files, PathParts)
{
    const struct
    {
        const char *path, *folder, *name;
    } cases[] = { { "/a/b/c.txt", "/a/b/", "c.txt" }, { "c.txt", "", "c.txt" }, { "/a/", "/a/", "" },
        { "/", "/", "" }, { "", "", "" } };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::extractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(platform::extractFileName(c.path), c.name) << c.path;
    }
}

TEST(Files, ProgramPath)
{
    const std::string path = platform::programFilePath();
    EXPECT_EQ(platform::extractFileName(path), "platform_tests");
    EXPECT_EQ(platform::programFolder(), platform::extractFilePath(path));
    // KESTRUM_BIN_DIR is a build-time definition. The comparison uses equivalent because the two
    // spellings of the folder need not match character for character.
    EXPECT_TRUE(fs::equivalent(platform::programFolder(), KESTRUM_BIN_DIR));
}

} // namespace
