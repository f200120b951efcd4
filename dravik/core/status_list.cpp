/*
 * Keeps the listed lines and the warning and error counts, and passes each change of the lines to
 * the observer when one is set. The counts are reset separately from the lines.
 */
#include "dravik/core/status_list.h"

namespace dravik {

void StatusList::clear()
{
    m_lines.clear();
    if (m_observer)
        m_observer->statusCleared();
}

void StatusList::resetCounts()
{
    m_warnings = 0;
    m_errors = 0;
}

void StatusList::add(const std::string &line)
{
    m_lines.push_back(line);
    if (m_observer)
        m_observer->statusLineAdded(line);
}

void StatusList::warning(const std::string &line)
{
    add(line);
    ++m_warnings;
}

void StatusList::error(const std::string &line)
{
    add(line);
    ++m_errors;
}

} // namespace dravik
