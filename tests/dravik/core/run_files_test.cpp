#include "process_run_fixture.h"

#include "common/file_and_shell.h"
#include "platform/files.h"

#include <string>
#include <utility>
#include <vector>

namespace dravik::testing {
namespace {

// Copies that fail from a file whose name starts with the first text to one whose name starts with
// the second; the rest copy as usual.
std::vector<std::pair<std::string, std::string>> failingCopies;

bool copyUnlessFailing(const std::string &source, const std::string &destination, bool failIfExists)
{
    for (const auto &[from, to] : failingCopies) {
        if (platform::extractFileName(source).rfind(from, 0) == 0
            && platform::extractFileName(destination).rfind(to, 0) == 0)
            return false;
    }
    return kst::FileCopy(source, destination, failIfExists);
}


const std::string OldChat = crlf({ "[Sun Feb 29 08:00:00 2004] Eve tells you, 'old'" });
const std::string OldBackup = crlf({ "[Sun Feb 29 08:00:00 2004] old raw line" });
const std::string NewChat = OldChat + crlf({ "[Mon Mar 01 09:05:41 2004] Ann tells you, 'hello there'" });

struct Case
{
    const char *name;
    std::vector<std::pair<std::string, std::string>> failing;
    bool withBackup;
    std::vector<std::string> errors; // the "ERROR: " lines, in order
    bool stopped;
    bool logReplaced;
    bool chatReplaced;
    bool fallbackWritten;
};

class FailedCopy : public ProcessRunTest
{
protected:
    ~FailedCopy() override { failingCopies.clear(); }
};

TEST_F(FailedCopy, NeverReplacesTheLogChatFileOrBackupWithLess)
{
    const Case cases[] = {
        { "chat file at set-up", { { "CHAT_", "NEWCHAT_" } }, true, { "ERROR: Unable to copy chat file!" },
            true, false, false, false },
        { "backup at set-up", { { "OLDLOG_", "TEMPBACKUP_" } }, true,
            { "ERROR: Unable to copy backup file!" }, true, false, false, false },
        { "log to a first backup at set-up", { { "eqlog_", "TEMPBACKUP_" } }, false,
            { "ERROR: Unable to copy log file to backup file!" }, true, false, false, false },
        { "backup at the end, log kept as fallback", { { "TEMPBACKUP_", "OLDLOG_" } }, true,
            { "ERROR: Unable to copy backup file!" }, false, true, true, true },
        { "backup and fallback at the end", { { "TEMPBACKUP_", "OLDLOG_" }, { "eqlog_", "OLDBACKUP_" } },
            true,
            { "ERROR: Unable to copy backup file!",
                "ERROR: Unable to copy log file to fallback backup file!" },
            false, false, false, false },
        { "chat file at the end", { { "NEWCHAT_", "CHAT_" } }, true, { "ERROR: Unable to copy chat file!" },
            false, false, false, false },
        { "log at the end", { { "NEWLOG_", "eqlog_" } }, true, { "ERROR: Unable to copy new log file!" },
            false, false, true, false },
    };
    const RuleBlockTable blocks = { {
        { "records", &takeNothing },
        { "who", &takeNothing },
        { "rules I", &takeNothing },
        { "rules II", &saveTell },
    } };
    options.mode = ProcessMode::Compatible;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &entry : std::filesystem::directory_iterator(logs()))
            std::filesystem::remove(entry.path());
        writeLog("eqlog_Bob_tunare.txt", sampleLog());
        writeLog("CHAT_eqlog_Bob_tunare.txt", OldChat);
        if (c.withBackup)
            writeLog("OLDLOG_eqlog_Bob_tunare.txt", OldBackup);
        failingCopies = c.failing;

        const RunOutcome outcome = process(&blocks, nullptr, &copyUnlessFailing);

        std::vector<std::string> errors;
        for (const std::string &line : status.lines()) {
            if (line.rfind("ERROR: ", 0) == 0)
                errors.push_back(line);
        }
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(outcome.stopped, c.stopped);
        EXPECT_EQ(readLog("eqlog_Bob_tunare.txt") != sampleLog(), c.logReplaced);
        EXPECT_EQ(readLog("CHAT_eqlog_Bob_tunare.txt"), c.chatReplaced ? NewChat : OldChat);
        if (c.withBackup) {
            EXPECT_EQ(readLog("OLDLOG_eqlog_Bob_tunare.txt"), OldBackup);
        }
        EXPECT_EQ(inLogsExists("OLDBACKUP_eqlog_Bob_tunare.txt"), c.fallbackWritten);
        if (c.fallbackWritten) {
            EXPECT_EQ(readLog("OLDBACKUP_eqlog_Bob_tunare.txt"), sampleLog());
        }
        EXPECT_FALSE(inLogsExists("NEWLOG_eqlog_Bob_tunare.txt"));
        EXPECT_FALSE(inLogsExists("NEWCHAT_eqlog_Bob_tunare.txt"));
    }
}

} // namespace
} // namespace dravik::testing
