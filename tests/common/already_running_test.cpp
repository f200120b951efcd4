#include "common/already_running.h"
#include "process_runner.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::ChildProcess;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

namespace {

// Lock files go to a private runtime folder, so the tests meet neither each other nor a real copy
// of a program.
class AlreadyRunningTest : public testing::Test
{
protected:
    TempFolder m_runtime;
    ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path()};
};

std::string probeOnce(const std::string &name)
{
    ChildProcess probe(INSTANCE_PROBE, {name});
    const std::string answer = probe.readLine();
    if (answer == "running") {
        EXPECT_EQ(probe.wait(), 0);
    }
    return answer;
}

} // namespace

TEST_F(AlreadyRunningTest, SecondProcessOfTheSameNameIsRefused)
{
    ChildProcess holder(INSTANCE_PROBE, {kst::DravikMutexName});
    ASSERT_EQ(holder.readLine(), "held");

    EXPECT_EQ(probeOnce(kst::DravikMutexName), "running");
    EXPECT_TRUE(kst::AlreadyRunning(kst::DravikMutexName));
    // Another program of the suite is not affected.
    EXPECT_EQ(probeOnce(kst::SkornMutexName), "held");
}

TEST_F(AlreadyRunningTest, LockIsReleasedWhenTheHolderIsKilled)
{
    ChildProcess holder(INSTANCE_PROBE, {kst::VantorMutexName});
    ASSERT_EQ(holder.readLine(), "held");
    EXPECT_EQ(probeOnce(kst::VantorMutexName), "running");

    holder.killHard();
    EXPECT_EQ(probeOnce(kst::VantorMutexName), "held");
}

TEST_F(AlreadyRunningTest, HolderKeepsTheLockForItsLifetime)
{
    EXPECT_FALSE(kst::AlreadyRunning("QV_Test_Own"));
    EXPECT_EQ(probeOnce("QV_Test_Own"), "running");
}

TEST_F(AlreadyRunningTest, LockThatCannotBeTakenCountsAsRunning)
{
    // A folder stands where the lock file should be, so no lock can be taken.
    std::filesystem::create_directory(m_runtime.file("QV_Test_Unreachable.lock"));
    EXPECT_TRUE(kst::AlreadyRunning("QV_Test_Unreachable"));
}
