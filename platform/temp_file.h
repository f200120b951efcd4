#pragma once

// A temporary file beside a target, renamed over the target on commit, so that the target is
// either the old file or the complete new one. Removed again unless committed. Failures leave the
// reason in errno.

#include <string>
#include <sys/types.h>

namespace platform {

// The file that a replace of path should write: the file a symbolic link at path leads to, so that
// the link stays a link; path itself when it is no link or leads nowhere.
std::string linkTarget(const std::string &path);

class TempFile
{
public:
    explicit TempFile(std::string target);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Creates a fresh hidden file in the target's folder, mode as for a new file (umask applies).
    bool create(mode_t mode = 0666);
    int fd() const { return m_fd; }

    // Writes all of data, retrying short writes.
    bool writeAll(const char *data, std::size_t size);

    // Gives the file the permission bits of mode (07777 of it), whatever the umask.
    bool setMode(mode_t mode);
    // Gives the file this owner and group where they differ from ours. Only a privileged user may,
    // so a refusal is not a failure: the file then stays ours.
    void keepOwner(uid_t owner, gid_t group);

    // Syncs, closes and renames onto the target; with replace false an existing target fails
    // with EEXIST and stays as it is.
    bool commit(bool replace);

private:
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
};

} // namespace platform
