/*
 * Parses ini bytes into a chain of lines whose text lives in one shared buffer, and keeps two
 * indexes current: a case-folded map from section name to a chain of sections of that name, and an
 * open-addressing table of keys per section. parse splits the lines and calls buildIndex. Reads go
 * through findSection and findKey. Edits append bytes through store, link or unlink lines and
 * patch both indexes in place; buildIndex runs again only when a new header lands inside the file.
 * A line's number never changes once given, because a removed line keeps its slot. m_lastFound
 * caches the last section found and is reset wherever section numbers may change meaning.
 */
#include "platform/ini_document.h"

#include "platform/text.h"

namespace platform {

namespace {

// The mark's length is always taken as sizeof minus one, leaving out the terminating null.
const char byteOrderMark[] = "\xEF\xBB\xBF";

// The blanks that the profile functions trim around names and values.
std::string_view trimBlanks(std::string_view text)
{
    return trimmedView(text, Blanks::InLine);
}

// Arguments lose their spaces only, not tabs.
std::string_view trimSpaces(std::string_view text)
{
    return trimmedView(text, Blanks::Space);
}

std::string_view dequote(std::string_view text)
{
    // Only one matching pair goes: "\"x\"" gives x, while "\"x'" and a lone quote stay as they
    // are.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

std::size_t IniDocument::FoldedHash::operator()(std::string_view name) const
{
    // FNV-1a over the folded bytes.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    // Folding each byte before hashing gives "Name" and "NAME" one hash, as FoldedEqual takes them
    // as equal.
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(lowerChar(c));
        hash *= 0x100000001B3ull;
    }
    return static_cast<std::size_t>(hash);
}

bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    return sameText(a, b);
}

std::size_t IniDocument::keyHash(std::size_t section, std::string_view name)
{
    // Mixing in the section number spreads one key name over different slots per section; section
    // 0 adds nothing, so its keys hash as the name alone.
    const std::uint64_t hash = FoldedHash()(name) ^ (section * 0x9E3779B97F4A7C15ull);
    // The slot is taken from the low bits: mix the high ones into them.
    return static_cast<std::size_t>(hash ^ (hash >> 29) ^ (hash >> 47));
}

std::size_t IniDocument::findKeySlot(std::size_t section, std::string_view name) const
{
    if (m_keySlots.empty())
        return none;
    const std::size_t hash = keyHash(section, name);
    // The mask works because the table size is a power of two: reserveKeys starts at 16 and
    // doubles.
    const std::size_t mask = m_keySlots.size() - 1;
    // The probe always reaches a free slot, because reserveKeys keeps at least a quarter of the
    // slots free.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const KeySlot &entry = m_keySlots[slot];
        if (entry.first == none)
            return none;
        // The stored hash is compared first, so the line's text is read and folded only for likely
        // matches.
        if (entry.hash == hash && entry.section == section && sameText(nameOf(m_lines[entry.first]), name))
            return slot;
    }
}

void IniDocument::eraseKeySlot(std::size_t slot)
{
    const std::size_t mask = m_keySlots.size() - 1;
    std::size_t hole = slot;
    // Backward-shift deletion. With mask 15 and a hole at 3, an entry at 4 whose home is 3 gives 1
    // >= 1 and moves into 3. An entry at 5 whose home is 5 then gives 0 >= 1 and stays, since
    // findKeySlot starts at its home and would miss it below.
    for (std::size_t next = (hole + 1) & mask; m_keySlots[next].first != none; next = (next + 1) & mask) {
        // A follower moves into the hole when its home slot does not lie after the hole (cyclically).
        const std::size_t home = m_keySlots[next].hash & mask;
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_keySlots[hole] = m_keySlots[next];
            hole = next;
        }
    }
    m_keySlots[hole] = KeySlot();
    --m_keyCount;
}

void IniDocument::reserveKeys(std::size_t count)
{
    // 16 slots hold up to 12 keys. A 13th key needs 32 slots: 16/4*3 is 12 < 13, and 32/4*3 is 24.
    if (count <= m_keySlots.size() / 4 * 3)
        return;
    std::size_t size = 16;
    while (size / 4 * 3 < count)
        size *= 2;
    if (size <= m_keySlots.size())
        return;
    std::vector<KeySlot> old(size);
    old.swap(m_keySlots);
    const std::size_t mask = size - 1;
    for (const KeySlot &entry : old) {
        if (entry.first == none)
            continue;
        // Entries are placed again by their stored hash, so no line text is read while the table
        // grows.
        std::size_t slot = entry.hash & mask;
        while (m_keySlots[slot].first != none)
            slot = (slot + 1) & mask;
        m_keySlots[slot] = entry;
    }
}

