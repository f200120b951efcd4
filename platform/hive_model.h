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
    // Stored keys with parents before children and brothers in the suite's order of names.
    std::vector<const HiveKey *> orderedKeys() const;
    // Names of the direct subkeys in the suite's order of names.
    std::vector<std::string> subkeyNames(std::string_view path) const;

private:
    // The tree of key names: a node for every stored key and every parent of one, so that each
    // lookup walks the path's components once, whatever the hive's size.
    struct Node
    {
        std::string name; // spelling kept by the hive
        std::size_t key = noKey; // position in m_keys when the key is stored
        std::vector<std::size_t> children;
    };
    static constexpr std::size_t noKey = static_cast<std::size_t>(-1);

    // Node of a normalised path, noKey when the key does not exist.
    std::size_t findNode(std::string_view path) const;
    std::size_t findChild(std::size_t parent, std::string_view name) const;
    // The node of a normalised path, with every missing node added in the spelling of path; the
    // path as the hive spells it is appended to spelled when that is given.
    std::size_t addNodes(std::string_view path, std::string *spelled);
    // A normalised path of an existing node as the hive spells it.
    std::string spelledPath(std::string_view path) const;
    void rebuildTree();

    std::vector<HiveKey> m_keys;
    std::vector<Node> m_nodes { Node() }; // [0] is the root
    std::unordered_map<std::string, std::size_t> m_childIndex; // "<parent>\<folded name>" -> node
};

} // namespace platform
