// Every atomic replace (settings store, ini file, whole-file write, copy) keeps the owner and mode
// of the file it replaces: an administrator who writes a user's file leaves it the user's.

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/text_file.h"

#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
    TempFolder home;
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
