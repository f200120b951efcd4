#pragma once

// Applying the stored settings at the first activation: the "Settings" key is read value by value
// onto the mode buttons and the option states, every missing value is written and some others are
// rewritten, and the auto-log check runs while the key is open.

#include "dravik/core/auto_log_check.h"
#include "dravik/core/option_states.h"
#include "dravik/core/status_list.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dravik {

// Checks the processing-mode button of mode. The window runs xReadOnlyClick when the button becomes
// checked by this (OptionStates::setMode says so); a button that was checked already runs nothing.
using CheckModeButton = std::function<void(ProcessMode mode)>;

struct AppliedSettings
{
    bool opened = false; // false: nothing was read, written, applied or checked
    std::string LogFile; // the entry that the log list is to select
    std::int32_t AutoLog = 0; // the number as stored (0 for a text that is no number)
    AutoLogResult autoLogCheck;
    // Platform failures raised by single steps (a value of another type than text, "eqclient.ini"
    // refusing "TRUE"). Each ended its own step only; the window shows them and goes on.
    std::vector<std::string> errors;
};

AppliedSettings ApplySettings(OptionStates &options, const CheckModeButton &checkModeButton,
    const std::string &gameFolder, AutoLogQuestion &question, StatusList &status);

// The stored chat, report, backup and file-type options onto options as ApplySettings reads them,
// writing nothing and leaving the mode alone (for runs without a window). A missing key leaves the
// design states. Returns the failures of single steps.
std::vector<std::string> ReadStoredOptions(OptionStates &options);

} // namespace dravik
