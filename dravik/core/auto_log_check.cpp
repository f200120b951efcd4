/*
 * Decides whether the game logs automatically. It reads [Defaults] "Log" of the client ini and
 * asks the user only when logging is off and the stored number is 0. The answer is stored only
 * when the box was ticked, and "Log" is set to "TRUE" whenever the number ends at 1.
 */
#include "dravik/core/auto_log_check.h"

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace dravik {

AutoLogResult CheckAutoLog(const std::string &gameFolder, std::int32_t autoLog, AutoLogQuestion &question,
    StatusList &status, platform::Registry &settings)
{
    AutoLogResult result;
    result.number = autoLog;

    // An empty game folder would make the bare name a lookup in the process's current folder.
    const std::string iniPath
        = gameFolder.empty() ? std::string() : platform::resolveNoCase(gameFolder, "eqclient.ini");
    result.iniFound = !iniPath.empty() && platform::fileExists(iniPath);
    if (!result.iniFound) {
        status.warning(NoClientIniWarning);
        return result;
    }

    platform::IniFile ini(iniPath);
    bool dontAskAgain = false;
    // "TRUE" counts in any letter case; a missing key reads as empty, so it counts as off.
    if (platform::upperCase(ini.readString("Defaults", "Log", "")) != "TRUE") {
        if (result.number == 0) {
            const AutoLogReply reply = question.askAutoLog();
            result.asked = true;
            // Closed counts as No, so the number becomes -1 and the warning below follows.
            result.number = reply.answer == AutoLogAnswer::Yes ? 1 : -1;
            dontAskAgain = reply.dontAskAgain;
        }
        if (result.number != 1)
            status.warning(AutoLogOffWarning);
    }

    // The box can only be ticked when the question was shown.
    if (dontAskAgain) {
        settings.writeString("AutoLog", platform::intToStr(result.number));
        result.stored = true;
    }

    // A stored 1 writes "TRUE" again even when "Log" already held it.
    if (result.number == 1) {
        ini.writeString("Defaults", "Log", "TRUE");
        result.logSwitchedOn = true;
    }
    return result;
}

} // namespace dravik
