#pragma once

// One key of a hive in memory: its path and its values in stored order. Value names ignore A-Z
// letter case; the first spelling of a name is kept when its data is replaced.

#include "platform/registry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct HiveValue
{
    std::string name; // "" is the key's default value
    ValueType type = ValueType::String;
    std::string text; // String data, any bytes
    std::uint32_t number = 0; // DWord data
};

class HiveKey
{
public:
    // path: components joined by "\", "" for the hive's root.
    explicit HiveKey(std::string path);

    const std::string &path() const { return m_path; }
    const std::string &foldedPath() const { return m_foldedPath; }
    const std::vector<HiveValue> &values() const { return m_values; }

    const HiveValue *find(std::string_view name) const;
    // Adds or replaces a value; true when anything changed.
    bool set(const HiveValue &value);
    // True when the value was there.
    bool remove(std::string_view name);

private:
    // Keys of a few values are searched value by value; larger ones through an index.
    static constexpr std::size_t smallKey = 8;
    static constexpr std::size_t notFound = static_cast<std::size_t>(-1);
    std::size_t position(std::string_view name) const;
    void reindex();

    std::string m_path;
    std::string m_foldedPath;
    std::vector<HiveValue> m_values;
    std::unordered_map<std::string, std::size_t> m_index; // folded name -> position, for large keys
};

} // namespace platform
