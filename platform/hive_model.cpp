#include "platform/hive_model.h"

#include "platform/text.h"

#include <algorithm>

namespace platform {

namespace {

// True when folded is the folded path of ancestor or lies below it.
bool isAtOrBelow(const std::string &folded, const std::string &ancestor)
{
    if (ancestor.empty())
        return true;
    return folded.size() >= ancestor.size() && folded.compare(0, ancestor.size(), ancestor) == 0
        && (folded.size() == ancestor.size() || folded[ancestor.size()] == '\\');
}

} // namespace

std::string normalizeKeyPath(std::string_view path)
{
    std::string result;
    std::size_t start = 0;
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

HiveKey *Hive::findKey(std::string_view path)
{
    const auto it = m_index.find(lowerCase(normalizeKeyPath(path)));
    return it == m_index.end() ? nullptr : &m_keys[it->second];
}

const HiveKey *Hive::findKey(std::string_view path) const
{
    return const_cast<Hive *>(this)->findKey(path);
}

bool Hive::keyExists(std::string_view path) const
{
    const std::string folded = lowerCase(normalizeKeyPath(path));
    if (folded.empty() || m_index.count(folded))
        return true;
    return std::any_of(m_keys.begin(), m_keys.end(),
        [&](const HiveKey &key) { return isAtOrBelow(key.foldedPath(), folded); });
}

std::string Hive::storedPath(std::string_view path) const
{
    const std::string wanted = normalizeKeyPath(path);
    const std::string folded = lowerCase(wanted);
    for (const HiveKey &key : m_keys) {
        if (isAtOrBelow(key.foldedPath(), folded))
            return key.path().substr(0, folded.size());
    }
    return wanted;
}

HiveKey &Hive::createKey(std::string_view path)
{
    const std::string wanted = normalizeKeyPath(path);
    const std::string folded = lowerCase(wanted);
    if (const auto it = m_index.find(folded); it != m_index.end())
        return m_keys[it->second];

    // Keep the spelling of the longest part of the path that exists already.
    std::size_t keptLength = 0;
    std::string kept;
    for (const HiveKey &key : m_keys) {
        std::size_t length = 0;
        for (std::size_t i = 0; i <= folded.size(); ++i) {
            if (i != folded.size() && folded[i] != '\\')
                continue;
            if (!isAtOrBelow(key.foldedPath(), folded.substr(0, i)))
                break;
            length = i;
        }
        if (length > keptLength) {
            keptLength = length;
            kept = key.path().substr(0, length);
        }
    }
    m_index.emplace(folded, m_keys.size());
    m_keys.emplace_back(kept + wanted.substr(keptLength));
    return m_keys.back();
}

bool Hive::deleteKey(std::string_view path)
{
    const std::string wanted = normalizeKeyPath(path);
    const std::string folded = lowerCase(wanted);
    const std::size_t cut = wanted.rfind('\\');
    std::string parent;
    bool found = false;
    std::erase_if(m_keys, [&](const HiveKey &key) {
        if (!isAtOrBelow(key.foldedPath(), folded))
            return false;
        if (!found && cut != std::string::npos)
            parent = key.path().substr(0, cut);
        found = true;
        return true;
    });
    reindex();
    if (found && !parent.empty() && !keyExists(parent))
        createKey(parent);
    return found;
}

std::vector<std::string> Hive::subkeyNames(std::string_view path) const
{
    const std::string folded = lowerCase(normalizeKeyPath(path));
    const std::size_t skip = folded.empty() ? 0 : folded.size() + 1;
    std::vector<std::string> names;
    for (const HiveKey &key : m_keys) {
        if (key.foldedPath().size() <= folded.size() || !isAtOrBelow(key.foldedPath(), folded))
            continue;
        const std::string name = key.path().substr(skip, key.path().find('\\', skip) - skip);
        if (std::none_of(names.begin(), names.end(), [&](const std::string &n) { return sameText(n, name); }))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NameLess());
    return names;
}

void Hive::reindex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        m_index.emplace(m_keys[i].foldedPath(), i);
}

} // namespace platform
