/*
 * Replaces a set of files with their working versions as one journaled step, which a later run can
 * finish or undo after a crash. begin writes the journal: the tail offsets, and for each pair its
 * file, working and kept paths with the device and inode of the new and the replaced version. put
 * then swaps each pair into place. carryTail copies onto the new log what the old log gained after
 * it was read, and commit syncs the folders, drops the journal and removes the old versions.
 * finish reads a journal left behind and goes forward or rolls back, and the hook can veto any
 * step with an errno.
 */
#include "dravik/core/shrink_transaction.h"

#include "platform/files.h"
#include "platform/posix_io.h"
#include "platform/temp_file.h"
#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace dravik {

namespace {

// Every journal starts with this line, and read rejects a file whose first line is anything else.
constexpr const char *JournalHead = "Dravik shrink 1";

// A path as one word of the journal: blanks, controls and "%" as "%XX".
std::string encodePath(const std::string &path)
{
    std::string word;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Space, control bytes, "%" and DEL are escaped so that each path becomes one
        // whitespace-free word for the >> reads in read; for example "My Logs" becomes
        // "My%20Logs".
        if (byte <= 32 || byte == '%' || byte == 127) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            word += escape;
        } else {
            word += c;
        }
    }
    return word;
}

bool decodePath(const std::string &word, std::string &path)
{
    path.clear();
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            path += word[i];
            continue;
        }
        // A "%" must be followed by two more characters, so index i + 2 has to exist.
        if (i + 2 >= word.size())
            return false;
        unsigned value = 0;
        if (std::sscanf(word.substr(i + 1, 2).c_str(), "%2x", &value) != 1)
            return false;
        path += static_cast<char>(value);
        // Example: "%20" appends a space, and i skips past the two hex digits.
        i += 2;
    }
    // An empty decoded path counts as a broken word.
    return !path.empty();
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    // The folder keeps its trailing "/"; a bare name with no "/" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool nameFree(const std::string &path)
{
    struct stat info;
    // Only a definite ENOENT counts as free, and any other lstat failure does not. Because lstat
    // does not follow symbolic links, a dangling link still holds the name.
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Removes the name when it still leads to file id.
void removeIf(const FileStepHook &hook, const std::string &path, const FileId &id)
{
    struct stat info;
    // Matching device and inode leaves alone any file put at the name since the journal was
    // written; an unknown id removes nothing.
    if (id.known() && ::lstat(path.c_str(), &info) == 0 && FileId::of(info) == id
        && FileStepAllowed(hook, FileStep::Remove, path))
        ::unlink(path.c_str());
}

bool rename(const FileStepHook &hook, const std::string &from, const std::string &to, bool replace)
{
    if (!FileStepAllowed(hook, FileStep::Rename, to))
        return false;
    // With replace false the rename fails rather than overwrite an existing name; the hook is
    // asked with the destination path.
    return replace ? platform::renameFile(from, to) : platform::renameNoReplace(from, to);
}

bool readAt(int fd, char *buffer, std::size_t size, off_t at, std::size_t &got)
{
    for (;;) {
        // pread reads at the given offset without moving the descriptor's position, and EINTR
        // retries. got may be less than size, and a count of 0 means end of file.
        const ssize_t count = ::pread(fd, buffer, size, at);
        if (count >= 0) {
            got = static_cast<std::size_t>(count);
            return true;
        }
        if (errno != EINTR)
            return false;
    }
}

} // namespace

bool FileStepAllowed(const FileStepHook &hook, FileStep step, const std::string &path)
{
    // With no hook every step is allowed; a nonzero hook result becomes errno, so callers see it
    // like a failed system call.
    if (!hook)
        return true;
    const int error = hook(step, path);
    if (error == 0)
        return true;
    errno = error;
    return false;
}

ShrinkTransaction::ShrinkTransaction(std::string journal, FileStepHook hook)
    : m_journal(std::move(journal))
    , m_hook(std::move(hook))
{ }

void ShrinkTransaction::setTail(std::int64_t bytesRead, std::int64_t newLogSize)
{
    m_bytesRead = bytesRead;
    m_newLogSize = newLogSize;
}

