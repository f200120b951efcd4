#pragma once

// What the tests of a program outside the suite writing an ini file share: the file it rewrites,
// the save of ours made meanwhile, the writes it makes in place, that program in a process of its
// own, and a clock of the ini waits in the test's hands.

#include "platform/ini_document.h"
#include "platform/ini_file.h"

#include "ini_test_clock.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace outside_writer {

using testing_support::TestClock;

// A client ini of 40 keys and a [VideoMode] section of the given width, then more.
inline std::string clientIni(const std::string &width, const std::string &more = std::string())
{
    std::string text = "[Defaults]\r\n";
    for (int i = 0; i < 40; ++i)
        text += "Key" + std::to_string(i) + "=value" + std::to_string(i) + "\r\n";
    return text + "[VideoMode]\r\nWidth=" + width + "\r\n" + more;
}

// What a save writes, grouped or as single writes.
inline void saveEdits(platform::IniFile &ini)
{
    ini.writeString("Defaults", "Log", "TRUE");
    ini.writeString("Defaults", "Key3", "changed");
    ini.writeString("Chat", "Channels", "general");
}

// The text that the save's writes give on text.
inline std::string saved(const std::string &text)
{
    platform::IniDocument doc = platform::IniDocument::parse(text);
    doc.setValue("Defaults", "Log", "TRUE");
    doc.setValue("Defaults", "Key3", "changed");
    doc.setValue("Chat", "Channels", "general");
    return doc.bytes();
}

inline void writeAt(int fd, std::string_view bytes, std::size_t offset)
{
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), ssize_t(bytes.size()));
}

// Sets the hook of the ini replaces while the object lives.
class ScopedReplaceHook
{
public:
    explicit ScopedReplaceHook(std::function<void(const std::string &, platform::IniReplaceStage)> hook)
    {
        platform::setIniReplaceHook(std::move(hook));
    }
    ~ScopedReplaceHook() { platform::setIniReplaceHook(nullptr); }
    ScopedReplaceHook(const ScopedReplaceHook &) = delete;
    ScopedReplaceHook &operator=(const ScopedReplaceHook &) = delete;
};

// Another program in a process of its own, so that the system sees what it holds open as another
// program's: it takes its steps one at a time, each when told to.
class OtherProgram
{
public:
    explicit OtherProgram(std::vector<std::function<bool()>> steps)
        : m_count(steps.size())
    {
        int orders[2];
        int answers[2];
        if (::pipe(orders) != 0 || ::pipe(answers) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(orders[1]);
            ::close(answers[0]);
            char order = 0;
            for (std::function<bool()> &step : steps) {
                if (::read(orders[0], &order, 1) != 1)
                    break;
                const char answer = step() ? 'y' : 'n';
                if (::write(answers[1], &answer, 1) != 1)
                    break;
            }
            ::_exit(0);
        }
        ::close(orders[0]);
        ::close(answers[1]);
        m_orders = orders[1];
        m_answers = answers[0];
    }
    ~OtherProgram()
    {
        if (m_orders >= 0)
            ::close(m_orders);
        if (m_answers >= 0)
            ::close(m_answers);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // Takes the next step; false when there was none or it failed.
    bool step()
    {
        char answer = 0;
        const bool done = m_next < m_count && ::write(m_orders, "s", 1) == 1
            && ::read(m_answers, &answer, 1) == 1 && answer == 'y';
        ++m_next;
        return done;
    }
    // Takes the steps left; false when one failed.
    bool finish()
    {
        bool done = true;
        while (m_next < m_count)
            done = step() && done;
        return done;
    }

private:
    std::size_t m_count;
    std::size_t m_next = 0;
    pid_t m_pid = -1;
    int m_orders = -1;
    int m_answers = -1;
};

// Whether a loaded file reads as text does: the same sections, and in each the same keys with the
// same values.
inline bool readsAs(const platform::IniFile &ini, const std::string &text)
{
    const platform::IniDocument doc = platform::IniDocument::parse(text);
    if (ini.readSections() != doc.sectionNames())
        return false;
    for (const std::string &section : doc.sectionNames()) {
        if (ini.readSectionValues(section) != doc.keyValueLines(section))
            return false;
    }
    return true;
}

} // namespace outside_writer
