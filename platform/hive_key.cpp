#include "platform/hive_key.h"

#include "platform/text.h"

#include <utility>

namespace platform {

HiveKey::HiveKey(std::string path)
    : m_path(std::move(path))
    , m_foldedPath(lowerCase(m_path))
{ }

const HiveValue *HiveKey::find(std::string_view name) const
{
    const auto it = m_index.find(lowerCase(name));
    return it == m_index.end() ? nullptr : &m_values[it->second];
}

bool HiveKey::set(const HiveValue &value)
{
    const auto [it, added] = m_index.try_emplace(lowerCase(value.name), m_values.size());
    if (added) {
        m_values.push_back(value);
        return true;
    }
    HiveValue &stored = m_values[it->second];
    if (stored.type == value.type && stored.text == value.text && stored.number == value.number)
        return false;
    stored.type = value.type;
    stored.text = value.text;
    stored.number = value.number;
    return true;
}

bool HiveKey::remove(std::string_view name)
{
    const auto it = m_index.find(lowerCase(name));
    if (it == m_index.end())
        return false;
    const std::size_t removed = it->second;
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(removed));
    m_index.erase(it);
    for (auto &entry : m_index) {
        if (entry.second > removed)
            --entry.second;
    }
    return true;
}

} // namespace platform
