/*
 * Wraps POSIX file calls: existence and size checks, lookup of names and paths ignoring case, "*"
 * and "?" mask matching with sorted listings, copying, renaming, syncing, and a folder handle that
 * lists the folder it opened once. Listings go through appendMatches or FolderHandle::list; both
 * skip dot names, keep regular files only (links followed) and sort with NameLess or compareNames.
 * copyFile writes the data into a TempFile for the destination's target and commits it only after
 * mode and times are set. A ListingHookForTest puts a function in place that FolderHandle::list
 * calls for each entry read.
 */
#include "platform/files.h"

#include "platform/posix_io.h"
#include "platform/temp_file.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Lets a DIR close with the unique_ptr holding it on every return path.
struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// Set only while a ListingHookForTest lives; points at that object's function, so the object must
// outlive any listing it watches.
const std::function<void(int)> *listingHook = nullptr;

Dir openFolder(const std::string &folder)
{
    // An empty folder means the current one.
    return Dir(::opendir(folder.empty() ? "." : folder.c_str()));
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    // An empty folder leaves the name relative, and a trailing slash is not doubled: ("a/", "b")
    // and ("a", "b") both give "a/b".
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool isRegularEntry(DIR *dir, const dirent *entry)
{
    // A link or an unknown d_type (some file systems never fill it in) is settled by fstatat,
    // which follows links: a link to a regular file counts, a dangling link does not.
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info;
    return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

void appendMatches(const std::string &folder, const std::string &pattern, std::vector<std::string> &names)
{
    // An empty pattern lists nothing.
    if (pattern.empty())
        return;
    const Dir dir = openFolder(folder);
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir.get())) {
        // Dot names are skipped, so ".", ".." and hidden files never match, not even "*".
        if (entry->d_name[0] == '.')
            continue;
        const std::string name = entry->d_name;
        // The cheap mask test runs before the stat that isRegularEntry may need.
        if (matchesMask(name, pattern) && isRegularEntry(dir.get(), entry))
            names.push_back(name);
    }
}

bool copyData(int from, int to)
{
    for (;;) {
        // Asks for up to 1 GiB per call until 0 marks the end; the errors that mean the call is
        // not offered for these files fall through to the buffered loop.
        const ssize_t count = ::copy_file_range(from, nullptr, to, nullptr, std::size_t(1) << 30, 0);
        if (count > 0)
            continue;
        if (count == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        break; // not offered here: copy through a buffer from where the file offsets stand
    }
    // A 1 MiB buffer.
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t count = ::read(from, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0)
            return true;
        if (!writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(count))))
            return false;
    }
}

} // namespace

bool fileExists(const std::string &path)
{
    struct stat info;
    // stat follows links: a link to a regular file exists, while a folder or device does not
    // count.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(const std::string &path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string findNameNoCase(const std::string &folder, const std::string &name)
{
    if (name.empty())
        return {};
    struct stat info;
    // An exact name is kept when anything has it, even a dangling link (lstat). Otherwise each
    // entry that sameText accepts is a candidate and the one compareNames puts first wins, so the
    // result does not hang on reading order; empty when there is none.
    if (::lstat(joinPath(folder, name).c_str(), &info) == 0)
        return name;
    std::string best;
    if (const Dir dir = openFolder(folder)) {
        while (const dirent *entry = ::readdir(dir.get())) {
            const std::string_view candidate = entry->d_name;
            if (sameText(candidate, name) && (best.empty() || compareNames(candidate, best) < 0))
                best = candidate;
        }
    }
    return best;
}

// Looks up each slash-separated part within the path built so far; a part not found, or empty, is
// joined as written. With folder "d" and name "a//b", the parts "a", "" and "b" give "d/a",
// "d/a/", then "d/a/b", so doubled slashes fold into one.
std::string resolveNoCase(const std::string &folder, const std::string &name)
{
    std::string path = folder;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string part
            = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const std::string found = part.empty() ? part : findNameNoCase(path, part);
        path = joinPath(path, found.empty() ? part : found);
        if (slash == std::string::npos)
            return path;
        start = slash + 1;
    }
}