std::string IniDocument::matchName(std::string_view name)
{
    // Spaces are trimmed but tabs are kept; the result is then folded to lower case.
    return lowerCase(trimSpaces(name));
}

std::string_view IniDocument::endText(End end)
{
    switch (end) {
    case End::None:
        break;
    case End::Cr:
        return "\r";
    case End::Lf:
        return "\n";
    case End::CrLf:
        return "\r\n";
    }
    // End::None has no text, so an unterminated last line is written back without a line end.
    return {};
}

IniDocument::Line IniDocument::makeLine(std::size_t at, std::size_t length, End end) const
{
    Line line;
    line.at = at;
    line.length = length;
    line.end = end;
    const std::string_view whole = textOf(line);
    const std::string_view content = trimBlanks(whole);
    const auto setName = [&](std::string_view name) {
        // nameStart is relative to the line's own text, not to m_text, so it stays right when
        // store moves the line's bytes.
        line.nameStart = static_cast<std::size_t>(name.data() - whole.data());
        line.nameLength = name.size();
    };
    // The order of tests decides the kind. A blank line comes first, then ';', then '['. A header
    // without ']' takes the rest of the line as its name: "[abc" gives abc. Any other line with
    // '=' is a key, else Text, named by its whole content.
    if (content.empty()) {
        line.kind = Kind::Blank;
    } else if (content.front() == ';') {
        line.kind = Kind::Comment;
    } else if (content.front() == '[') {
        line.kind = Kind::Section;
        const std::string_view inner = content.substr(1);
        setName(trimBlanks(inner.substr(0, inner.find(']'))));
    } else if (const auto equals = content.find('='); equals != std::string_view::npos) {
        line.kind = Kind::Key;
        setName(trimBlanks(content.substr(0, equals)));
    } else {
        line.kind = Kind::Text;
        setName(content);
    }
    return line;
}

IniDocument IniDocument::parse(std::string_view bytes)
{
    IniDocument doc;
    // The mark is removed before splitting, so it never becomes part of the first line's text or
    // kind.
    if (bytes.starts_with(byteOrderMark)) {
        doc.m_byteOrderMark = true;
        bytes.remove_prefix(sizeof byteOrderMark - 1);
    }
    const auto lineEnd = [&](std::size_t from) {
        while (from < bytes.size() && bytes[from] != '\r' && bytes[from] != '\n')
            ++from;
        return from;
    };
    // Room in the index for a key a line, so that it is not made anew as it fills.
    std::size_t lineCount = 1;
    // Counts LF and every CR not followed by LF. "a\r\nb\rc" gives 1 + 1 + 1 = 3. A trailing line
    // end adds one too many, which only enlarges the reservation.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        lineCount
            += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    doc.reserveKeys(lineCount);
    // The lines are the parsed bytes where they stand.
    doc.m_text.reserve(bytes.size() + bytes.size() / 8 + 64);
    doc.m_text.assign(bytes);
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t stop = lineEnd(start);
        // A final line without a line end gets End::None. Bytes that end in a line end make no
        // empty last line, so bytes() gives the input back exactly.
        if (stop == bytes.size()) {
            doc.link(doc.m_last, doc.makeLine(start, stop - start, End::None));
            break;
        }
        // CR LF is tested first, so "\r\n" is one line end and not a CR line followed by an empty
        // LF line.
        const bool crLf = bytes.compare(stop, 2, "\r\n") == 0;
        const End end = crLf ? End::CrLf : (bytes[stop] == '\r' ? End::Cr : End::Lf);
        doc.link(doc.m_last, doc.makeLine(start, stop - start, end));
        start = stop + (crLf ? 2 : 1);
    }
    doc.buildIndex();
    return doc;
}

std::string IniDocument::bytes() const
{
    // The size is summed first, so the result is allocated once.
    std::size_t size = m_byteOrderMark ? sizeof byteOrderMark - 1 : 0;
    for (std::size_t i = m_first; i != none; i = m_lines[i].next)
        size += m_lines[i].length + endText(m_lines[i].end).size();
    std::string result;
    result.reserve(size);
    if (m_byteOrderMark)
        result += byteOrderMark;
    for (std::size_t i = m_first; i != none; i = m_lines[i].next) {
        result += textOf(m_lines[i]);
        result += endText(m_lines[i].end);
    }
    return result;
}

