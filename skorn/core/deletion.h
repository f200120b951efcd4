#pragma once

// Deleting a character's files, and the questions asked before.

#include <string>
#include <vector>

namespace skorn {

enum class QuestionKind { Confirmation, Warning, Error };

struct Question
{
    QuestionKind kind;
    std::string text;
};

// The question before deleting the file at path, by the advice level of its explanation: 2 a
// confirmation, 1 a warning, anything else the strong warning of an error box.
Question DeleteFileQuestion(int adviceLevel, const std::string &path);

// The question before deleting all files of a character (asked in an error box).
std::string DeleteAllQuestion(const std::string &name, const std::string &server);

struct DeleteOutcome
{
    bool deleted = false;
    std::string reason; // why not, when not deleted
};

// Deletes the file at path. A file marked read-only (no write permission for its owner) or one this
// user may not change is left alone, as the game's own file system would refuse it; so is anything
// that is not a regular file.
DeleteOutcome DeleteGameFile(const std::string &path);

struct DeleteReport
{
    int deleted = 0;
    int attempted = 0;
    std::vector<std::string> failures; // "<path>: <reason>", in list order
};

// Deletes gameFolder + each name, in list order, each name once however often it is listed.
DeleteReport DeleteListedFiles(const std::string &gameFolder, const std::vector<std::string> &names);

// The text that reports a failed deletion of the file at path.
std::string DeleteFailure(const std::string &path, const std::string &reason);

} // namespace skorn
