#pragma once

// The chat types that the editor knows: for each a description, a sample chat line and the game's
// default colour. The table is written into "Vantor.ini", from which everything else reads it.

#include <array>
#include <string>

namespace vantor {

struct ChatType
{
    const char *description; // empty for a type the game does not use
    const char *message;
    int red;
    int green;
    int blue;
};

inline constexpr int ChatTypeCount = 80;

// Row N of the table is ChatTypes[N - 1].
extern const std::array<ChatType, ChatTypeCount> ChatTypes;

// Brings "Vantor.ini" in programFolder (with a trailing "/") up to the 80 chat types: the stored
// [Global] Count tells which blocks of rows an earlier edition of the file lacks, and only those
// blocks are written (texts first, then the default colours). A missing, empty or non-numeric
// Count counts as 0. All writes go to the file as one atomic replace, so a refused write (platform
// IniError "Unable to write to <file>") leaves the file as it was.
void WriteChatTypeDefaults(const std::string &programFolder);

} // namespace vantor