std::size_t IniDocument::link(std::size_t after, Line line)
{
    const std::size_t index = m_lines.size();
    line.prev = after;
    // after == none inserts before the current first line.
    line.next = after == none ? m_first : m_lines[after].next;
    // m_liveBytes counts only the bytes of linked lines; store compares it with m_text's size to
    // decide when to compact.
    m_liveBytes += line.length;
    m_lines.push_back(line);
    if (after == none)
        m_first = index;
    else
        m_lines[after].next = index;
    if (m_lines[index].next == none)
        m_last = index;
    else
        m_lines[m_lines[index].next].prev = index;
    return index;
}

void IniDocument::unlink(std::size_t index)
{
    Line &line = m_lines[index];
    if (line.prev == none)
        m_first = line.next;
    else
        m_lines[line.prev].next = line.next;
    if (line.next == none)
        m_last = line.prev;
    else
        m_lines[line.next].prev = line.prev;
    // The slot stays, so that no other line moves; its bytes are left for the next making anew.
    m_liveBytes -= line.length;
    // A removed line becomes an empty blank line outside the chain. link always appends to
    // m_lines, so its number is never given again.
    line.at = line.length = 0;
    line.nameStart = line.nameLength = 0;
    line.kind = Kind::Blank;
    line.prev = line.next = line.link = none;
}

void IniDocument::indexSection(std::size_t header)
{
    const std::size_t number = m_sections.size();
    Section section;
    section.header = header;
    section.lastContent = header;
    section.name = lowerCase(nameOf(m_lines[header]));
    m_lines[header].link = number;
    // The first section of a name starts a chain; later ones are appended through nextSame.
    // findSection returns the first, and eraseSection can promote the next.
    const auto [chain, added] = m_sectionIndex.try_emplace(section.name, Chain { number, number });
    if (!added) {
        m_sections[chain->second.last].nextSame = number;
        chain->second.last = number;
    }
    m_sections.push_back(std::move(section));
}

void IniDocument::indexKey(std::size_t section, std::size_t line)
{
    // The link is cleared because buildIndex may index again a line that still holds a link from
    // before.
    m_lines[line].link = none;
    const std::string_view name = nameOf(m_lines[line]);
    // A repeated name in a section joins the chain of lines through link instead of taking a slot.
    // findKey still returns the first, so the first key of a name wins.
    if (const std::size_t found = findKeySlot(section, name); found != none) {
        m_lines[m_keySlots[found].last].link = line;
        m_keySlots[found].last = line;
        return;
    }
    // The table is grown before probing, since growing moves entries to new slots.
    reserveKeys(m_keyCount + 1);
    const std::size_t hash = keyHash(section, name);
    const std::size_t mask = m_keySlots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_keySlots[slot].first != none)
        slot = (slot + 1) & mask;
    m_keySlots[slot] = KeySlot { hash, section, line, line };
    ++m_keyCount;
}

void IniDocument::buildIndex()
{
    m_lastFound = none;
    m_sections.clear();
    m_sectionIndex.clear();
    // The slots are emptied but the table keeps its size, so indexing again reallocates nothing.
    std::fill(m_keySlots.begin(), m_keySlots.end(), KeySlot());
    m_keyCount = 0;
    std::size_t section = none;
    for (std::size_t i = m_first; i != none; i = m_lines[i].next) {
        switch (m_lines[i].kind) {
        case Kind::Section:
            indexSection(i);
            section = m_lines[i].link;
            break;
        case Kind::Key:
            // Key lines before any section are never indexed, so no read finds them.
            if (section != none)
                indexKey(section, i);
            // A key is also content, so lastContent ends as the section's last key or text line.
            [[fallthrough]];
        case Kind::Text:
            if (section != none)
                m_sections[section].lastContent = i;
            break;
        case Kind::Blank:
        case Kind::Comment:
            break;
        }
    }
}

std::optional<std::size_t> IniDocument::findSection(std::string_view name) const
{
    name = trimSpaces(name);
    // The cache compares folded names; name has already lost its spaces here.
    if (m_lastFound != none && FoldedEqual()(m_sections[m_lastFound].name, name))
        return m_lastFound;
    const auto found = m_sectionIndex.find(name);
    if (found == m_sectionIndex.end())
        return std::nullopt;
    m_lastFound = found->second.first;
    return found->second.first;
}

std::size_t IniDocument::findKey(std::size_t section, std::string_view key) const
{
    const std::size_t slot = findKeySlot(section, trimSpaces(key));
    return slot == none ? none : m_keySlots[slot].first;
}

