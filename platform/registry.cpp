/*
 * Reads and writes settings values for one open key of one hive, keeping no hive data in memory
 * between calls. Registry holds only the root, whether a key is open, and the normalized key path.
 * Each read loads the hive afresh through HiveStore, and each change goes through
 * HiveStore::commit with a function that edits the hive and returns a bool. Changes made by other
 * programs since openKey are therefore seen by the next call. Value calls need openKey first;
 * keyExists and deleteKey work from the hive's root without an open key.
 */
#include "platform/registry.h"

#include "platform/hive_store.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// HOME comes first; when it is unset or empty, the password entry of the real user ID is used. The
// result is empty when neither gives a folder.
std::string homeFolder()
{
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    return home;
}

RegistryError failedToSet(const std::string &name)
{
    return RegistryError("Failed to set data for '" + name + "'");
}

} // namespace

// With KESTRUM_REGISTRY_DIR unset and XDG_CONFIG_HOME=/home/u/.cfg this gives
// /home/u/.cfg/kestrum. With XDG_CONFIG_HOME=cfg it falls back to the home folder's
// .config/kestrum.
std::string registryDir()
{
    if (std::string dir = environment("KESTRUM_REGISTRY_DIR"); !dir.empty())
        return dir;
    // The XDG rules ignore a relative $XDG_CONFIG_HOME.
    if (std::string config = environment("XDG_CONFIG_HOME"); !config.empty() && config.front() == '/')
        return config + "/kestrum";
    return homeFolder() + "/.config/kestrum";
}

const char *hiveName(RootKey root)
{
    // Any root other than LocalMachine maps to the current-user hive, and this name also names the
    // hive's file.
    return root == RootKey::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string hiveFilePath(RootKey root)
{
    return registryDir() + "/" + hiveName(root) + ".reg";
}

Registry::Registry(RootKey root)
    : m_root(root)
{ }

Registry::~Registry() = default;

void Registry::setRootKey(RootKey root)
{
    // The open path belongs to the old hive, so it is closed rather than carried over to the new
    // root.
    closeKey();
    m_root = root;
}

bool Registry::openKey(const std::string &key, bool canCreate)
{
    // A failed open keeps the key that was open.
    const std::string path = normalizeKeyPath(key);
    const HiveStore store(m_root);
    if (canCreate) {
        // Opening for writing fails on a store that cannot be written, also when the key exists.
        const bool opened = store.commit([&](Hive &hive) {
            if (hive.keyExists(path))
                return false;
            hive.createKey(path);
            return true;
        });
        if (!opened)
            return false;
    } else if (!store.load().keyExists(path)) {
        return false;
    }
    // m_open and m_path change only here, after the key was found or created.
    m_open = true;
    m_path = path;
    return true;
}

void Registry::closeKey()
{
    m_open = false;
    m_path.clear();
}

std::optional<ValueType> Registry::valueType(const std::string &name) const
{
    if (!m_open)
        return std::nullopt;
    const Hive hive = HiveStore(m_root).load();
    // The hive is loaded anew on each call, so a key removed by another program since openKey
    // yields nullopt here rather than an error.
    const HiveKey *key = hive.findKey(m_path);
    const HiveValue *value = key ? key->find(name) : nullptr;
    return value ? std::optional<ValueType>(value->type) : std::nullopt;
}

bool Registry::valueExists(const std::string &name) const
{
    return valueType(name).has_value();
}

std::string Registry::readString(const std::string &name) const
{
    if (!m_open)
        return std::string();
    const Hive hive = HiveStore(m_root).load();
    const HiveKey *key = hive.findKey(m_path);
    const HiveValue *value = key ? key->find(name) : nullptr;
    if (!value)
        return std::string();
    // Only a missing value reads as empty text; a present DWord throws instead of being converted.
    if (value->type != ValueType::String)
        throw RegistryError("Invalid data type for '" + name + "'");
    return value->text;
}

std::int32_t Registry::readInteger(const std::string &name) const
{
    if (!m_open)
        throw RegistryError("Failed to get data for '" + name + "'");
    const Hive hive = HiveStore(m_root).load();
    const HiveKey *key = hive.findKey(m_path);
    const HiveValue *value = key ? key->find(name) : nullptr;
    if (!value)
        throw RegistryError("Failed to get data for '" + name + "'");
    if (value->type != ValueType::DWord)
        throw RegistryError("Invalid data type for '" + name + "'");
    // The stored 32-bit number is read as signed, so 4294967295 comes back as -1, matching the
    // cast in writeInteger.
    return static_cast<std::int32_t>(value->number);
}

void Registry::writeString(const std::string &name, const std::string &value)
{
    if (!m_open)
        throw failedToSet(name);
    const HiveValue stored { name, ValueType::String, value, 0 };
    if (!HiveStore(m_root).commit([&](Hive &hive) { return hive.createKey(m_path).set(stored); }))
        throw failedToSet(name);
}

void Registry::writeInteger(const std::string &name, std::int32_t value)
{
    if (!m_open)
        throw failedToSet(name);
    // A negative value is stored through the unsigned cast, so -1 is kept as 4294967295.
    const HiveValue stored { name, ValueType::DWord, std::string(), static_cast<std::uint32_t>(value) };
    if (!HiveStore(m_root).commit([&](Hive &hive) { return hive.createKey(m_path).set(stored); }))
        throw failedToSet(name);
}

bool Registry::deleteValue(const std::string &name)
{
    if (!m_open)
        return false;
    bool found = false;
    const bool written = HiveStore(m_root).commit([&](Hive &hive) {
        HiveKey *key = hive.findKey(m_path);
        found = key && key->remove(name);
        return found;
    });
    // found is set inside the commit function, so a value that is missing gives false even when
    // the store could be written.
    return written && found;
}

std::vector<std::string> Registry::valueNames() const
{
    std::vector<std::string> names;
    if (!m_open)
        return names;
    const Hive hive = HiveStore(m_root).load();
    if (const HiveKey *key = hive.findKey(m_path)) {
        for (const HiveValue &value : key->values())
            names.push_back(value.name);
    }
    return names;
}

bool Registry::keyExists(const std::string &key) const
{
    return HiveStore(m_root).load().keyExists(key);
}

bool Registry::deleteKey(const std::string &key)
{
    const std::string path = normalizeKeyPath(key);
    // An empty normalized path would name the hive's root, so it is refused and the whole hive is
    // never deleted this way.
    if (path.empty())
        return false;
    bool found = false;
    const bool written = HiveStore(m_root).commit([&](Hive &hive) {
        found = hive.deleteKey(path);
        return found;
    });
    return written && found;
}

} // namespace platform
