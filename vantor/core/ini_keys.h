/*
 * Names the two settings files and the sections and keys used in each. It also builds the numbered
 * user sections, the per-user colour keys and the scheme sections by plain string joining.
 */
#pragma once

// Names of the files, sections and keys that the editor reads and writes.

#include <string>

namespace vantor {

inline constexpr char VantorIniName[] = "Vantor.ini";
inline constexpr char ClientIniName[] = "eqclient.ini";

// "Vantor.ini"
inline constexpr char GlobalSection[] = "Global";
inline constexpr char CountKey[] = "Count";
inline constexpr char SchemeKey[] = "Scheme";
inline constexpr char DescriptionKey[] = "Description";
inline constexpr char MessageKey[] = "Message";
inline constexpr char DefaultColoursSection[] = "DefaultTextColors";
inline constexpr char SchemesSection[] = "Schemes";
inline constexpr char DefaultSchemeName[] = "Default";

// "eqclient.ini"
inline constexpr char DefaultsSection[] = "Defaults";
inline constexpr char AutoJoinKey[] = "ChannelAutoJoin";
inline constexpr char TextColoursSection[] = "TextColors";

inline std::string UserSection(int n)
{
    // UserSection(3) gives "User_3". There is no range check, so -3 gives "User_-3".
    return "User_" + std::to_string(n);
}
inline std::string SchemeSection(const std::string &name)
{
    // The name is joined unchanged, so it must be valid inside a section name; "Dusk" gives
    // "Scheme.Dusk".
    return "Scheme." + name;
}
inline std::string RedKey(int n)
{
    // The colour keys share UserSection's prefix: RedKey(2) is "User_2_Red".
    return "User_" + std::to_string(n) + "_Red";
}
inline std::string GreenKey(int n)
{
    return "User_" + std::to_string(n) + "_Green";
}
inline std::string BlueKey(int n)
{
    return "User_" + std::to_string(n) + "_Blue";
}

} // namespace vantor
