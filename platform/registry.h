#pragma once

// The settings store: two hives, each one text file in the store folder, in the readable
// registry-export form. Key paths and value names ignore letter case; the first spelling is kept.
// Every write re-reads the hive under an exclusive lock and replaces the file atomically, so
// programs writing side by side lose nothing. A hive that cannot be parsed is never overwritten.
// A write that finds the store locked by another program for longer than lockWaitLimit() (a stopped
// or hung program) throws RegistryError saying that the hive file, by name, is busy.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

enum class RootKey { LocalMachine, CurrentUser };

class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The store folder: $KESTRUM_REGISTRY_DIR, else $XDG_CONFIG_HOME/kestrum, else ~/.config/kestrum.
std::string registryDir();
// Full path of a hive's file ("HKEY_LOCAL_MACHINE.reg", "HKEY_CURRENT_USER.reg").
std::string hiveFilePath(RootKey root);
const char *hiveName(RootKey root);

enum class ValueType { String, DWord };

// One open key at a time, as the programs use it: open, read or write value by value, close.
// An empty value name is the key's default value.
class Registry
{
public:
    explicit Registry(RootKey root = RootKey::CurrentUser);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    RootKey rootKey() const { return m_root; }
    void setRootKey(RootKey root);

    // Opens key (a path such as "Software\Quorvane\Kestrum", always taken from the hive's root).
    // False when the key is missing and canCreate is false, or when it cannot be created (store
    // folder or hive file not writable). Throws RegistryError when the hive file cannot be parsed.
    bool openKey(const std::string &key, bool canCreate);
    void closeKey();
    bool hasOpenKey() const { return m_open; }
    const std::string &currentPath() const { return m_path; }

    bool valueExists(const std::string &name) const;
    std::optional<ValueType> valueType(const std::string &name) const;
    // Missing value (or no key open): empty text. A number: "Invalid data type for '<name>'".
    std::string readString(const std::string &name) const;
    // Missing: "Failed to get data for '<name>'". A text: "Invalid data type for '<name>'".
    std::int32_t readInteger(const std::string &name) const;
    // Failure (no key open, store not writable): "Failed to set data for '<name>'".
    void writeString(const std::string &name, const std::string &value);
    void writeInteger(const std::string &name, std::int32_t value);
    bool deleteValue(const std::string &name);
    // Value names of the open key in stored order ("" for a default value that is set).
    std::vector<std::string> valueNames() const;

    // Whole-key operations relative to the hive's root; no key needs to be open.
    bool keyExists(const std::string &key) const;
    // Deletes the key and everything below it. False when missing or the store cannot be written.
    bool deleteKey(const std::string &key);

private:
    RootKey m_root;
    bool m_open = false;
    std::string m_path;
};

} // namespace platform