bool fileExistsNoCase(const std::string &folder, const std::string &name)
{
    if (name.empty())
        return false;
    // The exact path first; otherwise the parent folders are resolved ignoring case and the last
    // part is held against every entry, where a match must still be a regular file.
    if (fileExists(joinPath(folder, name)))
        return true;
    const std::size_t slash = name.rfind('/');
    const std::string parent
        = slash == std::string::npos ? folder : resolveNoCase(folder, name.substr(0, slash));
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const Dir dir = openFolder(parent);
    if (!dir)
        return false;
    while (const dirent *entry = ::readdir(dir.get())) {
        if (sameText(entry->d_name, base) && isRegularEntry(dir.get(), entry))
            return true;
    }
    return false;
}

bool matchesMask(const std::string &name, const std::string &mask)
{
    // Greedy with one point of return: the last "*" takes one more character on a mismatch.
    std::size_t n = 0;
    // starMask is the last "*" seen and starName the name position it last took up to. Name
    // "ab.txt", mask "*.txt": "." fails on "a" and on "b", the star takes them, then ".txt"
    // matches.
    std::size_t m = 0;
    std::size_t starMask = std::string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || lowerChar(mask[m]) == lowerChar(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest: "a" matches "a**".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::vector<std::string> listFiles(const std::string &masks)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= masks.size()) {
        std::size_t end = masks.find(';', start);
        if (end == std::string::npos)
            end = masks.size();
        const std::string entry = masks.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        const std::size_t slash = entry.rfind('/');
        if (slash == std::string::npos)
            appendMatches(std::string(), entry, names);
        else
            appendMatches(entry.substr(0, slash + 1), entry.substr(slash + 1), names);
    }
    std::stable_sort(names.begin(), names.end(), NameLess());
    return names;
}

std::vector<std::string> listFiles(const std::string &folder, const std::string &pattern)
{
    std::vector<std::string> names;
    appendMatches(folder, pattern, names);
    std::stable_sort(names.begin(), names.end(), NameLess());
    return names;
}

bool copyFile(const std::string &source, const std::string &destination, bool failIfExists)
{
    // Only a regular file is copied; a FIFO is refused without waiting for a writer.
    const FileDescriptor input(openToRead(source, false));
    const int from = input.get();
    if (from < 0)
        return false;
    struct stat sourceInfo;
    if (::fstat(from, &sourceInfo) != 0)
        return false;
    struct stat targetInfo;
    // stat follows links, so the source itself, reached through a link or another hard link, is
    // refused, as copying it onto itself would; an existing destination is refused under
    // failIfExists, and any error other than a missing destination refuses too.
    if (::stat(destination.c_str(), &targetInfo) == 0) {
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
            return false;
        if (failIfExists)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    // Through a symbolic link the file it leads to is replaced, as a copy onto it writes there. A
    // read-only destination is refused, as the game's platform refuses it.
    ReplacedFile replaced;
    if (!findReplacedFile(destination, replaced))
        return false;
    // The data goes in while the temp file is 0600; the owner, mode and the source's access and
    // modification times follow before the commit.
    TempFile temp(replaced.target);
    if (!temp.create(0600) || !copyData(from, temp.fd()))
        return false;
    // A replaced file keeps its owner and mode; a new one takes the mode of the source.
    const bool kept = replaced.exists ? temp.keepAttributes(replaced.info) : temp.setMode(sourceInfo.st_mode);
    const struct timespec times[2] = { sourceInfo.st_atim, sourceInfo.st_mtim };
    if (!kept || ::futimens(temp.fd(), times) != 0)
        return false;
    // Whether an existing destination may be replaced is passed on as !failIfExists.
    return temp.commit(!failIfExists);
}

bool deleteFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}