std::string IniDocument::valueOf(const Line &line) const
{
    const std::string_view text = textOf(line);
    // "  k = \"v\" " gives v: the text after the first '=' is trimmed, then one quote pair is
    // dropped.
    return std::string(dequote(trimBlanks(text.substr(text.find('=') + 1))));
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const auto number = findSection(section);
    if (!number)
        return std::nullopt;
    const std::size_t index = findKey(*number, key);
    if (index == none)
        return std::nullopt;
    return valueOf(m_lines[index]);
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const auto number = findSection(section)) {
        // The walk stops at the next header, so keys of a later section with the same name are not
        // listed.
        for (std::size_t i = m_lines[m_sections[*number].header].next;
             i != none && m_lines[i].kind != Kind::Section; i = m_lines[i].next) {
            // The list the profile functions hand over ends at an empty name, so none is listed.
            if (m_lines[i].kind == Kind::Key && m_lines[i].nameLength > 0)
                names.emplace_back(nameOf(m_lines[i]));
        }
    }
    return names;
}

std::vector<std::string> IniDocument::keyValueLines(std::string_view section) const
{
    std::vector<std::string> lines;
    const auto number = findSection(section);
    if (!number)
        return lines;
    for (std::size_t i = m_lines[m_sections[*number].header].next;
         i != none && m_lines[i].kind != Kind::Section; i = m_lines[i].next) {
        const Line &line = m_lines[i];
        if (line.kind != Kind::Key || line.nameLength == 0)
            continue;
        // Each name repeats the first key's value: lines "a=1" and "a=2" give "a=1" twice.
        lines.push_back(std::string(nameOf(line)) + "=" + valueOf(m_lines[findKey(*number, nameOf(line))]));
    }
    return lines;
}

std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> names;
    for (std::size_t i = m_first; i != none; i = m_lines[i].next) {
        if (m_lines[i].kind == Kind::Section && m_lines[i].nameLength > 0)
            names.emplace_back(nameOf(m_lines[i]));
    }
    return names;
}

std::size_t IniDocument::store(std::string_view text, std::string_view more, std::string_view rest)
{
    const std::size_t size = text.size() + more.size() + rest.size();
    // Stale bytes belong to rewritten or removed lines. Compaction happens only when they exceed
    // both the live bytes and 4096, so with 10,000 live and 12,000 stale it runs, and a small
    // document never compacts.
    const std::size_t stale = m_text.size() - m_liveBytes;
    if (stale > m_liveBytes && stale > 4096) {
        std::string compact;
        compact.reserve(m_liveBytes + m_liveBytes / 8 + size + 64);
        // Copying in chain order puts the lines back in file order and drops unlinked bytes. Views
        // into the old m_text are invalid afterwards.
        for (std::size_t i = m_first; i != none; i = m_lines[i].next) {
            Line &line = m_lines[i];
            const std::size_t at = compact.size();
            compact += textOf(line);
            line.at = at;
        }
        m_text = std::move(compact);
    }
    const std::size_t at = m_text.size();
    m_text += text;
    m_text += more;
    m_text += rest;
    return at;
}

std::size_t IniDocument::insertLine(
    std::size_t after, std::size_t owner, std::string_view text, std::string_view more, std::string_view rest)
{
    // An unterminated last line gets CR LF before a line is added after it, or bytes() would run
    // the two together. New lines always end in CR LF.
    if (after != none && m_lines[after].end == End::None)
        m_lines[after].end = End::CrLf;
    const std::size_t at = store(text, more, rest);
    // makeLine reads the kind from the text itself, so a key name beginning with '[' makes a
    // header line.
    const std::size_t index = link(after, makeLine(at, text.size() + more.size() + rest.size(), End::CrLf));
    switch (m_lines[index].kind) {
    case Kind::Section:
        // A header added at the end comes after every section of its name. Anywhere else (a key
        // name that reads as a header) it splits a section: the index is made again.
        if (index == m_last)
            indexSection(index);
        else
            buildIndex();
        break;
    case Kind::Key:
    case Kind::Text:
        // Added after the section's last content line, so after every key of its name there.
        if (owner != none) {
            if (m_lines[index].kind == Kind::Key)
                indexKey(owner, index);
            m_sections[owner].lastContent = index;
        }
        break;
    case Kind::Blank:
    case Kind::Comment:
        break;
    }
    return index;
}

