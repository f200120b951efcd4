/*
 * Holds a hive's keys in m_keys and a tree of name nodes over them in m_nodes, with node 0 the
 * root. A node either carries a key or only stands for a component on the way to a deeper key.
 * m_childIndex maps a parent node and a folded component name to the child, so a path is looked up
 * one component at a time ignoring case. Deleting keys rebuilds the whole tree from m_keys,
 * because node and key indices shift.
 */
#include "platform/hive_model.h"

#include "platform/text.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// True when folded is the folded path of ancestor or lies below it.
bool isAtOrBelow(const std::string &folded, const std::string &ancestor)
{
    // The root's folded path is empty and holds every key.
    if (ancestor.empty())
        return true;
    // The next character must be a separator, so a\bc is not below a\b while a\b\c is.
    return folded.size() >= ancestor.size() && folded.compare(0, ancestor.size(), ancestor) == 0
        && (folded.size() == ancestor.size() || folded[ancestor.size()] == '\\');
}

std::string childIndexKey(std::size_t parent, std::string_view name)
{
    // The parent index followed by "\" keeps entries of different parents apart: parent 3 and Foo
    // give 3\foo.
    std::string key = std::to_string(parent);
    key += '\\';
    key.reserve(key.size() + name.size());
    for (const char c : name)
        key += lowerChar(c);
    return key;
}

// Calls visit(name) for each component of a normalised path; stops when visit returns false.
template<typename Visit> void forEachComponent(std::string_view path, Visit visit)
{
    // A normalised path has no empty components; "" visits nothing and so stands for the root.
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (!visit(path.substr(start, end - start)))
            return;
        start = end + 1;
    }
}

} // namespace

