#pragma once

// Shared by the settings, auto-log and log-list tests: a private store, a game folder, and fakes for
// the questions that the window asks.

#include "dravik/core/auto_log_check.h"
#include "dravik/core/settings_store.h"
#include "test_support.h"

#include "platform/registry.h"

#include <map>
#include <string>

namespace settings_testing {

class FakeAutoLogQuestion : public dravik::AutoLogQuestion
{
public:
    dravik::AutoLogReply askAutoLog() override
    {
        ++asked;
        return reply;
    }

    dravik::AutoLogReply reply;
    int asked = 0;
};

// Every value of the settings key ("dword:<n>" for a number), or an empty map when the key is missing.
inline std::map<std::string, std::string> storedSettings()
{
    std::map<std::string, std::string> values;
    platform::Registry key(platform::RootKey::CurrentUser);
    if (!key.openKey(dravik::SettingsKey, false))
        return values;
    for (const std::string &name : key.valueNames())
        values[name] = key.valueType(name) == platform::ValueType::DWord
            ? "dword:" + std::to_string(key.readInteger(name))
            : key.readString(name);
    return values;
}

inline void storeSettings(const std::map<std::string, std::string> &values)
{
    platform::Registry key(platform::RootKey::CurrentUser);
    if (!key.openKey(dravik::SettingsKey, true))
        throw std::runtime_error("settings key cannot be opened");
    for (const auto &[name, value] : values)
        key.writeString(name, value);
}

} // namespace settings_testing