bool ShrinkTransaction::begin()
{
    std::ostringstream text;
    // Example journal: "Dravik shrink 1", then "tail 5000 3200", one "pair" line per file with the
    // new and replaced ids and three encoded paths, then "end".
    text << JournalHead << "\ntail " << m_bytesRead << ' ' << m_newLogSize << '\n';
    for (const Pair &pair : m_pairs) {
        text << "pair " << pair.next.device << ' ' << pair.next.inode << ' ' << pair.replaced.device << ' '
             << pair.replaced.inode << ' ' << encodePath(pair.file) << ' ' << encodePath(pair.working) << ' '
             << encodePath(pair.kept) << '\n';
    }
    text << "end\n";
    const std::string bytes = text.str();
    // Whole or not at all: written beside its name, put on the disk and renamed into place.
    platform::TempFile temp(m_journal);
    // The bytes are synced before the rename that gives the journal its name, so read never sees
    // part of one; the chain stops at the first false.
    return temp.create(0600) && temp.writeAll(bytes.data(), bytes.size())
        && FileStepAllowed(m_hook, FileStep::Sync, m_journal) && temp.sync()
        && FileStepAllowed(m_hook, FileStep::Rename, m_journal) && temp.commit(false);
}

bool ShrinkTransaction::read()
{
    std::string bytes;
    try {
        // A journal that is missing or cannot be read counts as invalid.
        bytes = platform::readWholeFile(m_journal);
    } catch (const std::exception &) {
        return false;
    }
    std::istringstream lines(bytes);
    std::string line;
    if (!std::getline(lines, line) || line != JournalHead)
        return false;
    bool ended = false;
    bool tailRead = false;
    // Lines after "end" are not read. An unknown line kind, or a pair line that does not parse or
    // decode, rejects the whole journal.
    while (std::getline(lines, line) && !ended) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "end") {
            ended = true;
        } else if (kind == "tail") {
            tailRead = static_cast<bool>(words >> m_bytesRead >> m_newLogSize);
        } else if (kind == "pair") {
            Pair pair;
            std::string file;
            std::string working;
            std::string kept;
            if (!(words >> pair.next.device >> pair.next.inode >> pair.replaced.device >> pair.replaced.inode
                    >> file >> working >> kept)
                || !decodePath(file, pair.file) || !decodePath(working, pair.working)
                || !decodePath(kept, pair.kept))
                return false;
            m_pairs.push_back(pair);
        } else {
            return false;
        }
    }
    // A valid journal needs its end line, which shows it was written whole, a parsed tail line and
    // at least one pair; carryTail and finish take the last pair to be the log.
    return ended && tailRead && !m_pairs.empty();
}

void ShrinkTransaction::removeJournal()
{
    if (FileStepAllowed(m_hook, FileStep::Remove, m_journal) && ::unlink(m_journal.c_str()) == 0)
        platform::syncFolder(folderOf(m_journal));
}

ShrinkTransaction::Where ShrinkTransaction::locate(const Pair &pair, const FileId &id)
{
    if (!id.known())
        return Where::Nowhere;
    // The three names are tried in this order, and the first whose device and inode match is
    // returned.
    for (const Where where : { Where::File, Where::Working, Where::Kept }) {
        struct stat info;
        if (::lstat(pathAt(pair, where).c_str(), &info) == 0 && FileId::of(info) == id)
            return where;
    }
    return Where::Nowhere;
}

const std::string &ShrinkTransaction::pathAt(const Pair &pair, Where where)
{
    switch (where) {
    case Where::Working:
        return pair.working;
    case Where::Kept:
        return pair.kept;
    default:
        return pair.file;
    }
}

ShrinkTransaction::Put ShrinkTransaction::put(
    std::size_t index, const std::function<bool(const struct stat &)> &asAwaited)
{
    const Pair &pair = m_pairs[index];
    // An unknown replaced id means no file stood at the name when the journal was written.
    if (!pair.replaced.known()) {
        // Nothing to keep; a file put there meanwhile is not replaced.
        if (rename(m_hook, pair.working, pair.file, false))
            return Put::Done;
        // EEXIST means a file appeared at the name meanwhile, reported as Changed rather than as a
        // failure.
        return errno == EEXIST ? Put::Changed : Put::Failed;
    }
    struct stat info;
    // The name must still hold the version recorded in the journal; otherwise nothing is touched.
    if (::lstat(pair.file.c_str(), &info) != 0 || FileId::of(info) != pair.replaced)
        return Put::Changed;
    Where aside = Where::Working;
    // An atomic exchange leaves the old version at the working path. Where the file system cannot
    // exchange, the old version is renamed to kept and the working file to the name, which leaves
    // the name free for a moment.
    if (!FileStepAllowed(m_hook, FileStep::Exchange, pair.file)
        || !platform::exchangeFiles(pair.working, pair.file)) {
        if (!platform::exchangeUnsupported(errno))
            return Put::Failed;
        if (!rename(m_hook, pair.file, pair.kept, false))
            return Put::Failed;
        if (!rename(m_hook, pair.working, pair.file, false)) {
            const bool taken = errno == EEXIST;
            // If the second rename fails, the old version is moved back from kept without
            // replacing whatever took the name.
            platform::renameNoReplace(pair.kept, pair.file);
            return taken ? Put::Changed : Put::Failed;
        }
        aside = Where::Kept;
    }
    // What went aside is what was at the name in the last instant: it must be the file replaced.
    const std::string &out = pathAt(pair, aside);
    // Another file could have taken the name between the check above and the swap. If the version
    // moved aside is not the recorded one, or asAwaited rejects its stat, it is put back over the
    // name and the caller gets Changed.
    if (::lstat(out.c_str(), &info) != 0 || FileId::of(info) != pair.replaced
        || (asAwaited && !asAwaited(info))) {
        platform::renameFile(out, pair.file);
        return Put::Changed;
    }
    return Put::Done;
}

