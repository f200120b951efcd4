#pragma once

// The window tests run as several QtTest classes from one program, under the suite's application
// object, so that a failure escaping a handler is shown as the program would show it.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace skorn_ui_tests {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

std::vector<TestFactory> &testFactories();

template<typename Test> struct RegisterTest
{
    RegisterTest()
    {
        testFactories().push_back([] { return std::make_unique<Test>(); });
    }
};

} // namespace skorn_ui_tests
