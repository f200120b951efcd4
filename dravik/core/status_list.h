#pragma once

// The status list of the main window (cStatus) with its warning and error counts. Plain lines,
// "WARNING: " lines and "ERROR: " lines; each warning or error event counts once, also when it
// lists two lines. The window shows the lines through an observer.

#include <string>
#include <vector>

namespace dravik {

// The line that the Stop button lists; it counts as an error.
inline constexpr const char *StopLine = "* * * STOPPED BY USER * * *";

class StatusObserver
{
public:
    virtual ~StatusObserver() = default;
    virtual void statusCleared() = 0;
    virtual void statusLineAdded(const std::string &line) = 0;
};

class StatusList
{
public:
    void setObserver(StatusObserver *observer) { m_observer = observer; }

    const std::vector<std::string> &lines() const { return m_lines; }
    int WarningCount() const { return m_warnings; }
    int ErrorCount() const { return m_errors; }

    // Empties the list; the counts stay.
    void clear();
    void resetCounts();

    void add(const std::string &line);
    // add, then one more warning or error.
    void warning(const std::string &line);
    void error(const std::string &line);
    void countWarning() { ++m_warnings; }
    void countError() { ++m_errors; }

private:
    std::vector<std::string> m_lines;
    int m_warnings = 0;
    int m_errors = 0;
    StatusObserver *m_observer = nullptr;
};

} // namespace dravik
