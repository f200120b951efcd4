#include "dravik/core/run_files.h"

#include "dravik/core/run_state.h"
#include "dravik/core/text_helpers.h"

#include "platform/files.h"

namespace dravik {

RunFiles RunFiles::inFolder(
    const std::string &logsFolder, const std::string &logName, const std::string &logNameTxt)
{
    const auto named
        = [&logsFolder](const std::string &name) { return platform::resolveNoCase(logsFolder, name); };
    RunFiles files;
    files.log = named(logName);
    files.newLog = named("NEWLOG_" + logNameTxt);
    files.chat = named("CHAT_" + logNameTxt);
    files.newChat = named("NEWCHAT_" + logNameTxt);
    files.backup = named("OLDLOG_" + logNameTxt);
    files.workingBackup = named("TEMPBACKUP_" + logNameTxt);
    files.fallbackBackup = named("OLDBACKUP_" + logNameTxt);
    files.report = named(StripExtension(logName) + ".html");
    return files;
}

void RunFiles::deleteWorkingFiles() const
{
    platform::deleteFile(newLog);
    platform::deleteFile(newChat);
    platform::deleteFile(workingBackup);
}

void PrepareWorkingFiles(RunState &run)
{
    const RunFiles &files = run.Files;
    // A chat file or backup that does not exist yet is no failure: the working file starts empty
    // (chat) or as a copy of the log (backup).
    if (!run.copyFile(files.chat, files.newChat, false)) {
        if (platform::fileExists(files.chat)) {
            run.status.error("ERROR: Unable to copy chat file!");
            run.StopRequested = true;
        } else {
            // Without a chat file the new one starts empty, not with what a broken-off run left,
            // whose chat lines are still in the log and would be saved twice.
            platform::deleteFile(files.newChat);
        }
    }
    if (!run.options.xBackup)
        return;
    if (run.copyFile(files.backup, files.workingBackup, false))
        return;
    if (platform::fileExists(files.backup)) {
        run.status.error("ERROR: Unable to copy backup file!");
        run.StopRequested = true;
        return;
    }
    // A missing log is reported by its open.
    if (!run.copyFile(files.log, files.workingBackup, false) && platform::fileExists(files.log)) {
        run.status.error("ERROR: Unable to copy log file to backup file!");
        run.StopRequested = true;
    }
    run.BackupAppend = false;
}

void ReplaceFiles(RunState &run)
{
    const RunFiles &files = run.Files;
    if (run.options.xBackup) {
        if (run.copyFile(files.workingBackup, files.backup, false)) {
            platform::deleteFile(files.workingBackup);
        } else {
            run.status.error("ERROR: Unable to copy backup file!");
            // The working backup stays; the log as it was is kept beside it instead.
            if (!run.copyFile(files.log, files.fallbackBackup, false)) {
                run.status.error("ERROR: Unable to copy log file to fallback backup file!");
                platform::deleteFile(files.newLog);
                platform::deleteFile(files.newChat);
                return;
            }
        }
    }
    // The chat file goes first: when the log cannot be replaced afterwards, it still holds this
    // run's chat lines, and nothing is lost.
    if (!run.copyFile(files.newChat, files.chat, false)) {
        run.status.error("ERROR: Unable to copy chat file!");
        platform::deleteFile(files.newChat);
        platform::deleteFile(files.newLog);
        return;
    }
    platform::deleteFile(files.newChat);
    if (!run.copyFile(files.newLog, files.log, false)) {
        run.status.error("ERROR: Unable to copy new log file!");
        platform::deleteFile(files.newLog);
        return;
    }
    platform::deleteFile(files.newLog);
}

} // namespace dravik