bool renameFile(const std::string &from, const std::string &to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool renameNoReplace(const std::string &from, const std::string &to)
{
    // RENAME_NOREPLACE fails with EEXIST when "to" exists. Where it is not offered (EINVAL,
    // ENOSYS), a hard link refuses an existing target the same way, and then the old name is
    // removed.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

bool exchangeFiles(const std::string &first, const std::string &second)
{
    // Swaps the two names in one step; both must exist.
    return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

bool exchangeUnsupported(int error)
{
    // The errors by which a caller can tell that RENAME_EXCHANGE is not offered here.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool syncFile(const std::string &path)
{
    // O_NOFOLLOW makes a link at path fail rather than sync what it leads to; O_NONBLOCK keeps a
    // FIFO from blocking the open.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

bool syncFolder(const std::string &folder)
{
    // fsync on a folder makes its entries, such as a renamed name, durable.
    const FileDescriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

std::int64_t fileSize(const std::string &path)
{
    struct stat info;
    // -1 for a missing path and for anything not regular, so a folder never reports a size.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

std::string programFilePath()
{
    std::string path(256, '\0');
    for (;;) {
        // readlink writes no terminator and cuts silently, so a length that fills the buffer may
        // be cut: the buffer doubles (256, 512, ...) until the length stays below it. Empty on
        // failure.
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string programFolder()
{
    return extractFilePath(programFilePath());
}

std::string extractFilePath(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    // Keeps the trailing slash: "/a/b.txt" gives "/a/", and a bare name gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string extractFileName(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

FolderHandle::FolderHandle(const std::string &path)
{
    // The folder is opened once and its device and inode kept, so isAt can later tell whether a
    // path still names this very folder. On failure the handle keeps no descriptor, and errno from
    // open or fstat is put back after the close.
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return;
    }
    m_fd = fd;
    m_device = info.st_dev;
    m_inode = info.st_ino;
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The moved-from handle keeps no descriptor, so only one of the two closes it.
FolderHandle::FolderHandle(FolderHandle &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_device(other.m_device)
    , m_inode(other.m_inode)
{ }

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

bool FolderHandle::isAt(const std::string &path) const
{
    struct stat info;
    // stat follows links, so a link to this folder counts as being at it.
    return isOpen() && ::stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_dev == m_device && info.st_ino == m_inode;
}

bool FolderHandle::list(const std::string &pattern, std::vector<std::string> &names,
    const std::function<void()> &pace, const std::function<bool(const std::string &)> &keep) const
{
    names.clear();
    if (!isOpen()) {
        errno = EBADF;
        return false;
    }
    // A reading position of its own: the handle's descriptor is never read from.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fdopendir owns fd on success; on failure fd is closed here and errno put back.
    const Dir dir(::fdopendir(fd));
    if (!dir) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    // An empty pattern gives true with no names, once the folder has been opened for reading.
    if (pattern.empty())
        return true;
    int read = 0;
    for (;;) {
        // A null readdir result is an end or an error only by errno, so errno is cleared before
        // each call; the break follows at once, so the test after the loop sees readdir's errno
        // alone.
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            break;
        // The hook gets the count of entries read so far, dot names included.
        if (listingHook)
            (*listingHook)(++read);
        // pace is called for each entry read, before filtering, and during the sort after every
        // 1024 comparisons.
        if (pace)
            pace();
        if (entry->d_name[0] == '.')
            continue;
        std::string name = entry->d_name;
        if (matchesMask(name, pattern) && isRegularEntry(dir.get(), entry) && (!keep || keep(name)))
            names.push_back(std::move(name));
    }
    if (errno != 0) {
        // A read error throws away the names gathered so far.
        names.clear();
        return false;
    }
    if (!pace) {
        std::stable_sort(names.begin(), names.end(), NameLess());
        return true;
    }
    unsigned comparisons = 0;
    std::stable_sort(names.begin(), names.end(), [&](const std::string &a, const std::string &b) {
        if (++comparisons % 1024 == 0)
            pace();
        return compareNames(a, b) < 0;
    });
    return true;
}

ListingHookForTest::ListingHookForTest(std::function<void(int entries)> hook)
    : m_hook(std::move(hook))
{
    // One hook at a time: a second replaces the first, and either destructor clears it.
    listingHook = &m_hook;
}

ListingHookForTest::~ListingHookForTest()
{
    listingHook = nullptr;
}

} // namespace platform
