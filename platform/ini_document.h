#pragma once

// The lines of an ini file as bytes, with the profile functions' reading rules and edits that touch
// only the lines they concern. Every line keeps its own line end (CR, LF, CR LF or none for an
// unterminated last line), so that bytes() gives back the file exactly as parsed, apart from edits.
// A UTF-8 byte-order mark at the start is not part of the first line; bytes() puts it back.
// Section and key arguments are matched after their leading and trailing spaces are removed.
// Sections and keys are found through an index kept up to date by every edit, so that a write into
// a section of 100,000 keys costs what a write into one of ten does.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class IniDocument
{
public:
    static IniDocument parse(std::string_view bytes);
    std::string bytes() const;

    // Value of the first key of that name in the first section of that name: blanks around it
    // trimmed, one pair of matching outer quotes dropped. Nothing when the section or key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Key names ("name=" lines) of the first section of that name, in file order, duplicates kept.
    std::vector<std::string> keyNames(std::string_view section) const;
    // "name=value" for each of keyNames, with the value of the first key of that name.
    std::vector<std::string> keyValueLines(std::string_view section) const;
    // Every section header's name in file order, duplicates kept.
    std::vector<std::string> sectionNames() const;

    // Replaces the key's line in place (keeping the existing spelling of the key), else adds
    // "key=value" after the section's last key line, else adds the section and the key at the end.
    // Returns the line's number: no other line of this document ever has it, and lines are
    // numbered from 0 up, so that a caller can keep facts about lines in a vector.
    std::size_t setValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first section of that name: its header and its key lines; blank and comment lines
    // stay. False when there is no such section.
    bool eraseSection(std::string_view section);
    // Removes the line of the first key of that name in the first section of that name.
    bool deleteKey(std::string_view section, std::string_view key);

    // A section or key argument as it is matched: spaces around it removed, A-Z folded to a-z.
    static std::string matchName(std::string_view name);

    // True when this document still has every section and every key that reads of earlier find
    // (the first section of each name, the first key of each name in it). Sections for which
    // skipSection(section) holds need not be there, nor keys for which skipKey(section, key) holds;
    // both get names in matchName form. Values, comments, lines before the first section, keys
    // hidden by an earlier one of their name and the order of lines are not compared.
    bool holds(const IniDocument &earlier, const std::function<bool(const std::string &)> &skipSection,
        const std::function<bool(const std::string &, const std::string &)> &skipKey) const;

private:
    enum class Kind : std::uint8_t { Blank, Comment, Section, Key, Text };
    enum class End : std::uint8_t { None, Cr, Lf, CrLf };
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // Lines live in m_lines for good; their order in the file is the chain of prev and next, so
    // that adding or removing a line moves no other and the index stays valid. Their bytes live in
    // m_text, a line's at a place of its own: the parsed file as it was read, each line written
    // since appended. Lines hold no allocation of their own, so that a file of many short lines
    // costs little more than its bytes.
    struct Line
    {
        std::size_t at = 0; // in m_text
        std::size_t length = 0;
        Kind kind = Kind::Blank;
        End end = End::None;
        // The section or key name, blanks trimmed, as a part of the line.
        std::size_t nameStart = 0;
        std::size_t nameLength = 0;
        std::size_t prev = none;
        std::size_t next = none;
        // A key: the next key line of the same name in its section. A header: its section's number.
        std::size_t link = none;
    };
    // Lines in blocks of a fixed size: adding one never moves the others, so that a document that
    // grows to many lines copies none of them on the way.
    class LineStore
    {
    public:
        LineStore() = default;
        LineStore(const LineStore &other) { *this = other; }
        LineStore(LineStore &&) noexcept = default;
        LineStore &operator=(const LineStore &other)
        {
            if (this == &other)
                return *this;
            m_blocks.clear();
            m_size = 0;
            for (std::size_t i = 0; i < other.m_size; ++i)
                push_back(other[i]);
            return *this;
        }
        LineStore &operator=(LineStore &&) noexcept = default;

        Line &operator[](std::size_t i) { return m_blocks[i / blockSize][i % blockSize]; }
        const Line &operator[](std::size_t i) const { return m_blocks[i / blockSize][i % blockSize]; }
        std::size_t size() const { return m_size; }
        void push_back(const Line &line)
        {
            if (m_size % blockSize == 0)
                m_blocks.push_back(std::make_unique<Line[]>(blockSize));
            (*this)[m_size++] = line;
        }

    private:
        static constexpr std::size_t blockSize = 512;
        std::vector<std::unique_ptr<Line[]>> m_blocks;
        std::size_t m_size = 0;
    };
    struct Section
    {
        std::size_t header = none; // none once the section is erased
        std::size_t lastContent = none; // its last key or text line, else its header
        std::size_t nextSame = none; // the next section of the same name
        std::string name; // matchName form
    };
    // The first and the last of the lines (keys) or sections of one name, in file order.
    struct Chain
    {
        std::size_t first;
        std::size_t last;
    };
    // Names are found with A-Z and a-z taken as one, without folding a copy of the name.
    struct FoldedHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // The key index: open addressing over slots that name a key by its first line, so that a key
    // costs one slot and no allocation of its own; its name is read from that line. Linear probing,
    // and a removed slot has its followers moved back, so that no slot is ever a tombstone.
    struct KeySlot
    {
        std::size_t hash = 0;
        std::size_t section = none;
        std::size_t first = none; // none: a free slot
        std::size_t last = none;
    };
    static std::size_t keyHash(std::size_t section, std::string_view name);
    // The slot of the key, else none.
    std::size_t findKeySlot(std::size_t section, std::string_view name) const;
    void eraseKeySlot(std::size_t slot);
    // Makes room for at least count keys at no more than three quarters full.
    void reserveKeys(std::size_t count);

    std::string_view textOf(const Line &line) const
    {
        return std::string_view(m_text).substr(line.at, line.length);
    }
    std::string_view nameOf(const Line &line) const
    {
        return textOf(line).substr(line.nameStart, line.nameLength);
    }
    // A line of the bytes at in m_text, its kind and name read from them.
    Line makeLine(std::size_t at, std::size_t length, End end) const;
    std::string valueOf(const Line &line) const;
    // Puts text at the end of m_text (first making m_text anew, in file order, when most of it is
    // bytes of lines since rewritten or removed) and returns where it went.
    // The three parts make one line.
    std::size_t store(std::string_view text, std::string_view more = {}, std::string_view rest = {});
    static std::string_view endText(End end);
    void buildIndex();
    void indexSection(std::size_t header);
    void indexKey(std::size_t section, std::size_t line);
    std::optional<std::size_t> findSection(std::string_view name) const;
    std::size_t findKey(std::size_t section, std::string_view key) const;
    // Adds a line after the line after (none: at the start) in the section owner (none: before any
    // section or a header) and indexes it.
    // The three parts make one line.
    std::size_t insertLine(std::size_t after, std::size_t owner, std::string_view text,
        std::string_view more = {}, std::string_view rest = {});
    std::size_t link(std::size_t after, Line line);
    void unlink(std::size_t index);

    LineStore m_lines;
    std::string m_text;
    std::size_t m_liveBytes = 0; // of m_text, the bytes of lines in the file
    std::size_t m_first = none;
    std::size_t m_last = none;
    bool m_byteOrderMark = false;
    std::vector<Section> m_sections;
    std::unordered_map<std::string, Chain, FoldedHash, FoldedEqual> m_sectionIndex; // section numbers
    std::vector<KeySlot> m_keySlots; // a power of two of them, or none
    std::size_t m_keyCount = 0;
    // The section last found by name: a writer writes key after key of one section. Its number
    // stays valid until a section is erased or the index is made again.
    mutable std::size_t m_lastFound = none;
};

} // namespace platform
