#include "platform/ini_document.h"

#include "platform/text.h"

#include <unordered_map>

namespace platform {

namespace {

const char *const newLineEnd = "\r\n";

// The blanks that the profile functions trim around names and values.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Arguments lose their spaces only, not tabs.
std::string_view trimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string_view dequote(std::string_view text)
{
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

IniDocument::Line IniDocument::makeLine(std::string text, std::string end)
{
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    const std::string_view content = trimBlanks(line.text);
    if (content.empty()) {
        line.kind = Kind::Blank;
    } else if (content.front() == ';') {
        line.kind = Kind::Comment;
    } else if (content.front() == '[') {
        line.kind = Kind::Section;
        const std::string_view inner = content.substr(1);
        line.name = trimBlanks(inner.substr(0, inner.find(']')));
    } else if (const auto equals = content.find('='); equals != std::string_view::npos) {
        line.kind = Kind::Key;
        line.name = trimBlanks(content.substr(0, equals));
    } else {
        line.kind = Kind::Text;
        line.name = content;
    }
    return line;
}

IniDocument IniDocument::parse(std::string_view bytes)
{
    IniDocument doc;
    const auto lineEnd = [&](std::size_t from) {
        while (from < bytes.size() && bytes[from] != '\r' && bytes[from] != '\n')
            ++from;
        return from;
    };
    std::size_t lineCount = 1;
    for (const char c : bytes)
        lineCount += c == '\n' || c == '\r';
    // Room for the lines that a group of writes adds, so that adding them does not move every line.
    doc.m_lines.reserve(lineCount + lineCount / 8 + 16);
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t stop = lineEnd(start);
        if (stop == bytes.size()) {
            doc.m_lines.push_back(makeLine(std::string(bytes.substr(start)), {}));
            break;
        }
        const std::size_t endLength = bytes.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
        doc.m_lines.push_back(makeLine(std::string(bytes.substr(start, stop - start)),
                                       std::string(bytes.substr(stop, endLength))));
        start = stop + endLength;
    }
    return doc;
}

std::string IniDocument::bytes() const
{
    std::size_t size = 0;
    for (const Line &line : m_lines)
        size += line.text.size() + line.end.size();
    std::string result;
    result.reserve(size);
    for (const Line &line : m_lines) {
        result += line.text;
        result += line.end;
    }
    return result;
}

void IniDocument::buildSectionIndex() const
{
    m_sectionIndex.clear();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section)
            m_sectionIndex.try_emplace(lowerCase(m_lines[i].name), i);
    }
    m_indexBuilt = true;
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view name) const
{
    if (!m_indexBuilt)
        buildSectionIndex();
    const auto found = m_sectionIndex.find(lowerCase(trimSpaces(name)));
    if (found == m_sectionIndex.end())
        return std::nullopt;
    const std::size_t header = found->second;
    std::size_t end = header + 1;
    while (end < m_lines.size() && m_lines[end].kind != Kind::Section)
        ++end;
    return Range{header, end};
}

std::optional<std::size_t> IniDocument::findKey(const Range &range, std::string_view key) const
{
    key = trimSpaces(key);
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (m_lines[i].kind == Kind::Key && sameText(m_lines[i].name, key))
            return i;
    }
    return std::nullopt;
}

std::string IniDocument::valueOf(const Line &line)
{
    const std::string_view text = line.text;
    return std::string(dequote(trimBlanks(text.substr(text.find('=') + 1))));
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const auto index = findKey(*range, key);
    if (!index)
        return std::nullopt;
    return valueOf(m_lines[*index]);
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const auto range = findSection(section)) {
        for (std::size_t i = range->header + 1; i < range->end; ++i) {
            // The list the profile functions hand over ends at an empty name, so none is listed.
            if (m_lines[i].kind == Kind::Key && !m_lines[i].name.empty())
                names.push_back(m_lines[i].name);
        }
    }
    return names;
}

std::vector<std::string> IniDocument::keyValueLines(std::string_view section) const
{
    std::vector<std::string> lines;
    const auto range = findSection(section);
    if (!range)
        return lines;
    std::unordered_map<std::string, std::string> firstValues; // by lower-case name
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const Line &line = m_lines[i];
        if (line.kind != Kind::Key || line.name.empty())
            continue;
        const auto first = firstValues.try_emplace(lowerCase(line.name), valueOf(line)).first;
        lines.push_back(line.name + "=" + first->second);
    }
    return lines;
}

std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> names;
    for (const Line &line : m_lines) {
        if (line.kind == Kind::Section && !line.name.empty())
            names.push_back(line.name);
    }
    return names;
}

void IniDocument::insertLine(std::size_t index, std::string text)
{
    if (index > 0 && m_lines[index - 1].end.empty())
        m_lines[index - 1].end = newLineEnd;
    Line line = makeLine(std::move(text), newLineEnd);
    // A line added at the end moves no section.
    if (m_indexBuilt && index < m_lines.size()) {
        for (auto &entry : m_sectionIndex) {
            if (entry.second >= index)
                ++entry.second;
        }
    }
    if (m_indexBuilt && line.kind == Kind::Section) {
        const auto [entry, added] = m_sectionIndex.try_emplace(lowerCase(line.name), index);
        if (!added && entry->second > index)
            entry->second = index;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    key = trimSpaces(key);
    const auto range = findSection(section);
    if (!range) {
        insertLine(m_lines.size(), "[" + std::string(trimSpaces(section)) + "]");
        insertLine(m_lines.size(), std::string(key) + "=" + std::string(value));
        return;
    }
    if (const auto index = findKey(*range, key)) {
        Line &line = m_lines[*index];
        line = makeLine(line.name + "=" + std::string(value), std::move(line.end));
        return;
    }
    // After the last line that carries a key (with or without "="): blank and comment lines that
    // close the section stay below the new key.
    std::size_t after = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        if (m_lines[i].kind == Kind::Key || m_lines[i].kind == Kind::Text)
            after = i;
    }
    insertLine(after + 1, std::string(key) + "=" + std::string(value));
}

bool IniDocument::eraseSection(std::string_view section)
{
    const auto range = findSection(section);
    if (!range)
        return false;
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const bool inSection = i >= range->header && i < range->end;
        const Kind kind = m_lines[i].kind;
        if (!inSection || kind == Kind::Blank || kind == Kind::Comment)
            kept.push_back(std::move(m_lines[i]));
    }
    m_lines = std::move(kept);
    m_indexBuilt = false;
    return true;
}

bool IniDocument::deleteKey(std::string_view section, std::string_view key)
{
    const auto range = findSection(section);
    if (!range)
        return false;
    const auto index = findKey(*range, key);
    if (!index)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*index));
    m_indexBuilt = false;
    return true;
}

} // namespace platform
