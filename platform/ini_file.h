#pragma once

// Ini files with the game's profile-function rules: names ignore case, blanks around names and
// values are trimmed, one pair of matching outer quotes is dropped, ";" lines are comments, the
// first duplicate wins, CR, LF and CR LF all end a line. A write changes only the line it concerns
// and keeps every other byte; a new key goes after the last key of its section, a new section at
// the end. Each write re-reads the file and replaces it atomically under an advisory lock (waiting a
// bounded time for it), so that programs writing one file side by side lose nothing. Nothing is
// cached between calls unless a group of writes is open or the last commit is kept
// (setKeepCommitted).
//
// Programs outside the suite (the game) write without the lock, even in place: truncate, then
// write, perhaps in pieces with pauses, closing the file between them or keeping it open. A write,
// and a read that a write builds on (beginUpdate), is therefore built only on a version of the file
// that can be trusted to be whole. A whole read (the stamp the same before and after) is trusted:
// - at once when it is the version this process last wrote or loaded (same stamp);
// - else never while a program has the file open for writing: that program may not have finished;
// - else once it has been left alone for iniSettleLimit() (no writer pauses that long), or for
//   iniQuietTime() when it is consistent with the version known: it holds every section and key of
//   it, is not empty and ends with the same line end (a lone CR is not a CR LF). The version known
//   is the one this process last wrote or loaded; a process that knows none waits the whole limit.
// Such a version is waited for, read again every quiet time, for iniSettleLimit(), longer for a file
// that changed during the wait (until the limit after that change, at most twice the limit in all);
// when none is trusted by then, nothing is written or loaded and IniUnsettledError says why. A write
// whose result is the file byte for byte leaves the file as it is. The file's stamp is checked last
// right before the rename, which swaps the file out where the file system can; the file renamed
// over stays on disk under a name of its own until it has been checked: a version that another
// program wrote into it meanwhile is not lost, the writes are made again on it (or, when it is not
// trusted in time, it is put back and the write refused).
//
// A file without write permission in its mode is refused for every user, root included: the player
// marked it so that nothing changes it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A write, or a read that a write builds on, given up because no version of the file could be
// trusted in time: a program outside the suite, such as the game, kept rewriting it in place, or
// still had it open for writing. Nothing was written or loaded. The message names the file and says
// which.
class IniUnsettledError : public IniError
{
public:
    using IniError::IniError;
};

// How long a file must have been left alone to count as settled when it holds what was known of it
// (100 ms), and how long to count as settled in any case (3 seconds), for the whole process.
std::chrono::milliseconds iniQuietTime();
std::chrono::milliseconds iniSettleLimit();
// Tests shorten them.
void setIniSettleTimes(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

// The clock that the waits for a file run on: a monotonic time and a sleep. Empty members (the
// default) are the system's steady clock and a real sleep; a test sets its own, so that a wait of
// seconds passes at once and what happens meanwhile is in its hands.
struct IniClock
{
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::nanoseconds)> sleep;
};
void setIniClock(IniClock clock);

// For tests: called in every replace of an ini file with the file's name, right before the rename
// (after its last check of the file) and right after it (before the file renamed over is checked).
// An empty function: none.
enum class IniReplaceStage { BeforeRename, AfterRename };
void setIniReplaceHook(std::function<void(const std::string &fileName, IniReplaceStage stage)> hook);

class IniFile
{
public:
    explicit IniFile(std::string fileName);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const std::string &fileName() const { return m_fileName; }

    // Missing file, section or key: def, with its trailing spaces removed. At most 2047 characters.
    std::string readString(const std::string &section, const std::string &key, const std::string &def) const;
    // readString then strToIntDef; a "0x" prefix counts as "$".
    std::int32_t readInteger(const std::string &section, const std::string &key, std::int32_t def) const;
    // readInteger(def as 0/1) != 0: "True" or an empty value gives def.
    bool readBool(const std::string &section, const std::string &key, bool def) const;

    // A refused write throws IniError "Unable to write to <fileName>", followed by the reason where
    // it is known (": the file is read-only", ": permission denied", ": the folder cannot be
    // written"); every write, and a commit, throws IniUnsettledError when the file does not settle.
    // A write that would not change the file writes nothing, and is no failure.
    void writeString(const std::string &section, const std::string &key, const std::string &value);
    void writeInteger(const std::string &section, const std::string &key, std::int32_t value);
    void writeBool(const std::string &section, const std::string &key, bool value);

