#pragma once

// For a GoogleTest program whose tests write ini files just before the code under test reads or
// writes them, and none looks at how long the ini waits last: a process that knows no version of a
// file takes it only once it was left alone for the settle limit, so every such wait would last
// seconds. Here they pass on a test clock, at once. Included by one source of the program.

#include "ini_test_clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class IniWaitsPassAtOnce : public testing::Environment
{
public:
    void SetUp() override { m_clock = std::make_unique<TestClock>(); }
    void TearDown() override { m_clock.reset(); }

private:
    std::unique_ptr<TestClock> m_clock;
};

inline testing::Environment *const iniWaitsPassAtOnce
    = testing::AddGlobalTestEnvironment(new IniWaitsPassAtOnce);

} // namespace testing_support
