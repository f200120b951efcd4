#pragma once

// A temporary file beside a target, renamed over the target on commit, so that the target is
// either the old file or the complete new one. Removed again unless committed. Failures leave the
// reason in errno.
//
// The temporary file is named ".<target name>.tmp.<pid>-<count>-<ticks>" and holds an exclusive
// flock from its creation until it is the target or removed. A writer that was killed leaves its
// file behind unlocked: each new temporary file first removes those of its target.
//
// A swap (exchange) keeps the file it replaced on disk, named ".<target name>.old.<pid>-<count>-
// <ticks>", until the object is destroyed: its writer checks it for writes that another program made
// into it at the last moment. A writer killed before then leaves it behind; it is removed only once
// the target is newer than it, so that a version another program wrote into it is never lost to the
// clean-up of the next write.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// The file that a replace of path should write: the file a symbolic link at path leads to, so that
// the link stays a link; path itself when it is no link or leads nowhere.
std::string linkTarget(const std::string &path);

// Removes the temporary files that killed writers left beside target: only names of our patterns,
// only regular files of ours, only those that no writer holds locked; a replaced file kept by a swap
// only when it is another name of the target or older than the target (by modification time).
void removeStaleTemporaries(const std::string &target);

// The file that an atomic replace of a path writes, and what it keeps of the file it replaces.
struct ReplacedFile
{
    std::string target; // path, or the file a symbolic link at path leads to
    bool exists = false;
    struct stat info = {}; // the existing target's owner and mode
};

// Finds the file that a replace of path writes: path itself, or where a symbolic link at path
// leads, so that the link stays. False, with errno set, when there is nothing that may be replaced:
// a link that leads nowhere, something other than a regular file, a file we may not write (a rename
// into a writable folder would otherwise replace a read-only file).
bool findReplacedFile(const std::string &path, ReplacedFile &replaced);

// Gives the file open as fd this owner and group where they differ from its own. Only a privileged
// user may, so a refusal is not a failure: the file then stays as it is.
void keepOwner(int fd, uid_t owner, gid_t group);

class TempFile
{
public:
    explicit TempFile(std::string target);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Creates a fresh hidden file in the target's folder, mode as for a new file (umask applies),
    // after removing the target's stale temporary files.
    bool create(mode_t mode = 0666);
    int fd() const { return m_fd; }

    // Writes all of data, retrying short writes.
    bool writeAll(const char *data, std::size_t size);

    // Gives the file the permission bits of mode (07777 of it), whatever the umask.
    bool setMode(mode_t mode);
    // Gives the file this owner and group where they differ from ours. Only a privileged user may,
    // so a refusal is not a failure: the file then stays ours.
    void keepOwner(uid_t owner, gid_t group);
    // Gives the file the owner (where allowed) and the mode of the file it replaces, so that an
    // administrator's write leaves a user's file the user's.
    bool keepAttributes(const struct stat &replaced);

    // Puts the file's data on the disk, so that a commit right after only renames it.
    bool sync();

    // Syncs (unless sync did), closes and renames onto the target; with replace false an existing
    // target fails with EEXIST and stays as it is.
    bool commit(bool replace);
    // Syncs (unless sync did) and swaps the file with the existing target in one step, so that what
    // is replaced is seen whatever was renamed there last: replaced gets that file, open for
    // reading (-1 when it cannot be opened). It keeps a name of its own until this object is
    // destroyed, and this one's lock stays on the new target until then, so that the other writers
    // of the suite wait until the replaced file was checked. Where the file system cannot swap, the
    // target is given that name by a link (where it can be) and the file renamed over it. False,
    // with errno set and the target unchanged, on failure (ENOENT: no target).
    bool exchange(int &replaced);
    // After exchange: puts the replaced file back in the target's place, the new one going where it
    // was (and away with this object). False, with errno set, when it cannot.
    bool swapBack();

private:
    std::string m_target;
    // A fresh name of the pattern of kept replaced files beside the target.
    std::string keptPath() const;

    std::string m_path;
    int m_fd = -1;
    bool m_synced = false;
    bool m_exchanged = false;
};

} // namespace platform