    // Key names of a section in file order (lines without "=" and comments left out, duplicates kept).
    std::vector<std::string> readSection(const std::string &section) const;
    // Section names in file order, duplicates kept.
    std::vector<std::string> readSections() const;
    // "name=value" for each key of readSection, each with the first value of that name.
    std::vector<std::string> readSectionValues(const std::string &section) const;
    bool sectionExists(const std::string &section) const; // a section without keys does not count
    bool valueExists(const std::string &section, const std::string &key) const;

    // Removes the header and the key lines of a section (its comment lines stay).
    // A refused write throws IniError "Unable to write to <fileName>".
    void eraseSection(const std::string &section);
    // Removes a key's line; never throws.
    void deleteKey(const std::string &section, const std::string &key);

    // Grouped writes: between beginUpdate and commitUpdate every write goes to a copy held in
    // memory; commitUpdate makes the same writes on the file as it is then and replaces it once,
    // atomically (IniError on failure, file unchanged). beginUpdate reads the file once it has
    // settled, as a write does, and throws IniUnsettledError ("Unable to read <fileName>: ...")
    // when it does not; reads between beginUpdate and cancelUpdate are reads of a settled file.
    // Destroying the object with a group still open discards the group.
    void beginUpdate();
    void commitUpdate();
    void cancelUpdate();
    bool inUpdate() const;

    // For a writer that commits group after group to one file: with keep set, the content of the
    // last commit stays in memory and the next group starts from it instead of reading the file
    // again, as long as the file is still the one that commit wrote (same device, inode, size and
    // modification time). A file changed in between is read afresh.
    void setKeepCommitted(bool keep);

    // What identifies the file as written (see setKeepCommitted).
    struct Stamp
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0; // nanoseconds
        bool operator==(const Stamp &) const = default;
    };

private:
    class Document;
    // A version of the file that a read must hold to be trusted early (see the class comment).
    struct Known;
    class SettleWait;
    enum class Operation { Load, Save };
    // The file as it is now (through fd, open for reading, when given), with the facts of the read.
    std::unique_ptr<Document> load(int fd = -1) const;
    // A version of the file (through fd when given) that may be built on, by the rule of the class
    // comment against known, read again until wait is over; a missing or unreadable file at once.
    // IniUnsettledError, with the operation's message, when none was trusted in time.
    std::unique_ptr<Document> trustedVersion(
        Operation operation, const Known *known, SettleWait &wait, int fd = -1) const;
    // The file once a version of it is trusted, remembered as known.
    std::unique_ptr<Document> settledLoad() const;
    // What this process knows for sure of a file: the last version of it that it wrote, or loaded
    // once it was trusted. A file still so stamped holds just those bytes.
    static std::optional<Known> knownVersion(const std::string &fileName);
    static void remember(
        const std::string &fileName, const Stamp &stamp, std::shared_ptr<const std::string> bytes);
    // One write, made again on the file as it is when a group is committed onto a changed file
    // (views of the names and the value, which the caller keeps).
    struct Edit
    {
        enum class Kind { Set, Delete, Erase } kind;
        std::string_view section;
        std::string_view key;
        std::string_view value;
    };
    // Applies the edits (for a group: its own) to a trusted version of the file, under its lock, and
    // replaces the file when that changed a byte; a group whose file is still the one it read is
    // written as it stands. Throws IniError when it cannot, IniUnsettledError when no version of
    // the file is trusted in time.
    void store(std::vector<Edit> edits, std::unique_ptr<Document> group = nullptr);
    // The open group, else the file loaded into loaded.
    const Document &current(std::unique_ptr<Document> &loaded) const;
    static bool apply(Edit::Kind kind, std::string_view section, std::string_view key, std::string_view value,
        Document &doc);
    // Makes the edits on doc; true when one of them changed it.
    static bool applyAll(const std::vector<Edit> &edits, Document &doc);
    // Makes the write on the open group, else on the file, which is then stored when it changed.
    void edit(Edit::Kind kind, std::string_view section, std::string_view key, std::string_view value);

    std::string m_fileName;
    std::unique_ptr<Document> m_pending;
    bool m_keepCommitted = false;
    std::unique_ptr<Document> m_kept;
};

} // namespace platform
