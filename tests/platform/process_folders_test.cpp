// Every test program runs in folders of its own (testing_support::ProcessFolders, made by its main):
// a copy of a program open on the same desktop, or a test run side by side, shares no lock, store or
// temporary folder with it.

#include "platform/instance_lock.h"
#include "platform/registry.h"

#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ProcessFolders, LocksStoreHomeAndTemporaryFoldersAreTheProcesssOwn)
{
    const fs::path own = fs::path(std::getenv("XDG_RUNTIME_DIR")).parent_path();
    EXPECT_EQ(own.filename().string().rfind("kestrum-tests-", 0), 0u) << own;
    struct stat info;
    ASSERT_EQ(::lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());

    const auto inside = [&](const fs::path &path) {
        const std::string text = fs::weakly_canonical(path).string();
        return text.rfind(fs::canonical(own).string() + "/", 0) == 0;
    };
    EXPECT_TRUE(inside(platform::instanceLockFolder())) << platform::instanceLockFolder();
    EXPECT_TRUE(inside(platform::registryDir())) << platform::registryDir();
    EXPECT_TRUE(inside(fs::temp_directory_path())) << fs::temp_directory_path();
    EXPECT_TRUE(inside(std::getenv("HOME")));
    EXPECT_TRUE(inside(testing_support::TempFolder().path()));
    {
        // The fallback of the locks, when a test sets the runtime folder aside.
        const testing_support::ScopedEnv none("XDG_RUNTIME_DIR", "");
        EXPECT_TRUE(inside(platform::instanceLockFolder())) << platform::instanceLockFolder();
    }
}
