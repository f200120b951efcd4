#pragma once

// The clock of the ini waits in a test's hands (see platform::setIniClock).

#include "platform/ini_file.h"

#include <chrono>
#include <functional>
#include <map>
#include <utility>

namespace testing_support {

// The clock of the ini waits while the object lives: its time passes only in the waits' sleeps,
// at once, and what the test set for a time happens when the time gets there, before the wait reads
// the file again. So a wait of seconds takes no time, and what happens during it happens when the
// test says, whatever the machine's load.
class TestClock
{
public:
    TestClock()
    {
        platform::setIniClock(platform::IniClock {
            [this] { return m_now; },
            [this](std::chrono::nanoseconds duration) {
                m_now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
                runDue();
            },
        });
    }
    // One at a time: the one made last leaves the system's clock behind.
    ~TestClock() { platform::setIniClock({}); }
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    // Time that passed in the waits since the clock was made.
    std::chrono::nanoseconds elapsed() const { return m_now - std::chrono::steady_clock::time_point(); }
    // Runs action once the time is after from now.
    void at(std::chrono::milliseconds after, std::function<void()> action)
    {
        m_due.emplace(m_now + after, std::move(action));
    }
    // Runs everything still set, in its order, without the time passing.
    void runAll()
    {
        while (!m_due.empty()) {
            auto action = std::move(m_due.begin()->second);
            m_due.erase(m_due.begin());
            action();
        }
    }

private:
    void runDue()
    {
        while (!m_due.empty() && m_due.begin()->first <= m_now) {
            auto action = std::move(m_due.begin()->second);
            m_due.erase(m_due.begin());
            action();
        }
    }
    std::chrono::steady_clock::time_point m_now {};
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_due;
};

} // namespace testing_support
