#pragma once

// The in-game languages that "Dravik.ini" lists (the key names of its [Languages] section; cLangs on
// the main window). The line rules ask for many lines whether a text names one of them, so the
// lookup is a hash on the case-folded name.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace dravik {

class LanguageList
{
public:
    // Replaces the list with the key names of [Languages] of programFolder + "Dravik.ini" (file order).
    // A missing file or section leaves it empty.
    void LoadLanguages(const std::string &programFolder);
    void clear();

    // text itself when the list holds it ignoring letter case, else empty.
    std::string GetLanguage(std::string_view text) const;
    bool contains(std::string_view text) const;

    // The names as the file spells them, in file order.
    const std::vector<std::string> &names() const { return m_names; }

private:
    struct FoldedHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const;
    };
    struct FoldedEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::vector<std::string> m_names;
    std::unordered_set<std::string, FoldedHash, FoldedEqual> m_lookup;
};

} // namespace dravik
