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
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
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

// Whether a program has the file open for writing, as a read found it.
enum class Writers { None, Some, Unknown };

// What one read of the file found out about it, beside its bytes: what the rule of trust reads.
struct ReadFacts
{
    IniFile::Stamp stamp;
    // The file did not change while it was read.
    bool whole = false;
    Writers writers = Writers::Unknown;
    // Since the file last changed, by its change time or since the first of the reads in a row that
    // found it as it is, whichever is longer.
    std::chrono::nanoseconds age {};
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
    // The bytes as read (for a kept commit: as written), and what the read found.
    std::shared_ptr<const std::string> raw;
    ReadFacts facts;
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
    // True when the edits made on it leave the file as it was read, byte for byte.
    bool unchanged() const { return exists ? content.bytes() == *raw : !changed; }
};

struct IniFile::Known
{
    Stamp stamp;
    std::shared_ptr<const std::string> bytes;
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

bool IniFile::applyAll(const std::vector<Edit> &edits, Document &doc)
{
    bool changed = false;
    for (const Edit &edit : edits)
        changed = apply(edit.kind, edit.section, edit.key, edit.value, doc) || changed;
    return changed;
}

namespace {

// The profile functions' read buffer of 2048 bytes leaves room for 2047 characters.
constexpr std::size_t maxReadLength = 2047;

std::atomic<std::int64_t> quietMilliseconds { 100 };
std::atomic<std::int64_t> settleMilliseconds { 3000 };

using Clock = std::chrono::steady_clock;

std::mutex clockMutex;
std::shared_ptr<const IniClock> testClock;

std::shared_ptr<const IniClock> currentClock()
{
    const std::lock_guard lock(clockMutex);
    return testClock;
}

Clock::time_point clockNow()
{
    const std::shared_ptr<const IniClock> clock = currentClock();
    return clock && clock->now ? clock->now() : Clock::now();
}

void clockSleep(std::chrono::nanoseconds duration)
{
    const std::shared_ptr<const IniClock> clock = currentClock();
    if (clock && clock->sleep)
        clock->sleep(duration);
    else
        std::this_thread::sleep_for(duration);
}

// The wall clock, which a file's change time is told in.
std::int64_t realTimeNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

IniFile::Stamp stampOf(const struct stat &info)
{
    IniFile::Stamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

// When the inode last changed: any write, truncation or change of attributes sets it, and no
// program can set it back.
std::int64_t changeTimeOf(const struct stat &info)
{
    return static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

// The stamp of the file the name leads to; false when there is none.
bool currentStamp(const std::string &fileName, IniFile::Stamp &stamp)
{
    struct stat info
    {
    };
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp = stampOf(info);
    return true;
}

// The stamp of the file open as fd now; the default stamp when it cannot be had.
IniFile::Stamp stampOf(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return IniFile::Stamp {};
    return stampOf(info);
}

// Whether a process has the file open as fd (for reading) open for writing: the system grants a read
// lease only when none has. Unknown where that cannot be told (a file of another user, a file
// system without leases). The lease is let go at once; were a program to open the file for writing
// in between, the system would signal this one: with SIGWINCH, ignored unless handled, in place of
// SIGIO, which would end it.
Writers openForWriting(int fd)
{
    if (::fcntl(fd, F_SETSIG, SIGWINCH) != 0)
        return Writers::Unknown;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN ? Writers::Some : Writers::Unknown;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return Writers::None;
}

enum class ReadResult { Read, Missing, Failed };

// Reads the file open as fd from its start, with the facts of the read (age by the change time).
ReadResult readOpen(int fd, std::string &bytes, ReadFacts &facts)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ReadResult::Failed;
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    if (::lseek(fd, 0, SEEK_SET) != 0 || !readAll(fd, bytes))
        return ReadResult::Failed;
    facts.writers = openForWriting(fd);
    struct stat after
    {
    };
    facts.stamp = stampOf(info);
    facts.whole = ::fstat(fd, &after) == 0 && stampOf(after) == facts.stamp
        && changeTimeOf(after) == changeTimeOf(info);
    // A change time ahead of the clock (another machine's) counts as now.
    facts.age = std::chrono::nanoseconds(std::max<std::int64_t>(0, realTimeNow() - changeTimeOf(info)));
    return ReadResult::Read;
}

ReadResult readBytes(const std::string &path, std::string &bytes, ReadFacts &facts)
{
    // O_NONBLOCK keeps a FIFO in place of the file from blocking the open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    return readOpen(fd.get(), bytes, facts);
}

// How a text ends: the line end of its last line, if it has one.
enum class LastLineEnd { None, Cr, Lf, CrLf };

LastLineEnd lastLineEnd(const std::string &bytes)
{
    if (bytes.empty())
        return LastLineEnd::None;
    if (bytes.back() == '\r')
        return LastLineEnd::Cr;
    if (bytes.back() != '\n')
        return LastLineEnd::None;
    return bytes.size() > 1 && bytes[bytes.size() - 2] == '\r' ? LastLineEnd::CrLf : LastLineEnd::Lf;
}

struct Remembered
{
    IniFile::Stamp stamp;
    std::shared_ptr<const std::string> bytes;
};

std::mutex knownMutex;
std::unordered_map<std::string, Remembered> knownFiles;

std::mutex replaceHookMutex;
std::function<void(const std::string &, IniReplaceStage)> replaceHook;

void callReplaceHook(const std::string &fileName, IniReplaceStage stage)
{
    std::function<void(const std::string &, IniReplaceStage)> hook;
    {
        const std::lock_guard lock(replaceHookMutex);
        hook = replaceHook;
    }
    if (hook)
        hook(fileName, stage);
}

enum class Replaced { Yes, Failed, FileChanged };

// What a replace leaves: the temporary file that became the file, which keeps the file it renamed
// over under a name of its own (and our lock on the new file) until it is destroyed, and that
// replaced file, open for reading (-1: none, as for a file created anew).
struct Replacement
{
    std::unique_ptr<TempFile> temp;
    std::unique_ptr<FileDescriptor> replaced;
    int replacedFd() const { return replaced ? replaced->get() : -1; }
};

// Writes bytes to a new file beside the target and renames it over the target, so that the
// target is either the old file or the new one. Failed, with nothing changed, on any failure;
// FileChanged, with nothing changed, when the file no longer is the one read (as base: missing when
// base is null) at the last moment before the rename. written gets the stamp of the new file.
Replaced replaceFile(const std::string &fileName, std::string_view bytes, const IniFile::Stamp *base,
    IniFile::Stamp &written, Replacement &replacement)
{
    ReplacedFile replaced;
    if (!findReplacedFile(fileName, replaced))
        return Replaced::Failed;
    // 0666 lets the umask decide the mode of a new file, as for any file the user creates.
    auto temp = std::make_unique<TempFile>(replaced.target);
    if (!temp->create(0666) || !temp->writeAll(bytes.data(), bytes.size()))
        return Replaced::Failed;
    if (replaced.exists && !temp->keepAttributes(replaced.info))
        return Replaced::Failed;
    // Taken before the rename, which moves the file but changes neither its data nor its stamp.
    struct stat tempInfo
    {
    };
    if (::fstat(temp->fd(), &tempInfo) != 0 || !temp->sync())
        return Replaced::Failed;
    written = stampOf(tempInfo);
    // A program outside the suite may have rewritten the file while this one was written and
    // synced: its version is not replaced by one built on the file before it. Checked last, right
    // before the rename.
    IniFile::Stamp now;
    const bool exists = currentStamp(fileName, now);
    if (!exists && errno != ENOENT && errno != ENOTDIR)
        return Replaced::Failed;
    if (exists != (base != nullptr) || (base && now != *base))
        return Replaced::FileChanged;
    callReplaceHook(fileName, IniReplaceStage::BeforeRename);
    if (!exists) {
        // A file another program put there meanwhile is not replaced.
        if (!temp->commit(false))
            return errno == EEXIST ? Replaced::FileChanged : Replaced::Failed;
    } else {
        // Swapped, where the file system can, so that a file another program renamed there at the
        // last moment is the one seen as replaced, and kept.
        int swapped = -1;
        if (!temp->exchange(swapped))
            return errno == ENOENT ? Replaced::FileChanged : Replaced::Failed;
        // Locked while it is checked, so that no clean-up of temporary files takes it meanwhile
        // (the file locked for the write, where it is that one, is locked already).
        if (swapped >= 0)
            ::flock(swapped, LOCK_EX | LOCK_NB);
        replacement.replaced = std::make_unique<FileDescriptor>(swapped);
    }
    replacement.temp = std::move(temp);
    callReplaceHook(fileName, IniReplaceStage::AfterRename);
    return Replaced::Yes;
}

// Why a replace of the file at path would be refused, told before it is tried: ": the file is
// read-only" (no write permission in its mode: the player's mark holds for an administrator too),
// ": permission denied", ": the folder cannot be written"; an empty text for a refusal without
// such a reason (a link that leads nowhere, a folder in the file's place); nothing when nothing
// stands in the way.
std::optional<std::string> refusalOf(const std::string &path)
{
    const std::string target = linkTarget(path);
    struct stat info
    {
    };
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return std::string(": the file is read-only");
        if (::access(target.c_str(), W_OK) != 0)
            return std::string(errno == EROFS ? ": the folder cannot be written" : ": permission denied");
    }
    const auto slash = target.rfind('/');
    const std::string folder
        = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    if (::access(folder.c_str(), W_OK | X_OK) != 0 && errno != ENOENT && errno != ENOTDIR)
        return std::string(": the folder cannot be written");
    ReplacedFile replaced;
    if (!findReplacedFile(path, replaced))
        return std::string();
    return std::nullopt;
}

// The rule of trust (see the class comment): whether a read may be built on. known: the version
// this process last wrote or loaded (after a rename: the version the file held when it was
// replaced), none when it knows none; holdsKnown tells whether the read holds what that one held.
bool trusted(const ReadFacts &read, const IniFile::Stamp *knownStamp, const std::function<bool()> &holdsKnown)
{
    if (!read.whole)
        return false;
    // The version this process last wrote or loaded, still as it was.
    if (knownStamp && read.stamp == *knownStamp)
        return true;
    // A program that has the file open for writing may not have finished it, however long it waits.
    if (read.writers == Writers::Some)
        return false;
    // Left alone for the whole settle limit: no writer pauses that long.
    if (read.age >= iniSettleLimit())
        return true;
    // Left alone for the quiet time, and all that was known of the file is still in it.
    return knownStamp && read.age >= iniQuietTime() && holdsKnown();
}

std::string capped(std::string text)
{
    if (text.size() > maxReadLength)
        text.resize(maxReadLength);
    return text;
}

} // namespace

// How long a write or a load waits for a file: iniSettleLimit() from its start, longer for a file
// that changed during that time, until the limit after that change (and a quiet time more, for the
// read that sees it settled), never more than twice the limit in all. A file that changed once and
// then settled is so waited for.
class IniFile::SettleWait
{
public:
    SettleWait()
        : m_start(clockNow())
        , m_end(m_start + limit())
    { }
    // A read found the file last changed at changedAt.
    void changedAt(Clock::time_point changedAt)
    {
        m_end = std::max(m_end, std::min(m_start + 2 * limit(), changedAt + limit() + quiet()));
    }
    bool over() const { return clockNow() >= m_end; }
    // Sleeps for the quiet time or until the end of the wait.
    void sleep() const
    {
        const Clock::duration left = std::max(Clock::duration::zero(), m_end - clockNow());
        clockSleep(std::min<std::chrono::nanoseconds>(quiet(), left));
    }

private:
    static Clock::duration limit() { return iniSettleLimit(); }
    static Clock::duration quiet() { return iniQuietTime(); }
    Clock::time_point m_start;
    Clock::time_point m_end;
};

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

void setIniClock(IniClock clock)
{
    auto shared = clock.now || clock.sleep ? std::make_shared<const IniClock>(std::move(clock)) : nullptr;
    const std::lock_guard lock(clockMutex);
    testClock = std::move(shared);
}

void setIniReplaceHook(std::function<void(const std::string &fileName, IniReplaceStage stage)> hook)
{
    const std::lock_guard lock(replaceHookMutex);
    replaceHook = std::move(hook);
}

IniFile::IniFile(std::string fileName)
    : m_fileName(std::move(fileName))
{ }

IniFile::~IniFile() = default;

std::optional<IniFile::Known> IniFile::knownVersion(const std::string &fileName)
{
    const std::lock_guard lock(knownMutex);
    const auto found = knownFiles.find(fileName);
    if (found == knownFiles.end())
        return std::nullopt;
    return Known { found->second.stamp, found->second.bytes };
}

void IniFile::remember(
    const std::string &fileName, const Stamp &stamp, std::shared_ptr<const std::string> bytes)
{
    const std::lock_guard lock(knownMutex);
    knownFiles[fileName] = Remembered { stamp, std::move(bytes) };
}

std::unique_ptr<IniFile::Document> IniFile::load(int fd) const
{
    auto doc = std::make_unique<Document>();
    std::string bytes;
    switch (fd >= 0 ? readOpen(fd, bytes, doc->facts) : readBytes(m_fileName, bytes, doc->facts)) {
    case ReadResult::Read:
        doc->content = IniDocument::parse(bytes);
        doc->exists = true;
        doc->raw = std::make_shared<const std::string>(std::move(bytes));
        break;
    case ReadResult::Missing:
        break;
    case ReadResult::Failed:
        doc->readable = false;
        break;
    }
    return doc;
}

std::unique_ptr<IniFile::Document> IniFile::trustedVersion(
    Operation operation, const Known *known, SettleWait &wait, int fd) const
{
    std::optional<IniDocument> knownContent; // parsed when first needed
    std::shared_ptr<const std::string> previous; // the bytes of the last read, when whole
    Stamp previousStamp;
    Clock::time_point seenSince;
    for (;;) {
        std::unique_ptr<Document> doc = load(fd);
        if (!doc->readable || !doc->exists)
            return doc;
        ReadFacts &facts = doc->facts;
        const Clock::time_point now = clockNow();
        if (!facts.whole || !previous || previousStamp != facts.stamp || *previous != *doc->raw)
            seenSince = now;
        facts.age = std::max<std::chrono::nanoseconds>(facts.age, now - seenSince);
        if (facts.whole)
            wait.changedAt(now - facts.age);
        const auto holdsKnown = [&] {
            const std::string &bytes = *doc->raw;
            if (bytes.empty() || lastLineEnd(bytes) != lastLineEnd(*known->bytes))
                return false;
            if (!knownContent)
                knownContent = IniDocument::parse(*known->bytes);
            const auto none = [](const std::string &) { return false; };
            return doc->content.holds(
                *knownContent, none, [](const std::string &, const std::string &) { return false; });
        };
        if (trusted(facts, known ? &known->stamp : nullptr, holdsKnown))
            return doc;
        if (wait.over()) {
            const std::string reason = facts.writers == Writers::Some
                ? "another program, perhaps the game, is writing it and still has it open."
                : std::string("it keeps changing while it is being ")
                    + (operation == Operation::Load ? "read" : "saved")
                    + "; another program, perhaps the game, is writing it.";
            if (operation == Operation::Load) {
                throw IniUnsettledError("Unable to read " + displayName(m_fileName) + ": " + reason
                    + " Nothing was read from it or saved to it: try again when the game is not running.");
            }
            throw IniUnsettledError("Unable to write to " + displayName(m_fileName) + ": " + reason
                + " Nothing was saved: try again when the game is not running.");
        }
        previous = facts.whole ? doc->raw : nullptr;
        previousStamp = facts.stamp;
        wait.sleep();
    }
}

std::unique_ptr<IniFile::Document> IniFile::settledLoad() const
{
    SettleWait wait;
    const std::optional<Known> known = knownVersion(m_fileName);
    std::unique_ptr<Document> doc = trustedVersion(Operation::Load, known ? &*known : nullptr, wait);
    if (doc->exists && doc->readable)
        remember(m_fileName, doc->facts.stamp, doc->raw);
    return doc;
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
    const std::string unable = "Unable to write to " + displayName(m_fileName);
    // A group whose file nobody changed since it was read (once trusted) already is the file with its
    // writes; so is one whose file was missing and still is.
    const auto stillTheFile = [&](const Document &doc) {
        struct stat info
        {
        };
        if (::stat(m_fileName.c_str(), &info) != 0)
            return doc.readable && !doc.exists && (errno == ENOENT || errno == ENOTDIR);
        return doc.readable && doc.exists && S_ISREG(info.st_mode) && stampOf(info) == doc.facts.stamp;
    };
    std::unique_ptr<Document> fresh;
    Document *doc = group.get();
    if (group && !stillTheFile(*group)) {
        // The group's writes are needed only now, to be made again on the file as it is.
        edits = group->edits();
        doc = nullptr;
    }
    // A file that could not be replaced anyway is not waited for: the write fails, unless it would
    // not change the file.
    if (const std::optional<std::string> refusal = refusalOf(m_fileName)) {
        if (!doc) {
            fresh = load();
            fresh->changed = applyAll(edits, *fresh);
            doc = fresh.get();
        }
        if (doc->readable && doc->unchanged())
            return;
        throw IniError(unable + *refusal);
    }
    SettleWait wait;
    // Makes the writes again on a trusted version of the file as it is now (through fd when given),
    // which must hold what known held.
    const auto rebuild = [&](const Known *known, int fd) {
        fresh = trustedVersion(Operation::Save, known, wait, fd);
        if (!fresh->readable)
            throw IniError(unable);
        fresh->changed = applyAll(edits, *fresh);
        doc = fresh.get();
    };
    if (!doc) {
        const std::optional<Known> known = knownVersion(m_fileName);
        rebuild(known ? &*known : nullptr, -1);
    }
    // The file swapped out by the last rename, under its name until it has been checked.
    Replacement last;
    Stamp written;
    // What was at the name when the write was built (the version read, or ours after a rename),
    // which the replaced file must still be.
    std::optional<Known> base;
    // Puts the replaced file back in place of ours, unless another version took ours' place.
    const auto giveBack = [&] {
        Stamp now;
        return currentStamp(m_fileName, now) && now == written && last.temp->swapBack();
    };
    for (;;) {
        auto bytes = std::make_shared<const std::string>(doc->content.bytes());
        if (doc->exists ? *bytes == *doc->raw : !doc->changed) {
            // Nothing to write; a trusted read is known from now on.
            if (doc->exists && doc->facts.whole)
                remember(m_fileName, doc->facts.stamp, doc->raw);
            // After a rename, the replaced file holds our writes already: it goes back in place.
            if (!last.temp || giveBack())
                return;
        }
        if (!last.temp)
            base = doc->exists ? std::optional<Known>(Known { doc->facts.stamp, doc->raw }) : std::nullopt;
        Replacement replacement;
        switch (replaceFile(m_fileName, *bytes, base ? &base->stamp : nullptr, written, replacement)) {
        case Replaced::Yes:
            break;
        case Replaced::Failed:
            throw IniError(unable + refusalOf(m_fileName).value_or(std::string()));
        case Replaced::FileChanged: {
            // Another version took the file's place after it was read: the writes are made on that
            // one. A file this write swapped out before is superseded by it, and goes.
            last = Replacement();
            const std::optional<Known> known = knownVersion(m_fileName);
            rebuild(known ? &*known : nullptr, -1);
            continue;
        }
        }
        remember(m_fileName, written, bytes);
        const int replaced = replacement.replacedFd();
        const bool asRead = replaced < 0 || (base && stampOf(replaced) == base->stamp);
        last = std::move(replacement);
        if (asRead) {
            if (m_keepCommitted) {
                std::unique_ptr<Document> kept = fresh ? std::move(fresh) : std::move(group);
                kept->changed = false;
                kept->exists = true;
                kept->forgetLog();
                kept->raw = bytes;
                kept->facts.stamp = written;
                kept->facts.whole = true;
                m_kept = std::move(kept);
            }
            return;
        }
        // Another program wrote the file in place after it was read, or renamed another version
        // there at the last moment: that version, swapped out, is not lost; the writes are made
        // again on it once it is trusted as a version of what was there. When none is in time, it
        // is put back in its place and nothing is saved.
        if (group && edits.empty())
            edits = group->edits();
        try {
            rebuild(base ? &*base : nullptr, replaced);
        } catch (const IniError &) {
            if (!giveBack()) {
                throw IniUnsettledError(unable
                    + ": another program, perhaps the game, kept writing it while it was being saved,"
                      " and what it wrote last could not be kept in the file. Close the game and check"
                      " its settings.");
            }
            throw;
        }
        base = Known { written, bytes };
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
    if (kept && currentStamp(m_fileName, stamp) && stamp == kept->facts.stamp)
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
