#include "platform/ini_file.h"

#include "platform/file_lock.h"
#include "platform/ini_document.h"
#include "platform/posix_io.h"
#include "platform/temp_file.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform {

class IniFile::Document
{
public:
    IniDocument content;
    // False when the file exists but could not be read: such a file is never overwritten.
    bool readable = true;
    bool exists = false;
    bool changed = false;
    // The file as it was read (or, for a kept commit, as it was written); set only for a file read.
    bool stamped = false;
    IniFile::Stamp stamp;
    // The writes of an open group, made again on the file as it is when the group is committed,
    // unless the file is still the one the group started from.
    std::vector<std::function<bool(Document &)>> edits;
    // The edit that last set each key of the group, while nothing was erased since: a key set again
    // only changes that edit's value, so a long group (the player list's) keeps one edit a key.
    std::unordered_map<std::string, std::size_t> setAt;
};

namespace {

// The profile functions' read buffer of 2048 bytes leaves room for 2047 characters.
constexpr std::size_t maxReadLength = 2047;

enum class ReadResult { Read, Missing, Failed };

IniFile::Stamp stampOf(const struct stat &info)
{
    IniFile::Stamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

// The stamp of the file the name leads to; false when there is none.
bool currentStamp(const std::string &fileName, IniFile::Stamp &stamp)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp = stampOf(info);
    return true;
}

ReadResult readBytes(const std::string &path, std::string &bytes, IniFile::Stamp &stamp)
{
    // O_NONBLOCK keeps a FIFO in place of the file from blocking the open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ReadResult::Failed;
    stamp = stampOf(info);
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    return readAll(fd.get(), bytes) ? ReadResult::Read : ReadResult::Failed;
}

// Writes bytes to a new file beside the target and renames it over the target, so that the
// target is either the old file or the new one. False, with nothing changed, on any failure.
// written gets the stamp of the new file.
bool replaceFile(const std::string &fileName, std::string_view bytes, IniFile::Stamp &written)
{
    ReplacedFile replaced;
    if (!findReplacedFile(fileName, replaced))
        return false;
    // 0666 lets the umask decide the mode of a new file, as for any file the user creates.
    TempFile temp(replaced.target);
    if (!temp.create(0666) || !temp.writeAll(bytes.data(), bytes.size()))
        return false;
    if (replaced.exists && !temp.keepAttributes(replaced.info))
        return false;
    // Taken before the rename, which moves the file but changes neither its data nor its stamp.
    struct stat tempInfo {};
    if (::fstat(temp.fd(), &tempInfo) != 0)
        return false;
    written = stampOf(tempInfo);
    return temp.commit(true);
}

std::string capped(std::string text)
{
    if (text.size() > maxReadLength)
        text.resize(maxReadLength);
    return text;
}

} // namespace

IniFile::IniFile(std::string fileName) : m_fileName(std::move(fileName)) {}

IniFile::~IniFile() = default;

std::unique_ptr<IniFile::Document> IniFile::load() const
{
    auto doc = std::make_unique<Document>();
    std::string bytes;
    switch (readBytes(m_fileName, bytes, doc->stamp)) {
    case ReadResult::Read:
        doc->content = IniDocument::parse(bytes);
        doc->exists = true;
        doc->stamped = true;
        break;
    case ReadResult::Missing:
        break;
    case ReadResult::Failed:
        doc->readable = false;
        break;
    }
    return doc;
}

void IniFile::store(const std::vector<std::function<bool(Document &)>> &edits, std::unique_ptr<Document> group)
{
    // Another program (Dravik and Vantor both write eqclient.ini) may write the file at the same
    // time: the file is re-read and replaced under its lock, so that no write is lost.
    ReplaceLock lock;
    switch (lock.lock(linkTarget(m_fileName))) {
    case ReplaceLock::Result::Locked:
        break;
    case ReplaceLock::Result::Busy:
        throw IniError("Unable to write to " + m_fileName
            + ": the file is busy, another program keeps it locked. Try again when that program has finished.");
    case ReplaceLock::Result::Failed:
        throw IniError("Unable to write to " + m_fileName);
    }
    // A group whose file nobody changed since it was read already is the file with its writes.
    Stamp now;
    std::unique_ptr<Document> doc;
    bool changed = false;
    if (group && group->stamped && currentStamp(m_fileName, now) && now == group->stamp) {
        doc = std::move(group);
        changed = doc->changed;
    } else {
        doc = load();
        for (const auto &change : edits)
            changed = change(*doc) || changed;
    }
    if (!changed)
        return;
    Stamp written;
    if (!doc->readable || !replaceFile(m_fileName, doc->content.bytes(), written))
        throw IniError("Unable to write to " + m_fileName);
    if (m_keepCommitted) {
        doc->changed = false;
        doc->exists = true;
        doc->edits.clear();
        doc->stamped = true;
        doc->stamp = written;
        m_kept = std::move(doc);
    }
}

void IniFile::edit(const std::function<bool(Document &)> &change, const std::string &setsKey)
{
    if (m_pending) {
        m_pending->changed = change(*m_pending) || m_pending->changed;
        std::vector<std::function<bool(Document &)>> &edits = m_pending->edits;
        if (setsKey.empty()) {
            m_pending->setAt.clear();
            edits.push_back(change);
        } else if (const auto [at, added] = m_pending->setAt.try_emplace(setsKey, edits.size()); added) {
            edits.push_back(change);
        } else {
            // Made again on a changed file, the one write with the last value gives what both did.
            edits[at->second] = change;
        }
        return;
    }
    m_kept.reset();
    store({ change });
}

const IniFile::Document &IniFile::current(std::unique_ptr<Document> &loaded) const
{
    if (m_pending)
        return *m_pending;
    loaded = load();
    return *loaded;
}

std::string IniFile::readString(const std::string &section, const std::string &key,
                                const std::string &def) const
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
    edit(
        [section, key, value](Document &doc) {
            doc.content.setValue(section, key, value);
            return true;
        },
        std::to_string(section.size()) + ':' + section + key);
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
    // A missing file is created empty, as the profile functions do; an absent section in an
    // existing file needs no write.
    edit([section](Document &doc) { return doc.content.eraseSection(section) || !doc.exists; });
}

void IniFile::deleteKey(const std::string &section, const std::string &key)
{
    try {
        edit([section, key](Document &doc) { return doc.content.deleteKey(section, key); });
    } catch (const IniError &) {
        // Deleting a key reports no failure; the file stays as it was.
    }
}

void IniFile::beginUpdate()
{
    if (m_pending)
        return;
    Stamp stamp;
    if (m_kept && currentStamp(m_fileName, stamp) && stamp == m_kept->stamp)
        m_pending = std::move(m_kept);
    else
        m_pending = load();
    m_kept.reset();
}

void IniFile::commitUpdate()
{
    std::unique_ptr<Document> group = std::move(m_pending);
    m_kept.reset();
    if (!group || !group->changed)
        return;
    const std::vector<std::function<bool(Document &)>> edits = std::move(group->edits);
    group->setAt.clear();
    store(edits, std::move(group));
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
