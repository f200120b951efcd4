/*
 * Owns the single platform::Application of the test run. A global gtest environment creates it
 * before the first test and destroys it after the last, and testApplication hands out a reference.
 */
#include "test_application.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int argumentCount = 1;
char programName[] = "platform_ui_tests";
char *arguments[] = { programName, nullptr };

std::unique_ptr<platform::Application> application;

class ApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { application = std::make_unique<platform::Application>(argumentCount, arguments); }
    void TearDown() override { application.reset(); }
};

// Registering during static initialisation hands the environment to gtest before main runs the
// tests.
const ::testing::Environment *const environment
    = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

platform::Application &testApplication()
{
    return *application;
}
