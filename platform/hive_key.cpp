/*
 * Keeps one key's values in a vector in stored order and finds a name ignoring case. While the key
 * holds at most smallKey values, it scans them one by one; once it holds more, it looks the name
 * up in m_index. set and remove keep m_index in step with the vector.
 */
#include "platform/hive_key.h"

#include "platform/text.h"

#include <utility>

namespace platform {

HiveKey::HiveKey(std::string path)
    : m_path(std::move(path))
    , m_foldedPath(lowerCase(m_path))
{ }

std::size_t HiveKey::position(std::string_view name) const
{
    if (m_index.empty()) {
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            if (sameText(m_values[i].name, name))
                return i;
        }
        return notFound;
    }
    const auto it = m_index.find(lowerCase(name));
    return it == m_index.end() ? notFound : it->second;
}

void HiveKey::reindex()
{
    m_index.clear();
    // An empty index tells position the key is small; removing values down to eight drops the
    // index again.
    if (m_values.size() <= smallKey)
        return;
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_index.emplace(lowerCase(m_values[i].name), i);
}

const HiveValue *HiveKey::find(std::string_view name) const
{
    const std::size_t at = position(name);
    return at == notFound ? nullptr : &m_values[at];
}

bool HiveKey::set(const HiveValue &value)
{
    const std::size_t at = position(value.name);
    if (at == notFound) {
        m_values.push_back(value);
        // The ninth value builds the whole index; later additions add only their own entry.
        if (!m_index.empty())
            m_index.emplace(lowerCase(value.name), m_values.size() - 1);
        else if (m_values.size() > smallKey)
            reindex();
        return true;
    }
    HiveValue &stored = m_values[at];
    // Equal type and data counts as no change.
    if (stored.type == value.type && stored.text == value.text && stored.number == value.number)
        return false;
    stored.type = value.type;
    stored.text = value.text;
    stored.number = value.number;
    return true;
}

bool HiveKey::remove(std::string_view name)
{
    const std::size_t at = position(name);
    if (at == notFound)
        return false;
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(at));
    // Erasing shifts every later position down by one, so the index is rebuilt rather than
    // patched.
    if (!m_index.empty())
        reindex();
    return true;
}

} // namespace platform
