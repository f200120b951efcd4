// Every atomic replace (settings store, ini file, whole-file write, copy) keeps the owner and mode
// of the file it replaces: an administrator who writes a user's file leaves it the user's.

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/temp_file.h"
#include "platform/text_file.h"

#include "test_support.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Root gives the files to "nobody"; anyone else can only keep its own.
uid_t otherOwner()
{
    return ::geteuid() == 0 ? 65534 : ::geteuid();
}

gid_t otherGroup()
{
    return ::geteuid() == 0 ? 65534 : ::getegid();
}

struct stat statOf(const std::string &path)
{
    struct stat info = {};
    ::stat(path.c_str(), &info);
    return info;
}

void expectOwnerAndMode(const std::string &path, mode_t mode, const std::string &what)
{
    const struct stat info = statOf(path);
    EXPECT_EQ(info.st_uid, otherOwner()) << what << ": " << path;
    EXPECT_EQ(info.st_gid, otherGroup()) << what << ": " << path;
    EXPECT_EQ(info.st_mode & 07777, mode) << what << ": " << path;
}

std::set<std::string> entriesOf(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The one entry of after that before lacks.
std::string newEntry(const std::set<std::string> &before, const std::set<std::string> &after)
{
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    return added.size() == 1 ? added.front()
                             : std::string("(" + std::to_string(added.size()) + " new entries)");
}

// A writer in another process that has written its temporary file for target and, with kill,
// is killed there, else waits until finish() lets it commit.
class OtherWriter
{
public:
    OtherWriter(const std::string &target, const std::string &bytes, bool kill)
    {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            platform::TempFile temp(target);
            const bool written = temp.create() && temp.writeAll(bytes.data(), bytes.size());
            if (kill)
                ::raise(SIGKILL);
            char c = written ? 'y' : 'n';
            [[maybe_unused]] const ssize_t sent = ::write(ready[1], &c, 1);
            const bool goOn = ::read(go[0], &c, 1) == 1;
            ::_exit(goOn && temp.commit(true) ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(go[0]);
        m_go = go[1];
        char c = 0;
        m_ready = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
        if (kill)
            finish();
    }
    ~OtherWriter() { finish(); }
    bool ready() const { return m_ready; }
    // True when the writer committed its file.
    bool finish()
    {
        if (m_pid <= 0)
            return false;
        if (m_ready) {
            [[maybe_unused]] const ssize_t sent = ::write(m_go, "y", 1);
        }
        ::close(m_go);
        int status = -1;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_ready = false;
};

} // namespace

TEST(AtomicReplace, KeepsTheReplacedFilesOwnerAndMode)
{
    TempFolder folder;
    writeFile(folder.file("source.txt"), "copied");
    ::chmod(folder.file("source.txt").c_str(), 0644);
    const struct
    {
        const char *name;
        std::string file;
        std::function<void()> write;
    } cases[] = {
        { "ini file", folder.file("eqclient.ini"),
            [&] { platform::IniFile(folder.file("eqclient.ini")).writeString("S", "K", "v"); } },
        { "whole file", folder.file("whole.txt"),
            [&] { platform::writeFileAtomically(folder.file("whole.txt"), "new"); } },
        { "copy", folder.file("copy.txt"),
            [&] {
                EXPECT_TRUE(platform::copyFile(folder.file("source.txt"), folder.file("copy.txt"), false));
            } },
    };
    for (const auto &c : cases) {
        writeFile(c.file, "old\r\n");
        ASSERT_EQ(::chown(c.file.c_str(), otherOwner(), otherGroup()), 0);
        ASSERT_EQ(::chmod(c.file.c_str(), 0660), 0);
        c.write();
        EXPECT_NE(readFile(c.file), "old\r\n") << c.name;
        expectOwnerAndMode(c.file, 0660, c.name);
    }
}

// The store belongs to its user: after an administrator's write the user can still use every file
// of it, the hive, its lock file and a folder made for it.
TEST(AtomicReplace, TheStoreStaysItsOwners)
{
    // Its owner goes on using it below: a folder that owner can reach.
    TempFolder home(Reach::OtherUsers);
    ASSERT_EQ(::chown(home.path().c_str(), otherOwner(), otherGroup()), 0);
    const std::string storePath = home.file("config/kestrum");
    const ScopedEnv env("KESTRUM_REGISTRY_DIR", storePath);
    const std::string hive = storePath + "/HKEY_CURRENT_USER.reg";
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.openKey("Software\\Quorvane\\Kestrum", true));
        registry.writeString("a", "1");
    }
    expectOwnerAndMode(home.file("config"), 0700, "new folder");
    expectOwnerAndMode(storePath, 0700, "new folder");
    expectOwnerAndMode(hive, 0600, "new hive");
    expectOwnerAndMode(storePath + "/.HKEY_CURRENT_USER.lock", 0600, "lock file");

    ASSERT_EQ(::chmod(hive.c_str(), 0640), 0);
    platform::Registry registry;
    ASSERT_TRUE(registry.openKey("Software\\Quorvane\\Kestrum", true));
    registry.writeString("b", "2");
    expectOwnerAndMode(hive, 0640, "replaced hive");

    // The owner goes on writing.
    const auto ownerWrites = [&] {
        platform::Registry user;
        if (!user.openKey("Software\\Quorvane\\Kestrum", true))
            return false;
        user.writeString("c", "3");
        return user.readString("b") == "2" && user.readString("c") == "3";
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(ownerWrites());
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        bool ok = false;
        try {
            ok = ::setgid(otherGroup()) == 0 && ::setuid(otherOwner()) == 0 && ownerWrites();
        } catch (...) { }
        ::_exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A writer killed mid-write leaves its full temporary file beside the file it meant to replace; the
// next write there removes it, and nothing else: no other name, no link, no folder, no file of
// another user, no file that a live writer is still writing.
TEST(AtomicReplace, StaleTemporariesOfKilledWritersAreRemovedSafely)
{
    const struct
    {
        const char *name;
        const char *file;
        std::function<void(const std::string &)> write;
        std::string bytes;
    } writers[] = {
        { "store", "HKEY_CURRENT_USER.reg",
            [](const std::string &) {
                platform::Registry registry;
                ASSERT_TRUE(registry.openKey("Software\\Quorvane\\Kestrum", true));
                registry.writeString("a", "1");
            },
            "Kestrum Registry Store 1\n" },
        { "ini file", "eqclient.ini",
            [](const std::string &path) { platform::IniFile(path).writeString("Defaults", "Log", "TRUE"); },
            "[Defaults]\r\n" },
        { "whole file", "Dravik.lst",
            [](const std::string &path) { platform::writeFileAtomically(path, "new"); }, "other" },
    };
    for (const auto &w : writers) {
        TempFolder folder;
        const ScopedEnv store("KESTRUM_REGISTRY_DIR", folder.path());
        const std::string target = folder.file(w.file);
        const std::string prefix = std::string(".") + w.file + ".tmp.";

        const auto beforeKill = entriesOf(folder.path());
        OtherWriter killed(target, std::string(100000, 'x'), true);
        const std::string killedTemp = newEntry(beforeKill, entriesOf(folder.path()));
        ASSERT_EQ(killedTemp.rfind(prefix, 0), 0u) << w.name << ": " << killedTemp;
        writeFile(folder.file(prefix + "1f-0-abc"), "left by an older writer");

        // What must stay.
        writeFile(folder.file("keep.txt"), "kept");
        const std::set<std::string> kept = { prefix + "notours", prefix + "1-2", ".other.ini.tmp.1-2-3",
            prefix + "2-0-1", prefix + "3-0-1", prefix + "4-0-1", "keep.txt" };
        writeFile(folder.file(prefix + "notours"), "x");
        writeFile(folder.file(prefix + "1-2"), "x");
        writeFile(folder.file(".other.ini.tmp.1-2-3"), "x");
        std::filesystem::create_symlink("keep.txt", folder.file(prefix + "2-0-1"));
        std::filesystem::create_directory(folder.file(prefix + "3-0-1"));
        writeFile(folder.file(prefix + "4-0-1"), "x");
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(folder.file(prefix + "4-0-1").c_str(), 65534, 65534), 0);
        } else {
            std::filesystem::remove(folder.file(prefix + "4-0-1"));
            std::filesystem::create_directory(folder.file(prefix + "4-0-1")); // stands in for it
        }
        const auto beforeLive = entriesOf(folder.path());
        OtherWriter live(target, w.bytes, false);
        ASSERT_TRUE(live.ready()) << w.name;
        const std::string liveTemp = newEntry(beforeLive, entriesOf(folder.path()));

        w.write(target);

        const auto after = entriesOf(folder.path());
        EXPECT_EQ(after.count(killedTemp), 0u) << w.name;
        EXPECT_EQ(after.count(prefix + "1f-0-abc"), 0u) << w.name;
        for (const std::string &name : kept)
            EXPECT_EQ(after.count(name), 1u) << w.name << ": " << name;
        EXPECT_EQ(after.count(liveTemp), 1u) << w.name << ": the live writer's " << liveTemp;
        EXPECT_EQ(readFile(folder.file("keep.txt")), "kept") << w.name;
        EXPECT_TRUE(live.finish()) << w.name << ": the live writer commits";
        EXPECT_EQ(readFile(target), w.bytes) << w.name;
    }
}
