/*
 * Keeps the languages named in [Languages] of "Dravik.ini", both in file order and in a set whose
 * hash and equality fold letter case, so a lookup matches any case.
 */
#include "dravik/core/language_list.h"

#include "platform/ini_file.h"
#include "platform/text.h"

namespace dravik {

std::size_t LanguageList::FoldedHash::operator()(std::string_view text) const
{
    // FNV-1a over the folded bytes.
    std::size_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Folding before hashing keeps names that FoldedEqual calls equal in the same bucket.
        hash ^= static_cast<unsigned char>(platform::lowerChar(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool LanguageList::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    return platform::sameText(a, b);
}

void LanguageList::LoadLanguages(const std::string &programFolder)
{
    // Cleared first so that a reload never keeps names of an earlier file.
    clear();
    const platform::IniFile ini(programFolder + "Dravik.ini");
    m_names = ini.readSection("Languages");
    // A name repeated in another case enters the set once but stays twice in names().
    m_lookup.insert(m_names.begin(), m_names.end());
}

void LanguageList::clear()
{
    m_names.clear();
    m_lookup.clear();
}

bool LanguageList::contains(std::string_view text) const
{
    return m_lookup.find(text) != m_lookup.end();
}

std::string LanguageList::GetLanguage(std::string_view text) const
{
    return contains(text) ? std::string(text) : std::string();
}

} // namespace dravik
