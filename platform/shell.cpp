#include "platform/shell.h"

#include "platform/files.h"
#include "platform/text.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

constexpr int ShellOutOfMemory = 8;

std::mutex openerMutex;
std::string documentOpener = "xdg-open";

std::string currentOpener()
{
    const std::lock_guard lock(openerMutex);
    return documentOpener;
}

std::string absolutePath(const std::string &path)
{
    if (path.empty() || path.front() == '/')
        return path;
    char *cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return path;
    std::string result = cwd;
    std::free(cwd);
    if (result.back() != '/')
        result += '/';
    return result + path;
}

bool isExecutableFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A name with a "/" as it stands, else the first executable of that name along $PATH; empty when
// there is none.
std::string findProgram(const std::string &program)
{
    if (program.find('/') != std::string::npos)
        return absolutePath(program);
    const char *searchPath = std::getenv("PATH");
    const std::string folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end == start ? std::string(".") : folders.substr(start, end - start);
        const std::string candidate = folder + "/" + program;
        if (isExecutableFile(candidate))
            return absolutePath(candidate);
        start = end + 1;
    }
    return {};
}

int codeForError(int error)
{
    switch (error) {
    case ENOENT:
        return ShellFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ShellPathNotFound;
    case EACCES:
    case EPERM:
        return ShellAccessDenied;
    case ENOMEM:
    case EAGAIN:
        return ShellOutOfMemory;
    default:
        return ShellBadFormat;
    }
}

// The code for a path that cannot be found: a missing folder on the way is "path not found".
int missingPathCode(const std::string &path, int error)
{
    if (error != ENOENT)
        return codeForError(error);
    const std::string folder = extractFilePath(path);
    return folder.empty() || folderExists(folder) ? ShellFileNotFound : ShellPathNotFound;
}

[[noreturn]] void reportAndExit(int fd, int error)
{
    [[maybe_unused]] const ssize_t written = ::write(fd, &error, sizeof error);
    ::_exit(127);
}

// Starts path through a short-lived middle child, so that the program is nobody's child here and
// leaves no zombie. The program runs in its own session with no descriptor of ours beyond 0 to 2.
// An exec that fails comes back through a close-on-exec pipe. Returns 0 or the errno.
int spawnDetached(
    const std::string &path, const std::vector<std::string> &arguments, const std::string &directory)
{
    // Everything the children use is prepared here: after fork they may only make system calls.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const char *folder = directory.empty() ? nullptr : directory.c_str();
    char **environment = environ;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return errno;
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return error;
    }
    if (middle == 0) {
        ::close(pipeFds[0]);
        const pid_t program = ::_Fork();
        if (program < 0)
            reportAndExit(pipeFds[1], errno);
        if (program > 0)
            ::_exit(0);
        ::setsid();
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard = {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        // Descriptors opened without close-on-exec by any library stay with us as well.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        if (folder && ::chdir(folder) != 0)
            reportAndExit(pipeFds[1], errno);
        ::execve(argv[0], argv.data(), environment);
        reportAndExit(pipeFds[1], errno);
    }
    ::close(pipeFds[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    int error = 0;
    ssize_t count;
    do
        count = ::read(pipeFds[0], &error, sizeof error);
    while (count < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    return count == static_cast<ssize_t>(sizeof error) ? error : 0;
}

bool isProgramName(const std::string &path)
{
    constexpr std::string_view suffix = ".exe";
    return path.size() >= suffix.size() && sameText(std::string_view(path).substr(path.size() - suffix.size()), suffix);
}

int openDocument(const std::string &path, const std::string &directory)
{
    const std::string opener = findProgram(currentOpener());
    if (opener.empty() || spawnDetached(opener, { path }, directory) != 0)
        return ShellNoAssociation;
    return ShellStarted;
}

} // namespace

std::vector<std::string> splitParameters(const std::string &parameters)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t size = parameters.size();
    for (;;) {
        for (;;) {
            while (i < size && blank(parameters[i]))
                ++i;
            if (i + 1 < size && parameters[i] == '"' && parameters[i + 1] == '"')
                i += 2; // an empty quoted argument vanishes
            else
                break;
        }
        if (i >= size)
            return arguments;
        std::string argument;
        while (i < size && !blank(parameters[i])) {
            if (parameters[i] == '"') {
                ++i;
                while (i < size && parameters[i] != '"')
                    argument += parameters[i++];
                if (i < size)
                    ++i;
            } else {
                argument += parameters[i++];
            }
        }
        if (!argument.empty())
            arguments.push_back(std::move(argument));
    }
}

int shellExecute(const std::string &verb, const std::string &file, const std::string &parameters,
    const std::string &directory, int /*showCommand: no windows to show or hide here*/)
{
    if (!verb.empty() && !sameText(verb, "open"))
        return ShellNoAssociation;
    if (!directory.empty() && !folderExists(directory))
        return ShellPathNotFound;
    if (file.empty())
        return ShellFileNotFound;
    struct stat info;
    if (::stat(file.c_str(), &info) != 0)
        return missingPathCode(file, errno);
    const std::string path = absolutePath(file);
    if (S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0) {
        const int error = spawnDetached(path, splitParameters(parameters), directory);
        if (error == 0)
            return ShellStarted;
        // Where every file carries the execute mark (a Windows partition, a memory stick), so does
        // a document such as the report: what the system cannot run as a program is opened as one.
        if (error != ENOEXEC || isProgramName(path))
            return codeForError(error);
        return openDocument(path, directory);
    }
    // A program file that may not be run is refused; handing it to the document opener instead
    // would let whatever the desktop associates with it run in its place.
    if (S_ISREG(info.st_mode) && isProgramName(path))
        return ShellAccessDenied;
    return openDocument(path, directory);
}

int startDetached(
    const std::string &program, const std::vector<std::string> &arguments, const std::string &directory)
{
    if (!directory.empty() && !folderExists(directory))
        return ShellPathNotFound;
    const std::string path = findProgram(program);
    if (path.empty())
        return ShellFileNotFound;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return missingPathCode(path, errno);
    const int error = spawnDetached(path, arguments, directory);
    return error == 0 ? ShellStarted : codeForError(error);
}

void setDocumentOpener(const std::string &program)
{
    const std::lock_guard lock(openerMutex);
    documentOpener = program;
}

} // namespace platform
