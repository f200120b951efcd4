#pragma once

// The end of a shrink run as one transaction over the files it renews: the backup (or, when the
// backup cannot be renewed, the fallback backup), the chat file and the log. All of them take their
// new versions or none does, also when the run is killed on the way, so that the next run never
// builds on a half-done one (a backup that holds the lines of a log that was not shrunk would take
// them again, and would miss the lines the game adds after them).
//
// Each new version is written whole beside its file first (TEMPBACKUP_, NEWCHAT_, NEWLOG_) and put
// on the disk. A journal beside them (".SHRINK_" + the log's ".txt" name) then names each pair: the
// file, its new version, the name a replaced version is kept under, and which file (device and
// inode) the new and the replaced version are. Then each new version is swapped with its file in
// one step (renameat2 RENAME_EXCHANGE), the log last, so that the replaced version is kept under the
// new version's name; where the file system cannot swap, the file is renamed aside to its kept name
// (".KEPT_" + its name) and the new version renamed into its place. Once the log is in place, what
// the game added to the old log meanwhile is carried over into the new one. Removing the journal
// commits; the replaced versions go after it. A failure before that puts each replaced version
// back.
//
// A run killed on the way leaves the journal, and the next run's set-up finishes what it began,
// finding each file by its inode: forward once the new log is in place (the rest of the old log's
// unread tail is carried over, the replaced versions removed), else back. Where the file system
// cannot swap, a log's name is free for a moment; a file the game started there meanwhile is kept
// after the old log when that is put back. So without a journal no
// working file holds the only copy of a line: it is a new version that is not in place, made from
// files that still are, or a version that a commit replaced by one that holds its lines (the old
// log's raw lines are in the new backup, when backups are kept, and its unread tail in the new log).

#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace dravik {

enum class FileStep { Copy, Write, Sync, Exchange, Rename, Remove };

// Called before each step of a shrink run's files with the file it works on; a result other than 0
// makes the step fail with that errno. Tests put in failures there, or change the files.
using FileStepHook = std::function<int(FileStep step, const std::string &path)>;

// False, errno set, when the hook fails the step.
bool FileStepAllowed(const FileStepHook &hook, FileStep step, const std::string &path);

// Which file a name leads to.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;

    static FileId of(const struct stat &info) { return { info.st_dev, info.st_ino }; }
    bool known() const { return inode != 0; }
    bool operator==(const FileId &) const = default;
};

class ShrinkTransaction
{
public:
    struct Pair
    {
        std::string file; // the file renewed (where a link at its name leads)
        std::string working; // its new version, until the swap; then the replaced version
        std::string kept; // the replaced version, where the file system cannot swap
        FileId next; // the new version
        FileId replaced; // the file it replaces; unknown when nothing was there
    };

    enum class Put { Done, Failed, Changed };

    ShrinkTransaction(std::string journal, FileStepHook hook);
    ShrinkTransaction(const ShrinkTransaction &) = delete;
    ShrinkTransaction &operator=(const ShrinkTransaction &) = delete;

    // The pairs in the order they are put in place; the log's is the last.
    void add(const Pair &pair) { m_pairs.push_back(pair); }
    // The bytes of the old log that the new log was made from, and the new log's size.
    void setTail(std::int64_t bytesRead, std::int64_t newLogSize);

    // Writes the journal; false when it cannot be, with nothing replaced.
    bool begin();
    // Puts the new version of pair index in place, keeping the version it replaces. Changed: the
    // file swapped out was not the one replaced, or asAwaited refused it; it is back in its place.
    Put put(std::size_t index, const std::function<bool(const struct stat &)> &asAwaited = {});
    // Appends to the new log what the old log holds beyond the bytes read, and puts it on the disk.
    bool carryTail();
    // Removes the journal, then the replaced versions.
    void commit();
    // Puts each replaced version back, over its new version where that is in place; the new
    // versions not in place stay at their names. The journal goes once all are back.
    bool rollBack();

    // Finishes the transaction that a killed run left in journal, forward or back. True when there
    // was none, or it is finished.
    static bool finish(const std::string &journal, const FileStepHook &hook);

private:
    enum class Where { Nowhere, File, Working, Kept };

    static Where locate(const Pair &pair, const FileId &id);
    static const std::string &pathAt(const Pair &pair, Where where);
    bool putBack(const Pair &pair);
    // Appends the regular file from to the file to, on a line of its own, and puts it on the disk.
    bool appendWhole(const std::string &from, const std::string &to);
    bool putForward(const Pair &pair);
    bool read();
    void removeJournal();

    std::string m_journal;
    FileStepHook m_hook;
    std::vector<Pair> m_pairs;
    std::int64_t m_bytesRead = 0;
    std::int64_t m_newLogSize = 0;
};

} // namespace dravik