std::string normalizeKeyPath(std::string_view path)
{
    std::string result;
    std::size_t start = 0;
    // Using <= lets the last component, which has no "\" after it, be taken; empty pieces are
    // skipped, so a leading, trailing or doubled "\" disappears.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            if (!result.empty())
                result += '\\';
            result.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

std::size_t Hive::findChild(std::size_t parent, std::string_view name) const
{
    const auto it = m_childIndex.find(childIndexKey(parent, name));
    return it == m_childIndex.end() ? noKey : it->second;
}

std::size_t Hive::findNode(std::string_view path) const
{
    // An empty path leaves node at 0, the root; a missing component ends the walk with noKey.
    std::size_t node = 0;
    forEachComponent(path, [&](std::string_view name) {
        node = findChild(node, name);
        return node != noKey;
    });
    return node;
}

std::size_t Hive::addNodes(std::string_view path, std::string *spelled)
{
    std::size_t node = 0;
    forEachComponent(path, [&](std::string_view name) {
        // try_emplace stores m_nodes.size(), the index the new node gets when it is pushed just
        // below; an existing child is left as it is.
        const auto [it, added] = m_childIndex.try_emplace(childIndexKey(node, name), m_nodes.size());
        if (added) {
            m_nodes[node].children.push_back(m_nodes.size());
            m_nodes.push_back(Node { std::string(name), noKey, {} });
        }
        node = it->second;
        // Existing components add their stored spelling and new ones the spelling given here.
        if (spelled) {
            if (!spelled->empty())
                *spelled += '\\';
            *spelled += m_nodes[node].name;
        }
        return true;
    });
    return node;
}

std::string Hive::spelledPath(std::string_view path) const
{
    std::string spelled;
    std::size_t node = 0;
    // findChild's result is not checked: callers pass only paths that findNode has found.
    forEachComponent(path, [&](std::string_view name) {
        node = findChild(node, name);
        if (!spelled.empty())
            spelled += '\\';
        spelled += m_nodes[node].name;
        return true;
    });
    return spelled;
}

HiveKey *Hive::findKey(std::string_view path)
{
    const std::size_t node = findNode(normalizeKeyPath(path));
    // A node without a key exists only because a deeper key does; findKey reports it as absent,
    // while keyExists reports it as present.
    if (node == noKey || m_nodes[node].key == noKey)
        return nullptr;
    return &m_keys[m_nodes[node].key];
}

const HiveKey *Hive::findKey(std::string_view path) const
{
    return const_cast<Hive *>(this)->findKey(path);
}

bool Hive::keyExists(std::string_view path) const
{
    return findNode(normalizeKeyPath(path)) != noKey;
}

std::string Hive::storedPath(std::string_view path) const
{
    const std::string wanted = normalizeKeyPath(path);
    const std::size_t node = findNode(wanted);
    return node == noKey ? wanted : spelledPath(wanted);
}

HiveKey &Hive::createKey(std::string_view path)
{
    // A new key takes the spelling of the parents that exist already.
    std::string spelled;
    const std::size_t node = addNodes(normalizeKeyPath(path), &spelled);
    // Creating a key twice returns the existing HiveKey. The returned reference lasts only until
    // m_keys next changes.
    if (m_nodes[node].key == noKey) {
        m_nodes[node].key = m_keys.size();
        m_keys.emplace_back(std::move(spelled));
    }
    return m_keys[m_nodes[node].key];
}

bool Hive::deleteKey(std::string_view path)
{
    const std::string wanted = normalizeKeyPath(path);
    const std::size_t node = findNode(wanted);
    if (node == noKey)
        return false;
    // The stored spelling is taken before the rebuild so the parent can be recreated with it.
    const std::string spelled = spelledPath(wanted);
    const std::string folded = lowerCase(wanted);
    // Removes every key at or below the path, even when the path names a node with no key of its
    // own; the root path removes every key.
    std::erase_if(m_keys, [&](const HiveKey &key) { return isAtOrBelow(key.foldedPath(), folded); });
    // Erasing shifts key indices, so the tree is rebuilt from the remaining keys. With A\B\C the
    // only key, deleting it leaves nothing, so A\B is created again as a key.
    rebuildTree();
    // The parent stays, also when the deleted key was all that made it exist.
    if (const std::size_t cut = spelled.rfind('\\');
        cut != std::string::npos && !keyExists(spelled.substr(0, cut)))
        createKey(spelled.substr(0, cut));
    return true;
}

std::vector<std::string> Hive::subkeyNames(std::string_view path) const
{
    std::vector<std::string> names;
    const std::size_t node = findNode(normalizeKeyPath(path));
    if (node == noKey)
        return names;
    // Children that are plain nodes without a key are listed too.
    for (const std::size_t child : m_nodes[node].children)
        names.push_back(m_nodes[child].name);
    std::sort(names.begin(), names.end(), NameLess());
    return names;
}

std::vector<const HiveKey *> Hive::orderedKeys() const
{
    std::vector<const HiveKey *> ordered;
    ordered.reserve(m_keys.size());
    // Depth first without recursion: a hand-made hive may nest keys very deeply.
    std::vector<std::size_t> pending { 0 };
    std::vector<std::size_t> children;
    while (!pending.empty()) {
        const Node &node = m_nodes[pending.back()];
        pending.pop_back();
        if (node.key != noKey)
            ordered.push_back(&m_keys[node.key]);
        children = node.children;
        // Children are sorted in descending order and pushed, so the smallest name is popped next:
        // pushing b, a brings a out first. Keys thus come out ascending, each parent before its
        // subtree.
        std::sort(children.begin(), children.end(), [this](std::size_t a, std::size_t b) {
            return compareNames(m_nodes[a].name, m_nodes[b].name) > 0;
        });
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return ordered;
}

void Hive::rebuildTree()
{
    // A component shared by several keys takes the spelling of the first key in m_keys that
    // reaches it.
    m_nodes.assign(1, Node());
    m_childIndex.clear();
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        m_nodes[addNodes(m_keys[i].path(), nullptr)].key = i;
}

} // namespace platform
