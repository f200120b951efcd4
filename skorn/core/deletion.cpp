#include "skorn/core/deletion.h"

#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace skorn {

namespace {

std::string systemReason(int error)
{
    if (error == ENOENT)
        return "the file no longer exists";
    if (error == EACCES || error == EPERM)
        return "permission denied (the folder may be read-only)";
    return std::strerror(error);
}

} // namespace

Question DeleteFileQuestion(int adviceLevel, const std::string &path)
{
    switch (adviceLevel) {
    case 2:
        return { QuestionKind::Confirmation, "Are you sure you want to delete the file " + path + "?" };
    case 1:
        return { QuestionKind::Warning,
            "The file " + path + " may contain important character information.\n\n"
                + "Are you sure you want to delete it?" };
    default:
        return { QuestionKind::Error,
            "WARNING: The file " + path + " contains important character data.\n\n"
                + "This file should NOT be deleted if this is an active character!\n\n"
                + "Are you sure you want to delete it?" };
    }
}

std::string DeleteAllQuestion(const std::string &name, const std::string &server)
{
    return "WARNING: This will delete ALL files associated with character " + name + " on " + server
        + "!!\n\n" + "These files should NOT be deleted if this is an active character!\n\n"
        + "Are you sure you want to delete ALL files for this character?";
}

DeleteOutcome DeleteGameFile(const std::string &path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return { false, systemReason(errno) };
    if (!S_ISREG(info.st_mode))
        return { false, "it is not a file" };
    // The mode, not access(): the administrator may write anything, yet a read-only mark still holds.
    if ((info.st_mode & S_IWUSR) == 0)
        return { false, "the file is read-only" };
    if (::access(path.c_str(), W_OK) != 0)
        return { false, errno == EROFS ? "the file system is read-only" : "you may not change this file" };
    if (!platform::deleteFile(path))
        return { false, systemReason(errno) };
    return { true, {} };
}

DeleteReport DeleteListedFiles(const std::string &gameFolder, const std::vector<std::string> &names)
{
    DeleteReport report;
    std::set<std::string> done;
    for (const std::string &name : names) {
        if (!done.insert(name).second)
            continue;
        ++report.attempted;
        const std::string path = gameFolder + name;
        const DeleteOutcome outcome = DeleteGameFile(path);
        if (outcome.deleted)
            ++report.deleted;
        else
            report.failures.push_back(DeleteFailure(path, outcome.reason));
    }
    return report;
}

std::string DeleteFailure(const std::string &path, const std::string &reason)
{
    return "Unable to delete " + path + ": " + reason + ".";
}

} // namespace skorn
