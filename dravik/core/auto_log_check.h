#pragma once

// The check of the game's automatic logging at the first activation: [Defaults] "Log" of the game's
// "eqclient.ini", the auto-log question (fAuto) when the stored "AutoLog" number says to ask, the
// "AutoLog" write-back when "Don't ask me this again" was ticked, and "Log" switched on while the
// number is 1.

#include "dravik/core/status_list.h"

#include <cstdint>
#include <string>

namespace platform {
class Registry;
}

namespace dravik {

enum class AutoLogAnswer {
    Yes,
    No,
    Closed, // the dialog was closed without an answer; counts as No
};

struct AutoLogReply
{
    AutoLogAnswer answer = AutoLogAnswer::Closed;
    bool dontAskAgain = false; // CheckBox1, "&Don't ask me this again"
};

// The window shows fAuto modally and returns how it was closed.
class AutoLogQuestion
{
public:
    virtual ~AutoLogQuestion() = default;
    virtual AutoLogReply askAutoLog() = 0;
};

inline constexpr const char *AutoLogOffWarning
    = "WARNING: EQ's Auto Logging is OFF! To use Dravik, /LOG each EQ session or turn EQ's Auto Logging on.";
inline constexpr const char *NoClientIniWarning = "WARNING: Unable to access EQCLIENT.INI! To use Dravik, "
                                                  "/LOG each EQ session or turn EQ's Auto Logging on.";

struct AutoLogResult
{
    bool iniFound = false; // the game folder holds "eqclient.ini" (any letter case)
    bool asked = false;
    std::int32_t number = 0; // the AutoLog number after the question: 0 ask, 1 switch on, else never ask
    bool stored = false; // "AutoLog" written back
    bool logSwitchedOn = false; // "Log" := "TRUE" written
};

// autoLog is the number read from "AutoLog" (0 for a text that is no number); settings is the open
// settings key, which receives "AutoLog" when the box was ticked. Without a game folder no
// "eqclient.ini" is looked for anywhere else: the file counts as missing. A refused write of "TRUE"
// throws platform::IniError "Unable to write to <file>" after the warning and "AutoLog" are done;
// the caller shows it and goes on.
AutoLogResult CheckAutoLog(const std::string &gameFolder, std::int32_t autoLog, AutoLogQuestion &question,
    StatusList &status, platform::Registry &settings);

} // namespace dravik
