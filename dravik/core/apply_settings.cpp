/*
 * Loads the settings stored under SettingsKey in the user hive onto the window's option states and
 * mode buttons. Both entry points pass a SettingsReader to applyOptionValues; ApplySettings also
 * reads the log file, process mode and auto-log values and writes defaults for missing ones, while
 * ReadStoredOptions only applies and writes nothing. Each group runs as its own step, so a
 * registry or ini failure is collected in errors and the later steps still run.
 */
#include "dravik/core/apply_settings.h"

#include "dravik/core/settings_store.h"

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace dravik {

namespace {

class SettingsReader
{
public:
    // write false: the values are applied as read, and nothing is written back.
    SettingsReader(platform::Registry &key, OptionStates &options, bool write)
        : m_key(key)
        , m_options(options)
        , m_write(write)
    { }

    std::string read(const char *value) const { return m_key.readString(value); }
    void write(const char *value, const std::string &text)
    {
        if (m_write)
            m_key.writeString(value, text);
    }
    void writeUnless(const char *value, const std::string &stored, const char *wanted)
    {
        if (stored != wanted)
            write(value, wanted);
    }

    // A parent flag ("SaveChat", "GenerateReport", "CreateBackup"): anything but "0" checks the box and
    // is stored as "1".
    void applyFlag(const char *value, Option option)
    {
        const std::string stored = read(value);
        if (stored == "0") {
            m_options.setChecked(option, false);
            return;
        }
        m_options.setChecked(option, true);
        writeUnless(value, stored, "1");
    }

    // A dependant that is on unless stored "0" (the four default chat kinds, the report sections).
    // keepZeroWhenOff: a "0" stays "0" also while the parent is off.
    void applyOnByDefault(const char *value, Option option, Option parent, bool keepZeroWhenOff)
    {
        const std::string stored = read(value);
        // With keepZeroWhenOff false, a "0" under an unchecked parent falls through: the box is
        // unchecked and the value rewritten as "N/A"; otherwise an unchecked parent also gives
        // "N/A" and a checked one "1".
        if (stored == "0" && (keepZeroWhenOff || m_options.checked(parent))) {
            m_options.setChecked(option, false);
            return;
        }
        const bool on = m_options.checked(parent);
        m_options.setChecked(option, on);
        writeUnless(value, stored, on ? "1" : "N/A");
    }

    // A dependant that is off unless stored "1" (shout, ooc, auction).
    void applyOffByDefault(const char *value, Option option, Option parent)
    {
        const std::string stored = read(value);
        // An off parent forces "N/A" whatever was stored; a later run with the parent on finds
        // "N/A" and stores "0".
        if (!m_options.checked(parent)) {
            m_options.setChecked(option, false);
            writeUnless(value, stored, "N/A");
            return;
        }
        m_options.setChecked(option, stored == "1");
        if (stored != "1")
            writeUnless(value, stored, "0");
    }

private:
    platform::Registry &m_key;
    OptionStates &m_options;
    bool m_write;
};

// Runs one step; a platform failure ends that step only and is kept for the window to show.
template<typename Step> void runStep(AppliedSettings &result, Step step)
{
    // Other exception types are not caught and leave the calling function.
    try {
        step();
    } catch (const platform::RegistryError &error) {
        result.errors.emplace_back(error.what());
    } catch (const platform::IniError &error) {
        result.errors.emplace_back(error.what());
    }
}

// The chat, report, backup and file-type values onto the option states.
void applyOptionValues(SettingsReader &reader, OptionStates &options, AppliedSettings &result)
{
    // The flag comes first because the chat steps below read xChat's checked state.
    runStep(result, [&] { reader.applyFlag("SaveChat", Option::xChat); });
    runStep(result, [&] {
        // The first four table entries get the on-by-default rule and the rest the off-by-default
        // one, so this split depends on the table's order.
        for (std::size_t i = 0; i < 4; ++i)
            reader.applyOnByDefault(ChatKindValues[i].value, ChatKindValues[i].option, Option::xChat, true);
    });
    runStep(result, [&] {
        for (std::size_t i = 4; i < ChatKindValues.size(); ++i)
            reader.applyOffByDefault(ChatKindValues[i].value, ChatKindValues[i].option, Option::xChat);
    });

    runStep(result, [&] { reader.applyFlag("GenerateReport", Option::xReports); });
    runStep(result, [&] {
        for (const StoredOption &section : ReportSectionValues)
            reader.applyOnByDefault(section.value, section.option, Option::xReports, false);
    });

    runStep(result, [&] { reader.applyFlag("CreateBackup", Option::xBackup); });

    runStep(result, [&] {
        const std::string fileType = reader.read("ParseFileType");
        // A non-empty type other than ".log" checks xTxt; an empty one stores ".txt" and checks
        // neither box.
        if (platform::sameText(fileType, ".log"))
            options.setChecked(Option::xLog, true);
        else if (!fileType.empty())
            options.setChecked(Option::xTxt, true);
        else
            reader.write("ParseFileType", ".txt");
    });
}

} // namespace

AppliedSettings ApplySettings(OptionStates &options, const CheckModeButton &checkModeButton,
    const std::string &gameFolder, AutoLogQuestion &question, StatusList &status)
{
    AppliedSettings result;
    platform::Registry key(platform::RootKey::CurrentUser);
    // A key that cannot be opened returns before opened is set, with no errors and the options
    // untouched.
    if (!key.openKey(SettingsKey, true))
        return result;
    result.opened = true;
    SettingsReader reader(key, options, true);

    runStep(result, [&] {
        result.LogFile = reader.read("LogFile");
        if (result.LogFile.empty())
            key.writeString("LogFile", "");
    });

    runStep(result, [&] {
        const std::string readOnly = reader.read("ReadOnly");
        const std::string compatible = reader.read("CompatibleFile");
        if (compatible.empty())
            key.writeString("CompatibleFile", "N/A");
        // A missing ReadOnly is stored as "1" but checks no button this run; "0" picks Smallest
        // only when CompatibleFile is exactly "0", else Compatible.
        if (readOnly.empty())
            key.writeString("ReadOnly", "1");
        else if (readOnly != "0")
            checkModeButton(ProcessMode::ReadOnly);
        else
            checkModeButton(compatible != "0" ? ProcessMode::Compatible : ProcessMode::Smallest);
    });

    runStep(result, [&] {
        const std::string autoLog = reader.read("AutoLog");
        if (autoLog.empty())
            key.writeString("AutoLog", "0");
        // Parsed from the text as read, so a missing or non-numeric value gives 0.
        result.AutoLog = platform::strToIntDef(autoLog, 0);
    });

    applyOptionValues(reader, options, result);

    // Set first, so the number survives when CheckAutoLog throws and the assignment is skipped.
    result.autoLogCheck.number = result.AutoLog;
    runStep(result,
        [&] { result.autoLogCheck = CheckAutoLog(gameFolder, result.AutoLog, question, status, key); });

    key.closeKey();
    return result;
}

} // namespace dravik

namespace dravik {

std::vector<std::string> ReadStoredOptions(OptionStates &options)
{
    // AppliedSettings only collects the errors here; a key that cannot be opened gives an empty
    // list.
    AppliedSettings result;
    platform::Registry key(platform::RootKey::CurrentUser);
    if (!key.openKey(SettingsKey, false))
        return result.errors;
    SettingsReader reader(key, options, false);
    applyOptionValues(reader, options, result);
    key.closeKey();
    return result.errors;
}

} // namespace dravik
