#pragma once

// Files and folders. Paths use "/". The game folder is treated like the case-insensitive file
// system the game comes from: names are looked up ignoring A-Z case, and listing by mask matches
// "*" and "?" ignoring case, lists regular non-hidden files only (dot-files are hidden) and keeps
// names as bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// True when path names a regular file (not a folder).
bool fileExists(const std::string &path);
bool folderExists(const std::string &path);

// The name of an entry of folder equal to name ignoring letter case: name itself when it exists as
// given, else the first such entry in the suite's order of names, else empty.
std::string findNameNoCase(const std::string &folder, const std::string &name);
// folder + the name as found ignoring case, or folder + name when nothing matches. Each "/"-separated
// part of name is looked up in turn, so "logs/x.txt" finds "Logs/X.txt".
std::string resolveNoCase(const std::string &folder, const std::string &name);
// True when folder holds a regular file of that name, ignoring letter case.
bool fileExistsNoCase(const std::string &folder, const std::string &name);

// True when name matches mask: "*" any run, "?" one character, case ignored, all else literal.
bool matchesMask(const std::string &name, const std::string &mask);

// File names (no folder) of the regular non-hidden files that match masks. masks holds one or
// more "FOLDER/pattern" entries separated by ";" (empty entries skipped); each is listed in turn,
// so a file matched by two masks is listed twice. The result is sorted in the suite's order of
// names. A missing folder lists nothing.
std::vector<std::string> listFiles(const std::string &masks);
// The same for one folder and one bare pattern.
std::vector<std::string> listFiles(const std::string &folder, const std::string &pattern);

// Copies source to destination. With failIfExists an existing destination fails. Copying a file
// onto itself fails without touching it. The copy is written to a temporary file and renamed into
// place, so a failed copy never leaves a truncated destination. False on any failure.
bool copyFile(const std::string &source, const std::string &destination, bool failIfExists);
bool deleteFile(const std::string &path);
// Renames from to to, replacing to. False on failure.
bool renameFile(const std::string &from, const std::string &to);
// Renames from to to only while nothing is at to (else EEXIST); where the file system cannot refuse
// in the rename itself, through a hard link. False, errno set, on failure.
bool renameNoReplace(const std::string &from, const std::string &to);
// Swaps what two names of one file system lead to, in one step. False, errno set, on failure;
// exchangeUnsupported(errno) then tells that the file system cannot swap at all.
bool exchangeFiles(const std::string &first, const std::string &second);
bool exchangeUnsupported(int error);
// Puts the file's data (no link at path is followed) or the folder's entries on the disk.
bool syncFile(const std::string &path);
bool syncFolder(const std::string &folder);
// Size in bytes, -1 when not a regular file.
std::int64_t fileSize(const std::string &path);

// The running program's file and its folder (folder with a trailing "/").
std::string programFilePath();
std::string programFolder();
// Folder part of a path including the last "/" ("" when there is none); file-name part.
std::string extractFilePath(const std::string &path);
std::string extractFileName(const std::string &path);

// A folder opened once, so that what is listed in it and removed from it stays in that folder even
// when its path later leads elsewhere (the folder renamed, or a link put at its path). Its entries
// are named relative to it: plain names, never paths.
class FolderHandle
{
public:
    FolderHandle() = default;
    // Opens the folder at path (a link there is followed now, once); isOpen() tells whether it
    // opened, errno why not.
    explicit FolderHandle(const std::string &path);
    ~FolderHandle();
    FolderHandle(FolderHandle &&other) noexcept;
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // True when path leads to this very folder now (the same device and inode).
    bool isAt(const std::string &path) const;

    // As listFiles with one bare pattern, through the handle, keeping only the names for which
    // keep holds (all without keep). pace is called for each entry read and now and then while
    // the names are sorted, so that a long listing can let other work in. False when the folder
    // cannot be read (errno tells why); names then holds nothing.
    bool list(const std::string &pattern, std::vector<std::string> &names,
        const std::function<void()> &pace = {},
        const std::function<bool(const std::string &)> &keep = {}) const;

private:
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// For tests: while it lives, every FolderHandle listing calls hook after each entry it reads, with
// the number of entries read so far (the folder's "." and ".." included), so that a test can change
// the folder at a chosen moment of a listing. One at a time, on the listing's thread.
class ListingHookForTest
{
public:
    explicit ListingHookForTest(std::function<void(int entries)> hook);
    ~ListingHookForTest();
    ListingHookForTest(const ListingHookForTest &) = delete;
    ListingHookForTest &operator=(const ListingHookForTest &) = delete;

private:
    std::function<void(int)> m_hook;
};

} // namespace platform
