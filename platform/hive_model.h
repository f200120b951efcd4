#pragma once

// A whole hive in memory. Only keys that were created or hold values are stored; every parent of
// a stored key exists as well, as it would in a registry. Key paths ignore A-Z letter case; a new
// key takes the spelling of the parents that already exist.

#include "platform/hive_key.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "\a\\b\" is "a\b": empty components are dropped, so a leading or doubled "\" does no harm.
std::string normalizeKeyPath(std::string_view path);

class Hive
{
public:
    // Stored keys in the order they were added.
    const std::vector<HiveKey> &keys() const { return m_keys; }

    // Paths are normalised. The root ("") always exists.
    HiveKey *findKey(std::string_view path);
    const HiveKey *findKey(std::string_view path) const;
    bool keyExists(std::string_view path) const;
    // The spelling of an existing key's path as the hive keeps it; path itself when it is missing.
    std::string storedPath(std::string_view path) const;
    // The stored key, added when it is not stored yet.
    HiveKey &createKey(std::string_view path);
    // Deletes the key and everything below it; its parent stays. False when it did not exist.
    bool deleteKey(std::string_view path);
    // Names of the direct subkeys in the suite's order of names.
    std::vector<std::string> subkeyNames(std::string_view path) const;

private:
    void reindex();

    std::vector<HiveKey> m_keys;
    std::unordered_map<std::string, std::size_t> m_index; // folded path -> position in m_keys
};

} // namespace platform