std::size_t IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    key = trimSpaces(key);
    const auto number = findSection(section);
    if (!number) {
        // A missing section is added at the end as "[section]" with its spaces trimmed, and its
        // key follows. The header's link is the number that indexSection gave it.
        const std::size_t header = insertLine(m_last, none, "[", trimSpaces(section), "]");
        return insertLine(header, m_lines[header].link, key, "=", value);
    }
    if (const std::size_t index = findKey(*number, key); index != none) {
        // "name=value", the name as it stands: the line keeps its name, so its place in the index.
        // A copy of the name: the bytes of the line may move when the new line is stored.
        const std::string name(nameOf(m_lines[index]));
        const std::size_t at = store(name, "=", value);
        Line &line = m_lines[index];
        const std::size_t length = name.size() + 1 + value.size();
        // The old length leaves the live count and the new one joins it; the old bytes become
        // stale.
        m_liveBytes = m_liveBytes - line.length + length;
        line.at = at;
        line.length = length;
        // The kept name starts the new text, so nameStart becomes 0 and nameLength stays. The kind
        // and the line end stay too.
        line.nameStart = 0;
        return index;
    }
    // After the last line that carries a key (with or without "="): blank and comment lines that
    // close the section stay below the new key.
    return insertLine(m_sections[*number].lastContent, *number, key, "=", value);
}

bool IniDocument::eraseSection(std::string_view section)
{
    const auto number = findSection(section);
    if (!number)
        return false;
    // The cache is reset because the erased section's record is emptied below.
    m_lastFound = none;
    Section &erased = m_sections[*number];
    const std::size_t header = erased.header;
    for (std::size_t i = m_lines[header].next; i != none && m_lines[i].kind != Kind::Section;) {
        const std::size_t next = m_lines[i].next;
        // The first key of a name takes its chain away; later ones of that name find none.
        if (m_lines[i].kind == Kind::Key) {
            if (const std::size_t slot = findKeySlot(*number, nameOf(m_lines[i])); slot != none)
                eraseKeySlot(slot);
        }
        if (m_lines[i].kind == Kind::Key || m_lines[i].kind == Kind::Text)
            unlink(i);
        i = next;
    }
    // The first section of its name: the next one of that name, if any, takes its place.
    const auto chain = m_sectionIndex.find(erased.name);
    // With no later section of this name the chain is dropped; otherwise the next one becomes
    // first. Its last stays, since it already names a later section.
    if (erased.nextSame == none)
        m_sectionIndex.erase(chain);
    else
        chain->second.first = erased.nextSame;
    unlink(header);
    // The record is emptied but kept, so other section numbers and the headers' links stay valid.
    erased = Section();
    return true;
}

bool IniDocument::deleteKey(std::string_view section, std::string_view key)
{
    const auto number = findSection(section);
    if (!number)
        return false;
    const std::size_t index = findKey(*number, key);
    if (index == none)
        return false;
    // findKey returns the line, not its slot, so the slot is looked up again with the same trimmed
    // name.
    const std::size_t slot = findKeySlot(*number, trimSpaces(key));
    // With no later key of that name the slot is freed. Otherwise the next line of the name
    // becomes first, and reads find that one from then on.
    if (m_lines[index].link == none)
        eraseKeySlot(slot);
    else
        m_keySlots[slot].first = m_lines[index].link;
    Section &owner = m_sections[*number];
    // lastContent moves back to the previous key or text line, else the header, so that a later
    // setValue inserts after a line still in the chain.
    if (owner.lastContent == index) {
        std::size_t before = m_lines[index].prev;
        while (
            before != owner.header && m_lines[before].kind != Kind::Key && m_lines[before].kind != Kind::Text)
            before = m_lines[before].prev;
        owner.lastContent = before;
    }
    unlink(index);
    return true;
}

bool IniDocument::holds(const IniDocument &earlier,
    const std::function<bool(const std::string &)> &skipSection,
    const std::function<bool(const std::string &, const std::string &)> &skipKey) const
{
    // Names are compared in matchName form; one section of the name in this document suffices.
    for (const auto &[name, chain] : earlier.m_sectionIndex) {
        if (!skipSection(name) && !m_sectionIndex.contains(name))
            return false;
    }
    for (const KeySlot &entry : earlier.m_keySlots) {
        if (entry.first == none)
            continue;
        const std::string &section = earlier.m_sections[entry.section].name;
        const std::string_view name = earlier.nameOf(earlier.m_lines[entry.first]);
        // Keys of a later section with the same name are skipped, since reads never reach them.
        // skipKey gets the folded name.
        if (earlier.m_sectionIndex.at(section).first != entry.section || skipKey(section, lowerCase(name)))
            continue; // hidden behind an earlier section of its name, or left out
        const auto number = m_sectionIndex.find(section);
        if (number == m_sectionIndex.end())
            return false;
        // findKey folds the name, so a key whose letter case differs still counts.
        if (findKey(number->second.first, name) == none)
            return false;
    }
    return true;
}

} // namespace platform
