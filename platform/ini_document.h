#pragma once

// The lines of an ini file as bytes, with the profile functions' reading rules and edits that touch
// only the lines they concern. Every line keeps its own line end (CR, LF, CR LF or none for an
// unterminated last line), so that bytes() gives back the file exactly as parsed, apart from edits.
// Section and key arguments are matched after their leading and trailing spaces are removed.

#include <cstddef>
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
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first section of that name: its header and its key lines; blank and comment lines
    // stay. False when there is no such section.
    bool eraseSection(std::string_view section);
    // Removes the line of the first key of that name in the first section of that name.
    bool deleteKey(std::string_view section, std::string_view key);

private:
    enum class Kind { Blank, Comment, Section, Key, Text };
    struct Line
    {
        std::string text;
        std::string end;
        Kind kind = Kind::Blank;
        std::string name; // section or key name, blanks trimmed
    };
    struct Range
    {
        std::size_t header;
        std::size_t end; // one past the section's last line
    };

    static Line makeLine(std::string text, std::string end);
    static std::string valueOf(const Line &line);
    std::optional<Range> findSection(std::string_view name) const;
    void buildSectionIndex() const;
    std::optional<std::size_t> findKey(const Range &range, std::string_view key) const;
    void insertLine(std::size_t index, std::string text);

    std::vector<Line> m_lines;
    // The header line of the first section of each name (lower-cased), built at the first lookup
    // and kept up to date by inserts, so that a run of writes to a long file does not scan it for
    // every write.
    mutable std::unordered_map<std::string, std::size_t> m_sectionIndex;
    mutable bool m_indexBuilt = false;
};

} // namespace platform
