#include "platform/ini_file.h"

#include "platform/display_name.h"
#include "platform/file_lock.h"
#include "platform/ini_document.h"
#include "platform/posix_io.h"
#include "platform/temp_file.h"
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace platform {

namespace {

// Bytes kept where they are put until clear: blocks that never move, so that views of them stay
// valid, and one allocation for many short names and values.
class ByteStore
{
public:
    std::string_view add(std::string_view text)
    {
        if (text.empty())
            return {};
        if (text.size() > blockSize / 4) {
            m_large.emplace_back(text);
            return m_large.back();
        }
        if (m_blocks.empty() || blockSize - m_used < text.size()) {
            m_blocks.push_back(std::make_unique<char[]>(blockSize));
            m_used = 0;
        }
        char *at = m_blocks.back().get() + m_used;
        std::copy(text.begin(), text.end(), at);
        m_used += text.size();
        return std::string_view(at, text.size());
    }
    void clear()
    {
        m_blocks.clear();
        m_large.clear();
        m_used = 0;
    }

private:
    static constexpr std::size_t blockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0;
    std::list<std::string> m_large;
};

} // namespace

class IniFile::Document
{
public:
    IniDocument content;
    // False when the file exists but could not be read: such a file is never overwritten.
    bool readable = true;
    bool exists = false;
    bool changed = false;
    // Set for a file read whole (its stamp the same before and after the read) or, for a kept
    // commit, as it was written: the file as read, and when its inode last changed.
    bool stamped = false;
    IniFile::Stamp stamp;
    std::int64_t changedAt = 0;
    bool emptyRead = false;
    // Whether no program, or some program, had the file open for writing when it had been read
    // (neither, where that could not be told).
    bool closed = false;
    bool writing = false;
    // Whether the file as it was read ended with a line end.
    bool endsWithLineEnd = false;
    // The writes of an open group, made again on the file as it is when the group is committed,
    // unless the file is still the one the group started from. Each names its section by its place
    // in sections, so that the keys of a section share one copy of its name. Names and values are
    // views of bytes, which stay where they are, so that they can be looked up by view.
    struct Logged
    {
        Edit::Kind kind;
        std::size_t section;
        std::string_view key;
        std::string_view value;
    };
    ByteStore bytes;
    // A deque: a group of many writes grows it without moving what it holds.
    std::deque<Logged> log;
    std::vector<std::string_view> sections;
    std::unordered_map<std::string_view, std::size_t> sectionAt;
    // By the number of the line it wrote in content: the write that last set that line, kept
    // while nothing was deleted or erased since (from fresh on). A key set again by the same names
    // only changes that write's value, so a long group keeps one write a key.
    static constexpr std::size_t noWrite = static_cast<std::size_t>(-1);
    std::vector<std::size_t> setAt;
    std::size_t fresh = 0;

    std::vector<Edit> edits() const
    {
        std::vector<Edit> result;
        result.reserve(log.size());
        for (const Logged &logged : log)
            result.push_back(Edit { logged.kind, sections[logged.section], logged.key, logged.value });
        return result;
    }
    void forgetLog()
    {
        // Swapped out, not cleared: a group of many writes leaves no large tables behind.
        decltype(setAt)().swap(setAt);
        fresh = 0;
        decltype(sectionAt)().swap(sectionAt);
        decltype(log)().swap(log);
        decltype(sections)().swap(sections);
        bytes.clear();
    }

    // True when later, a read of the file the group is to be made again on, still holds what the
    // group read: every section and key that reads of it found, apart from those the group's edits
    // concern, and a line end at the end if it had one. A file read while a program rewrites it in
    // place (truncated, or cut short) lacks some of it, or ends in the middle of a line; a whole
    // one holds it, also when a program changed values or added keys meanwhile (the suite's other
    // writers may, under the lock).
    bool heldBy(const Document &later, const std::vector<Edit> &groupEdits) const
    {
        if (endsWithLineEnd && !later.endsWithLineEnd)
            return false;
        // Names in IniDocument::matchName form: the sections written in or erased, the keys
        // ("section\nkey") set or deleted, the sections erased.
        std::unordered_set<std::string> touchedSections;
        std::unordered_set<std::string> touchedKeys;
        std::unordered_set<std::string> erasedSections;
        for (const Edit &edit : groupEdits) {
            const std::string section = IniDocument::matchName(edit.section);
            touchedSections.insert(section);
            if (edit.kind == Edit::Kind::Erase)
                erasedSections.insert(section);
            else
                touchedKeys.insert(section + '\n' + IniDocument::matchName(edit.key));
        }
        return later.content.holds(
            content, [&](const std::string &section) { return touchedSections.contains(section); },
            [&](const std::string &section, const std::string &key) {
                return erasedSections.contains(section) || touchedKeys.contains(section + '\n' + key);
            });
    }
};

// Makes one write on doc; true when it changed something.
bool IniFile::apply(
    Edit::Kind kind, std::string_view section, std::string_view key, std::string_view value, Document &doc)
{
    switch (kind) {
    case Edit::Kind::Set:
        doc.content.setValue(section, key, value);
        return true;
    case Edit::Kind::Delete:
        return doc.content.deleteKey(section, key);
    case Edit::Kind::Erase:
        // A missing file is created empty, as the profile functions do; an absent section in an
        // existing file needs no write.
        return doc.content.eraseSection(section) || !doc.exists;
    }
    return false;
}

namespace {

// The profile functions' read buffer of 2048 bytes leaves room for 2047 characters.
constexpr std::size_t maxReadLength = 2047;

std::atomic<std::int64_t> quietMilliseconds { 100 };
std::atomic<std::int64_t> settleMilliseconds { 3000 };

enum class ReadResult { Read, Missing, Failed };

// The file as found by stat: its stamp, and when its inode last changed (any write, truncation or
// change of attributes sets that time, and no program can set it back).
struct FileState
{
    IniFile::Stamp stamp;
    std::int64_t changedAt = 0;
    bool operator==(const FileState &) const = default;
};

FileState stateOf(const struct stat &info)
{
    FileState state;
    state.stamp.device = static_cast<std::uint64_t>(info.st_dev);
    state.stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    state.stamp.size = static_cast<std::int64_t>(info.st_size);
    state.stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.changedAt = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return state;
}

// The state of the file the name leads to; false when there is none.
bool currentState(const std::string &fileName, FileState &state)
{
    struct stat info
    {
    };
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    state = stateOf(info);
    return true;
}

bool currentStamp(const std::string &fileName, IniFile::Stamp &stamp)
{
    FileState state;
    if (!currentState(fileName, state))
        return false;
    stamp = state.stamp;
    return true;
}

// Whether a process has the file open as fd (for reading) open for writing: the system grants a read
// lease only when none has. Unknown where that cannot be told (a file of another user, a file
// system without leases). The lease is let go at once; were a program to open the file for writing
// in between, the system would signal this one: with SIGWINCH, ignored unless handled, in place of
// SIGIO, which would end it.
enum class Writers { None, Some, Unknown };

Writers openForWriting(int fd)
{
    if (::fcntl(fd, F_SETSIG, SIGWINCH) != 0)
        return Writers::Unknown;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN ? Writers::Some : Writers::Unknown;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return Writers::None;
}

// Reads the file open as fd from its start. whole: the file did not change while it was read;
// writers: whether it was open for writing anywhere when the read ended.
ReadResult readOpen(int fd, std::string &bytes, FileState &state, bool &whole, Writers &writers)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ReadResult::Failed;
    state = stateOf(info);
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    if (::lseek(fd, 0, SEEK_SET) != 0 || !readAll(fd, bytes))
        return ReadResult::Failed;
    writers = openForWriting(fd);
    struct stat after
    {
    };
    whole = ::fstat(fd, &after) == 0 && stateOf(after) == state;
    return ReadResult::Read;
}

ReadResult readBytes(
    const std::string &path, std::string &bytes, FileState &state, bool &whole, Writers &writers)
{
    // O_NONBLOCK keeps a FIFO in place of the file from blocking the open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    return readOpen(fd.get(), bytes, state, whole, writers);
}

std::int64_t realTimeNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// What this process knows for sure of each file: the last version of it that it wrote, or read
// once it had settled. A file still so stamped holds just those bytes, whole, and needs no waiting
// for; a changed one may be trusted before it has settled for long only when it still holds what
// this version held.
class KnownVersions
{
public:
    struct Known
    {
        IniFile::Stamp stamp;
        std::shared_ptr<const std::string> bytes;
    };
    void remember(const std::string &fileName, const IniFile::Stamp &stamp, std::string bytes)
    {
        auto shared = std::make_shared<const std::string>(std::move(bytes));
        const std::lock_guard lock(m_mutex);
        m_known[fileName] = Known { stamp, std::move(shared) };
    }
    std::optional<Known> find(const std::string &fileName)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_known.find(fileName);
        if (found == m_known.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, Known> m_known;
};

KnownVersions &knownVersions()
{
    static KnownVersions known;
    return known;
}

std::mutex replaceHookMutex;
std::function<void(const std::string &)> replaceHook;

enum class Replaced { Yes, Failed, FileChanged };

// Writes bytes to a new file beside the target and renames it over the target, so that the
// target is either the old file or the new one. Failed, with nothing changed, on any failure;
// FileChanged, with nothing changed, when the file no longer is the one read (as base: missing when
// base is null) at the last moment before the rename. written gets the stamp of the new file,
// replacedFile the file renamed over, still open, so that a write into it up to the rename (or
// after, through a descriptor another program keeps) can be seen.
Replaced replaceFile(const std::string &fileName, std::string_view bytes, const IniFile::Stamp *base,
    IniFile::Stamp &written, std::unique_ptr<FileDescriptor> &replacedFile)
{
    ReplacedFile replaced;
    if (!findReplacedFile(fileName, replaced))
        return Replaced::Failed;
    // 0666 lets the umask decide the mode of a new file, as for any file the user creates.
    TempFile temp(replaced.target);
    if (!temp.create(0666) || !temp.writeAll(bytes.data(), bytes.size()))
        return Replaced::Failed;
    if (replaced.exists && !temp.keepAttributes(replaced.info))
        return Replaced::Failed;
    // Taken before the rename, which moves the file but changes neither its data nor its stamp.
    struct stat tempInfo
    {
    };
    if (::fstat(temp.fd(), &tempInfo) != 0 || !temp.sync())
        return Replaced::Failed;
    written = stateOf(tempInfo).stamp;
    // A program outside the suite may have rewritten the file while this one was written and
    // synced: its version is not replaced by one built on the file before it. Checked last, right
    // before the rename.
    auto current
        = std::make_unique<FileDescriptor>(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const bool exists = current->get() >= 0;
    if (!exists && errno != ENOENT && errno != ENOTDIR)
        return Replaced::Failed;
    struct stat info
    {
    };
    if (exists && (::fstat(current->get(), &info) != 0 || !S_ISREG(info.st_mode)))
        return Replaced::Failed;
    if (exists != (base != nullptr) || (base && stateOf(info).stamp != *base))
        return Replaced::FileChanged;
    {
        const std::lock_guard lock(replaceHookMutex);
        if (replaceHook)
            replaceHook(fileName);
    }
    if (!exists) {
        // A file another program put there meanwhile is not replaced.
        if (temp.commit(false))
            return Replaced::Yes;
        return errno == EEXIST ? Replaced::FileChanged : Replaced::Failed;
    }
    // Swapped, where the file system can, so that a file another program renamed there at the last
    // moment is the one seen as replaced, and kept.
    int swapped = -1;
    if (temp.exchange(swapped)) {
        replacedFile = std::make_unique<FileDescriptor>(swapped);
        return Replaced::Yes;
    }
    if (errno == ENOENT)
        return Replaced::FileChanged;
    if ((errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) || !temp.commit(true))
        return Replaced::Failed;
    replacedFile = std::move(current);
    return Replaced::Yes;
}

// The stamp of the file open as fd now; the default stamp when it cannot be had.
IniFile::Stamp stampOf(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return IniFile::Stamp {};
    return stateOf(info).stamp;
}

// Whether a read of a file may be built on (see the class comment): Yes; Wait, for it may still be
// changing; Lost: it has settled, but no longer holds what it must.
enum class Trust { Yes, Wait, Lost };

// exists, whole, closed, writing, emptyRead, stamp, changedAt: the read; agreed: an earlier read, at least
// the quiet time before, gave the same state and bytes; held: whether the read holds what was known of the
// file, nothing when nothing was; mustHold: a settled read that does not is Lost, not Yes.
Trust trustOf(const std::string &fileName, bool exists, bool whole, bool closed, bool writing, bool emptyRead,
    const IniFile::Stamp &stamp, std::int64_t changedAt, bool agreed,
    const std::function<std::optional<bool>()> &held, bool mustHold)
{
    if (!exists)
        return Trust::Yes;
    if (!whole)
        return Trust::Wait;
    const std::optional<KnownVersions::Known> known = knownVersions().find(fileName);
    const std::int64_t age = realTimeNow() - changedAt;
    const bool quiet = agreed || age >= std::chrono::nanoseconds(iniQuietTime()).count();
    // An empty file that a program still has open for writing was truncated to be written anew,
    // however long that program pauses.
    if (emptyRead && writing && !(known && known->stamp == stamp))
        return Trust::Wait;
    // A file that no program has open for writing any more, or that was left alone for the whole
    // settle limit (no writer pauses that long), is a whole version.
    if ((known && known->stamp == stamp) || (closed && quiet)
        || age >= std::chrono::nanoseconds(iniSettleLimit()).count())
        return mustHold && !held().value_or(true) ? Trust::Lost : Trust::Yes;
    // A quiet pause alone is no proof: a writer may go on after it. A version that changed since
    // is taken sooner only when it holds what was known of the file.
    if (!quiet)
        return Trust::Wait;
    return held().value_or(false) ? Trust::Yes : Trust::Wait;
}

// How long a write or a load waits for a file: iniSettleLimit() from its start, longer for a file
// that changed during that time, until the limit after that change, never more than twice the limit
// in all. A file that changed once and then settled is so waited for.
class SettleWait
{
public:
    SettleWait()
        : m_start(realTimeNow())
        , m_end(m_start + limit())
    { }
    // A read found the file last changed at changedAt.
    void changedAt(std::int64_t changedAt)
    {
        const std::int64_t quiet = std::chrono::nanoseconds(iniQuietTime()).count();
        m_end = std::max(m_end, std::min(m_start + 2 * limit(), changedAt + limit() + quiet));
    }
    bool over() const { return realTimeNow() >= m_end; }
    // Sleeps for the quiet time or until the end of the wait.
    void sleep() const
    {
        const std::int64_t left = std::max<std::int64_t>(0, m_end - realTimeNow());
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(iniQuietTime(), std::chrono::nanoseconds(left)));
    }

private:
    static std::int64_t limit() { return std::chrono::nanoseconds(iniSettleLimit()).count(); }
    std::int64_t m_start;
    std::int64_t m_end;
};

// Puts the file open as source back at fileName in place of the version ours, written over it.
bool giveBack(const std::string &fileName, int source, const IniFile::Stamp &ours)
{
    std::string bytes;
    FileState state;
    bool whole = false;
    Writers writers = Writers::Unknown;
    if (readOpen(source, bytes, state, whole, writers) != ReadResult::Read)
        return false;
    IniFile::Stamp written;
    std::unique_ptr<FileDescriptor> replaced;
    return replaceFile(fileName, bytes, &ours, written, replaced) == Replaced::Yes;
}

std::string capped(std::string text)
{
    if (text.size() > maxReadLength)
        text.resize(maxReadLength);
    return text;
}

} // namespace

std::chrono::milliseconds iniQuietTime()
{
    return std::chrono::milliseconds(quietMilliseconds.load());
}

std::chrono::milliseconds iniSettleLimit()
{
    return std::chrono::milliseconds(settleMilliseconds.load());
}

void setIniSettleTimes(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
{
    quietMilliseconds = quiet.count();
    settleMilliseconds = limit.count();
}

void setIniReplaceHook(std::function<void(const std::string &fileName)> hook)
{
    const std::lock_guard lock(replaceHookMutex);
    replaceHook = std::move(hook);
}

IniFile::IniFile(std::string fileName)
    : m_fileName(std::move(fileName))
{ }

IniFile::~IniFile() = default;

std::unique_ptr<IniFile::Document> IniFile::load(std::string *raw, int fd) const
{
    auto doc = std::make_unique<Document>();
    std::string bytes;
    FileState state;
    bool whole = false;
    Writers writers = Writers::Unknown;
    switch (fd >= 0 ? readOpen(fd, bytes, state, whole, writers)
                    : readBytes(m_fileName, bytes, state, whole, writers)) {
    case ReadResult::Read:
        doc->content = IniDocument::parse(bytes);
        doc->exists = true;
        doc->stamped = whole;
        doc->closed = writers == Writers::None;
        doc->writing = writers == Writers::Some;
        doc->stamp = state.stamp;
        doc->changedAt = state.changedAt;
        doc->emptyRead = bytes.empty();
        doc->endsWithLineEnd = !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
        if (raw)
            *raw = std::move(bytes);
        break;
    case ReadResult::Missing:
        break;
    case ReadResult::Failed:
        doc->readable = false;
        break;
    }
    return doc;
}

std::unique_ptr<IniFile::Document> IniFile::knownVersion() const
{
    const std::optional<KnownVersions::Known> known = knownVersions().find(m_fileName);
    if (!known)
        return nullptr;
    auto doc = std::make_unique<Document>();
    const std::string &bytes = *known->bytes;
    doc->content = IniDocument::parse(bytes);
    doc->exists = true;
    doc->stamped = true;
    doc->stamp = known->stamp;
    doc->emptyRead = bytes.empty();
    doc->endsWithLineEnd = !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
    return doc;
}

std::unique_ptr<IniFile::Document> IniFile::settledLoad() const
{
    SettleWait wait;
    std::unique_ptr<Document> known;
    bool knownLooked = false;
    std::unique_ptr<Document> previous; // the last read that did not settle
    std::int64_t previousAt = 0;
    for (;;) {
        std::string raw;
        std::unique_ptr<Document> doc = load(&raw);
        if (!doc->readable || !doc->exists)
            return doc;
        const std::int64_t readAt = realTimeNow();
        const bool agreed = previous && previous->stamped && doc->stamped && previous->stamp == doc->stamp
            && previous->changedAt == doc->changedAt && previous->content.bytes() == raw
            && readAt - previousAt >= std::chrono::nanoseconds(iniQuietTime()).count();
        const auto held = [&]() -> std::optional<bool> {
            if (!knownLooked) {
                known = knownVersion();
                knownLooked = true;
            }
            if (!known || known->emptyRead)
                return std::nullopt;
            return known->heldBy(*doc, {});
        };
        if (doc->stamped)
            wait.changedAt(doc->changedAt);
        if (trustOf(m_fileName, true, doc->stamped, doc->closed, doc->writing, doc->emptyRead, doc->stamp,
                doc->changedAt, agreed, held, false)
            == Trust::Yes) {
            if (doc->stamped)
                knownVersions().remember(m_fileName, doc->stamp, std::move(raw));
            return doc;
        }
        if (wait.over()) {
            throw IniUnsettledError("Unable to read " + displayName(m_fileName)
                + ": it keeps changing while it is being read; another program, perhaps the game, is"
                  " writing it. Nothing was read from it or saved to it: try again when the game is not "
                  "running.");
        }
        if (!agreed) {
            previous = std::move(doc);
            previousAt = readAt;
        }
        wait.sleep();
    }
}

void IniFile::store(std::vector<Edit> edits, std::unique_ptr<Document> group)
{
    // Another program (Dravik and Vantor both write eqclient.ini) may write the file at the same
    // time: the file is re-read and replaced under its lock, so that no write is lost.
    ReplaceLock lock;
    switch (lock.lock(linkTarget(m_fileName))) {
    case ReplaceLock::Result::Locked:
        break;
    case ReplaceLock::Result::Busy:
        throw IniError("Unable to write to " + displayName(m_fileName)
            + ": the file is busy, another program keeps it locked. Try again when that program has "
              "finished.");
    case ReplaceLock::Result::Failed:
        throw IniError("Unable to write to " + displayName(m_fileName));
    }
    // Programs outside the suite write without the lock: the file is read until it settles.
    const bool grouped = group != nullptr;
    SettleWait wait;
    // What a single write knows of the file: the last version this process wrote or loaded.
    std::unique_ptr<Document> known;
    bool knownLooked = false;
    std::unique_ptr<Document> previous; // the last read that did not settle
    std::int64_t previousAt = 0;
    // Whether the last read had been left alone for the quiet time, whole, but did not hold what
    // was known of the file (for the message when the wait is over).
    bool quietButNotHeld = false;
    // After a rename over a file that another program wrote in place after it was read (through a
    // descriptor it keeps open, perhaps): that file, still open, which the writes are made again
    // on; the version the write was built on; and what is at the name now, written by us.
    std::unique_ptr<FileDescriptor> source;
    std::unique_ptr<Document> builtOn;
    Stamp ours;
    for (;;) {
        std::unique_ptr<Document> fresh;
        std::string raw;
        const Document *doc = nullptr;
        bool changed = false;
        if (!builtOn) {
            FileState now;
            const bool exists = currentState(m_fileName, now);
            if (group && group->readable && !group->exists && !exists) {
                // Missing when the group began and still missing: the group is the file to write.
                doc = group.get();
                changed = group->changed;
            } else if (group && group->stamped && exists && now.stamp == group->stamp) {
                // A group whose file nobody changed since it was read (once it had settled) already
                // is the file with its writes.
                doc = group.get();
                changed = group->changed;
            }
        }
        if (!doc) {
            // The group's writes are needed only now, to be made again on the file as it is.
            if (group && edits.empty())
                edits = group->edits();
            fresh = load(&raw, source ? source->get() : -1);
            // A file that cannot be read, or could not be replaced anyway, is not waited for.
            ReplacedFile replaceable;
            if (!fresh->readable || !findReplacedFile(m_fileName, replaceable)) {
                for (const Edit &edit : edits)
                    changed = apply(edit.kind, edit.section, edit.key, edit.value, *fresh) || changed;
                if (!changed && !builtOn)
                    return;
                throw IniError("Unable to write to " + displayName(m_fileName));
            }
            const std::int64_t readAt = realTimeNow();
            const bool agreed = previous && previous->stamped && fresh->stamped
                && previous->stamp == fresh->stamp && previous->changedAt == fresh->changedAt
                && previous->content.bytes() == raw
                && readAt - previousAt >= std::chrono::nanoseconds(iniQuietTime()).count();
            if (fresh->exists && fresh->stamped)
                wait.changedAt(fresh->changedAt);
            // The version this read must be consistent with: the one the last write was built on,
            // else the group's read, else the last this process knew.
            const auto held = [&]() -> std::optional<bool> {
                const Document *earlier = builtOn ? builtOn.get() : group.get();
                if (!earlier) {
                    if (!knownLooked) {
                        known = knownVersion();
                        knownLooked = true;
                    }
                    earlier = known.get();
                }
                // A missing or empty version tells nothing of what a later one should hold.
                if (!earlier || !earlier->exists || earlier->emptyRead)
                    return std::nullopt;
                return earlier->heldBy(*fresh, edits);
            };
            const Trust trust = trustOf(m_fileName, fresh->exists, fresh->stamped, fresh->closed,
                fresh->writing, fresh->emptyRead, fresh->stamp, fresh->changedAt, agreed, held, grouped);
            if (trust == Trust::Lost) {
                throw IniUnsettledError("Unable to write to " + displayName(m_fileName)
                    + ": another program, perhaps the game, changed it while it was being saved, and it"
                      " no longer holds all that the save was made on. Nothing was saved: try again when"
                      " the game is not running.");
            }
            if (trust == Trust::Yes) {
                for (const Edit &edit : edits)
                    changed = apply(edit.kind, edit.section, edit.key, edit.value, *fresh) || changed;
                doc = fresh.get();
            } else {
                quietButNotHeld = fresh->stamped
                    && (agreed
                        || readAt - fresh->changedAt >= std::chrono::nanoseconds(iniQuietTime()).count());
                if (!agreed) {
                    previous = std::move(fresh);
                    previousAt = readAt;
                }
            }
        }
        if (doc && !changed && !builtOn) {
            // Nothing to write; a settled read is known from now on.
            if (fresh && fresh->exists && fresh->stamped)
                knownVersions().remember(m_fileName, fresh->stamp, std::move(raw));
            return;
        }
        if (doc) {
            Stamp written;
            std::string bytes = doc->content.bytes();
            const Stamp *base = source ? &ours : doc->exists ? &doc->stamp : nullptr;
            std::unique_ptr<FileDescriptor> replaced;
            switch (replaceFile(m_fileName, bytes, base, written, replaced)) {
            case Replaced::Yes: {
                const bool replacedChanged = replaced && base && stampOf(replaced->get()) != *base;
                const bool sourceChanged = source && stampOf(source->get()) != doc->stamp;
                if (!replacedChanged && !sourceChanged) {
                    if (m_keepCommitted) {
                        std::unique_ptr<Document> kept = fresh ? std::move(fresh) : std::move(group);
                        kept->changed = false;
                        kept->exists = true;
                        kept->forgetLog();
                        kept->stamped = true;
                        kept->stamp = written;
                        kept->emptyRead = bytes.empty();
                        kept->endsWithLineEnd
                            = !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
                        m_kept = std::move(kept);
                    }
                    knownVersions().remember(m_fileName, written, std::move(bytes));
                    return;
                }
                // Another program wrote the file in place after it was read: its newer version, in
                // the file renamed over, is not lost; the writes are made again on it.
                knownVersions().remember(m_fileName, written, std::move(bytes));
                if (group && edits.empty())
                    edits = group->edits();
                if (replacedChanged)
                    source = std::move(replaced);
                builtOn = fresh ? std::move(fresh) : std::move(group);
                ours = written;
                previous.reset();
                break;
            }
            case Replaced::Failed:
                throw IniError("Unable to write to " + displayName(m_fileName));
            case Replaced::FileChanged:
                if (builtOn) {
                    // Another version replaced ours meanwhile: it is the file to build on now.
                    source.reset();
                }
                break;
            }
        }
        if (wait.over()) {
            // A write of ours that another program's version, kept in the file it replaced, could
            // not be made again on is taken back: that version is put back in its place.
            if (source && !giveBack(m_fileName, source->get(), ours)) {
                throw IniUnsettledError("Unable to write to " + displayName(m_fileName)
                    + ": another program, perhaps the game, kept writing it while it was being saved,"
                      " and what it wrote last could not be kept in the file. Close the game and check"
                      " its settings.");
            }
            throw IniUnsettledError("Unable to write to " + displayName(m_fileName)
                + (quietButNotHeld
                        ? ": another program, perhaps the game, changed it while it was being saved, and"
                          " it no longer holds all that the save was made on."
                        : ": it keeps changing while it is being saved; another program, perhaps the game,"
                          " is writing it.")
                + " Nothing was saved: try again when the game is not running.");
        }
        wait.sleep();
    }
}

void IniFile::edit(Edit::Kind kind, std::string_view section, std::string_view key, std::string_view value)
{
    if (!m_pending) {
        m_kept.reset();
        store({ Edit { kind, section, key, value } });
        return;
    }
    Document &group = *m_pending;
    std::size_t line = Document::noWrite;
    if (kind == Edit::Kind::Set) {
        line = group.content.setValue(section, key, value);
        group.changed = true;
    } else {
        group.changed = apply(kind, section, key, value, group) || group.changed;
    }
    // A writer writes key after key of one section: the last section logged is tried first.
    std::size_t sectionNumber = group.sections.size() - 1;
    if (group.sections.empty() || group.sections.back() != section) {
        auto sectionAt = group.sectionAt.find(section);
        if (sectionAt == group.sectionAt.end()) {
            group.sections.push_back(group.bytes.add(section));
            sectionAt = group.sectionAt.emplace(group.sections.back(), group.sections.size() - 1).first;
        }
        sectionNumber = sectionAt->second;
    }
    if (kind != Edit::Kind::Set) {
        group.fresh = group.log.size() + 1;
    } else if (line < group.setAt.size()) {
        // Made again on a changed file, the one write with the last value gives what both did.
        const std::size_t at = group.setAt[line];
        if (at != Document::noWrite && at >= group.fresh && group.log[at].section == sectionNumber
            && group.log[at].key == key) {
            group.log[at].value = group.bytes.add(value);
            return;
        }
    }
    group.log.push_back(
        Document::Logged { kind, sectionNumber, group.bytes.add(key), group.bytes.add(value) });
    if (kind == Edit::Kind::Set) {
        if (line >= group.setAt.size())
            group.setAt.resize(line + 1, Document::noWrite);
        group.setAt[line] = group.log.size() - 1;
    }
}

const IniFile::Document &IniFile::current(std::unique_ptr<Document> &loaded) const
{
    if (m_pending)
        return *m_pending;
    loaded = load();
    return *loaded;
}

std::string IniFile::readString(
    const std::string &section, const std::string &key, const std::string &def) const
{
    std::unique_ptr<Document> loaded;
    if (auto value = current(loaded).content.value(section, key))
        return capped(std::move(*value));
    std::string result = def;
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return capped(std::move(result));
}

std::int32_t IniFile::readInteger(const std::string &section, const std::string &key, std::int32_t def) const
{
    std::string text = readString(section, key, std::string());
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    return strToIntDef(text, def);
}

bool IniFile::readBool(const std::string &section, const std::string &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const std::string &section, const std::string &key, const std::string &value)
{
    edit(Edit::Kind::Set, section, key, value);
}

void IniFile::writeInteger(const std::string &section, const std::string &key, std::int32_t value)
{
    writeString(section, key, intToStr(value));
}

void IniFile::writeBool(const std::string &section, const std::string &key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::readSection(const std::string &section) const
{
    std::unique_ptr<Document> loaded;
    return current(loaded).content.keyNames(section);
}

std::vector<std::string> IniFile::readSections() const
{
    std::unique_ptr<Document> loaded;
    return current(loaded).content.sectionNames();
}

std::vector<std::string> IniFile::readSectionValues(const std::string &section) const
{
    std::unique_ptr<Document> loaded;
    std::vector<std::string> lines = current(loaded).content.keyValueLines(section);
    // Each value went through readString, with its length limit.
    for (std::string &line : lines) {
        if (const std::size_t equals = line.find('='); line.size() - equals - 1 > maxReadLength)
            line.resize(equals + 1 + maxReadLength);
    }
    return lines;
}

bool IniFile::sectionExists(const std::string &section) const
{
    return !readSection(section).empty();
}

bool IniFile::valueExists(const std::string &section, const std::string &key) const
{
    std::unique_ptr<Document> loaded;
    return current(loaded).content.value(section, key).has_value();
}

void IniFile::eraseSection(const std::string &section)
{
    edit(Edit::Kind::Erase, section, {}, {});
}

void IniFile::deleteKey(const std::string &section, const std::string &key)
{
    try {
        edit(Edit::Kind::Delete, section, key, {});
    } catch (const IniError &) {
        // Deleting a key reports no failure; the file stays as it was.
    }
}

void IniFile::beginUpdate()
{
    if (m_pending)
        return;
    Stamp stamp;
    std::unique_ptr<Document> kept = std::move(m_kept);
    if (kept && currentStamp(m_fileName, stamp) && stamp == kept->stamp)
        m_pending = std::move(kept);
    else
        m_pending = settledLoad();
}

void IniFile::commitUpdate()
{
    std::unique_ptr<Document> group = std::move(m_pending);
    m_kept.reset();
    if (!group || !group->changed)
        return;
    // The group's writes are taken from its log (which stays with it) when they are needed.
    store({}, std::move(group));
}

void IniFile::setKeepCommitted(bool keep)
{
    m_keepCommitted = keep;
    if (!keep)
        m_kept.reset();
}

void IniFile::cancelUpdate()
{
    m_pending.reset();
}

bool IniFile::inUpdate() const
{
    return m_pending != nullptr;
}

} // namespace platform