bool ShrinkTransaction::carryTail()
{
    const Pair &log = m_pairs.back();
    const std::string &newLog = log.file;
    if (!FileStepAllowed(m_hook, FileStep::Write, newLog))
        return false;
    const Where oldAt = locate(log, log.replaced);
    // If the old log is not at the working or kept path, there is nothing to copy and the step
    // succeeds.
    if (oldAt != Where::Working && oldAt != Where::Kept)
        return true; // no old log beside the new one: nothing left to carry
    const platform::FileDescriptor oldLog(
        ::open(pathAt(log, oldAt).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    platform::FileDescriptor out(
        ::open(newLog.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat oldInfo;
    struct stat outInfo;
    // Both descriptors must be the recorded versions, and the new log must be at least as long as
    // what the shrink wrote, so bytes are never appended to a different file.
    if (oldLog.get() < 0 || out.get() < 0 || ::fstat(oldLog.get(), &oldInfo) != 0
        || ::fstat(out.get(), &outInfo) != 0 || FileId::of(oldInfo) != log.replaced
        || FileId::of(outInfo) != log.next || outInfo.st_size < m_newLogSize)
        return false;
    // A run that was killed while it carried the tail has put some of it there already: only the
    // rest is added, so that no line is there twice.
    std::vector<char> have(std::size_t(1) << 16);
    std::vector<char> tail(have.size());
    // The old log's bytes from bytesRead on are the tail. Example: with bytesRead 5000, newLogSize
    // 3200 and the new log now 3300 bytes, the 100 bytes at 3200 are compared with old bytes 5000
    // to 5099 and, if they match, copying resumes at 5100.
    off_t from = m_bytesRead;
    for (off_t at = m_newLogSize; at < outInfo.st_size;) {
        std::size_t gotHave = 0;
        std::size_t gotTail = 0;
        if (!readAt(out.get(), have.data(), have.size(), at, gotHave)
            || !readAt(oldLog.get(), tail.data(), gotHave, from, gotTail))
            return false;
        const std::size_t same = std::size_t(
            std::mismatch(have.begin(), have.begin() + std::ptrdiff_t(gotTail), tail.begin()).first
            - have.begin());
        from += off_t(same);
        // The comparison stops at the first differing byte or at an empty read.
        if (same < gotHave || gotHave == 0)
            break;
        at += off_t(gotHave);
    }
    // Copies the rest of the old log's tail onto the new log's end (O_APPEND) until a read returns
    // nothing.
    for (;;) {
        std::size_t got = 0;
        if (!readAt(oldLog.get(), tail.data(), tail.size(), from, got))
            return false;
        if (got == 0)
            break;
        if (!platform::writeAll(out.get(), std::string_view(tail.data(), got)))
            return false;
        from += off_t(got);
    }
    // Closing by hand lets a failed close count as a failure of the step.
    return FileStepAllowed(m_hook, FileStep::Sync, newLog) && ::fsync(out.get()) == 0
        && ::close(out.release()) == 0;
}

void ShrinkTransaction::commit()
{
    // The swaps reach the disk before the journal that could undo them goes.
    std::vector<std::string> folders;
    // Each distinct folder of a file or working path is synced once, so the renames are on disk
    // before the journal is removed.
    for (const Pair &pair : m_pairs) {
        for (const std::string *path : { &pair.file, &pair.working }) {
            if (std::find(folders.begin(), folders.end(), folderOf(*path)) == folders.end())
                folders.push_back(folderOf(*path));
        }
    }
    for (const std::string &folder : folders)
        platform::syncFolder(folder);
    removeJournal();
    // Old versions are deleted only after the journal is gone; removeIf skips any name that no
    // longer holds the replaced version.
    for (const Pair &pair : m_pairs) {
        removeIf(m_hook, pair.working, pair.replaced);
        removeIf(m_hook, pair.kept, pair.replaced);
    }
}

bool ShrinkTransaction::putBack(const Pair &pair)
{
    const Where next = locate(pair, pair.next);
    if (!pair.replaced.known()) {
        // Nothing was there before.
        if (next == Where::File)
            return FileStepAllowed(m_hook, FileStep::Remove, pair.file) && ::unlink(pair.file.c_str()) == 0;
        return true;
    }
    const Where replaced = locate(pair, pair.replaced);
    // The replaced version already holds the name, so this pair has nothing to undo.
    if (replaced == Where::File)
        return true;
    if (replaced == Where::Nowhere)
        return next != Where::File; // the version replaced is gone: nothing to put back over
    const std::string &aside = pathAt(pair, replaced);
    // The new version at the name is overwritten by the old version set aside.
    if (next == Where::File)
        return rename(m_hook, aside, pair.file, true);
    if (nameFree(pair.file))
        return rename(m_hook, aside, pair.file, false);
    // Another file took the name while it was free (the game starts a log anew when it finds none):
    // its lines follow the replaced version's.
    return appendWhole(pair.file, aside) && rename(m_hook, aside, pair.file, true);
}

// Appends all of from to the end of to, which is opened for append so every write lands at its
// end.
bool ShrinkTransaction::appendWhole(const std::string &from, const std::string &to)
{
    if (!FileStepAllowed(m_hook, FileStep::Write, to))
        return false;
    const platform::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    platform::FileDescriptor out(::open(to.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info;
    // from must be a regular file; after this, info holds to's stat for the size used below.
    if (in.get() < 0 || out.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || ::fstat(out.get(), &info) != 0)
        return false;
    // The lines added start a line of their own.
    char last = '\n';
    // Example: if to ends in "x", "\r\n" is written first so that from's first line does not join
    // to's last one; an empty to, or one ending in a newline byte, gets nothing.
    if (info.st_size > 0 && ::pread(out.get(), &last, 1, info.st_size - 1) != 1)
        return false;
    if (last != '\n' && last != '\r' && !platform::writeAll(out.get(), "\r\n"))
        return false;
    std::vector<char> buffer(std::size_t(1) << 16);
    for (off_t at = 0;;) {
        std::size_t got = 0;
        if (!readAt(in.get(), buffer.data(), buffer.size(), at, got))
            return false;
        if (got == 0)
            break;
        if (!platform::writeAll(out.get(), std::string_view(buffer.data(), got)))
            return false;
        at += off_t(got);
    }
    return FileStepAllowed(m_hook, FileStep::Sync, to) && ::fsync(out.get()) == 0
        && ::close(out.release()) == 0;
}

bool ShrinkTransaction::putForward(const Pair &pair)
{
    const Where next = locate(pair, pair.next);
    // The new version already holds the name.
    if (next == Where::File)
        return true;
    // The new version cannot be found, so going forward is impossible.
    if (next == Where::Nowhere)
        return false;
    // The file holds the version replaced, which the new one holds, or nothing.
    if (pair.replaced.known() && locate(pair, pair.replaced) == Where::File)
        return rename(m_hook, pathAt(pair, next), pair.file, true);
    // Otherwise the name must be free; a foreign file there makes the move fail.
    return nameFree(pair.file) && rename(m_hook, pathAt(pair, next), pair.file, false);
}

bool ShrinkTransaction::rollBack()
{
    bool back = true;
    // Pairs are undone in reverse order. putBack comes before && so every pair is tried even after
    // one fails.
    for (auto pair = m_pairs.rbegin(); pair != m_pairs.rend(); ++pair)
        back = putBack(*pair) && back;
    // Kept until everything is back, so that the next run can finish what this one could not.
    if (back)
        removeJournal();
    return back;
}

bool ShrinkTransaction::finish(const std::string &journal, const FileStepHook &hook)
{
    // No journal means no unfinished transaction.
    if (nameFree(journal))
        return true;
    ShrinkTransaction transaction(journal, hook);
    if (!transaction.read())
        return false;
    const Pair &log = transaction.m_pairs.back();
    // If the log's new version holds its name, every pair is moved forward and the tail is
    // carried; otherwise everything is rolled back.
    if (locate(log, log.next) == Where::File) {
        for (const Pair &pair : transaction.m_pairs) {
            if (!transaction.putForward(pair))
                return false;
        }
        if (!transaction.carryTail())
            return false;
        transaction.commit();
        return true;
    }
    if (!transaction.rollBack())
        return false;
    // After a rollback, the new versions still at the working paths are deleted.
    for (const Pair &pair : transaction.m_pairs)
        removeIf(hook, pair.working, pair.next);
    return true;
}

} // namespace dravik
