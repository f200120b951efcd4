/*
 * Stores the window's settings as text values under the user's settings key, and fills the status
 * list with the lines for the chosen processing mode. SaveLogSettings and SaveOptions each open
 * the key for writing, write their values and close it. writeGroup stores a parent flag together
 * with its dependent boxes, and writes "N/A" for those boxes while the parent is off.
 * xReadOnlyClick runs a mode change in a fixed order: the option enabling, then the status lines,
 * then the stored mode.
 */
#include "dravik/core/settings_store.h"

#include "platform/registry.h"

namespace dravik {

namespace {

const char *flag(bool checked)
{
    // Checked boxes are stored as the text "1", unchecked ones as "0".
    return checked ? "1" : "0";
}

// Writes the parent flag, then each dependant from its box, or "N/A" for all of them when the
// parent is off.
template<std::size_t N>
void writeGroup(platform::Registry &key, const char *parentValue, bool parentChecked,
    const std::array<StoredOption, N> &dependants, const OptionStates &options)
{
    key.writeString(parentValue, flag(parentChecked));
    // Dependants are written in array order, so the stored order is that of ChatKindValues or
    // ReportSectionValues.
    for (const StoredOption &dependant : dependants)
        key.writeString(dependant.value, parentChecked ? flag(options.checked(dependant.option)) : "N/A");
}

} // namespace

void ShowModeInfo(StatusList &status, const OptionStates &options)
{
    status.clear();
    switch (options.mode()) {
    case ProcessMode::Smallest:
        status.add("Log will be compressed to smallest size possible.");
        status.add("WARNING: Some log data will not be compatible with other log parsers!");
        break;
    case ProcessMode::Compatible:
        status.add("Log will be compressed to be compatible with other log parsers, where possible.");
        break;
    case ProcessMode::ReadOnly:
        status.add("No changes will be written to log file.");
        break;
    }
    // The backup and chat warnings matter only when the log is rewritten, so read-only mode skips
    // them; the .log note is shown in every mode.
    if (options.mode() != ProcessMode::ReadOnly) {
        if (!options.checked(Option::xBackup))
            status.add("WARNING: No backup log file will be written!");
        if (!options.checked(Option::xChat))
            status.add("WARNING: No chat information will be saved!");
    }
    if (options.checked(Option::xLog))
        status.add("Alternate (.log) files will be parsed.");
}

bool SaveLogSettings(const std::string &cLogsText, ProcessMode mode)
{
    platform::Registry key(platform::RootKey::CurrentUser);
    // A damaged hive counts as a key that cannot be opened: nothing is stored and nothing shown
    // (the damage was shown at start-up), so a run is not ended by it.
    try {
        if (!key.openKey(SettingsKey, true))
            return false;
    } catch (const platform::RegistryError &) {
        return false;
    }
    if (!cLogsText.empty())
        key.writeString("LogFile", cLogsText);
    switch (mode) {
    case ProcessMode::Compatible:
        key.writeString("ReadOnly", "0");
        key.writeString("CompatibleFile", "1");
        break;
    case ProcessMode::Smallest:
        key.writeString("ReadOnly", "0");
        key.writeString("CompatibleFile", "0");
        break;
    case ProcessMode::ReadOnly:
        key.writeString("ReadOnly", "1");
        // In read-only mode CompatibleFile has no meaning, so it is stored as "N/A", the same text
        // writeGroup uses for inactive dependants.
        key.writeString("CompatibleFile", "N/A");
        break;
    }
    key.closeKey();
    return true;
}

bool SaveOptions(const OptionStates &options)
{
    platform::Registry key(platform::RootKey::CurrentUser);
    // No exception is caught around this open, so anything openKey throws here passes on to the
    // caller.
    if (!key.openKey(SettingsKey, true))
        return false;
    key.writeString("CreateBackup", flag(options.checked(Option::xBackup)));
    writeGroup(key, "SaveChat", options.checked(Option::xChat), ChatKindValues, options);
    writeGroup(key, "GenerateReport", options.checked(Option::xReports), ReportSectionValues, options);
    // The parse extension is stored as the extension text itself, not as a flag.
    key.writeString("ParseFileType", options.checked(Option::xLog) ? ".log" : ".txt");
    key.closeKey();
    return true;
}

void xReadOnlyClick(OptionStates &options, StatusList &status, const std::string &cLogsText)
{
    options.applyModeEnabling();
    ShowModeInfo(status, options);
    // The result is ignored: if the key cannot be opened, the new mode is shown but not stored.
    SaveLogSettings(cLogsText, options.mode());
}

} // namespace dravik
