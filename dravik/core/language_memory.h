#pragma once

// The language memory of the line loop: a group or say line in a language names it, as in
// "Bob tells the group, in Elvish, 'hello'". The phrases are searched as PosNoCaseUnquoted searches
// them (letter case ignored, nothing after the line's first blank-apostrophe pair), without
// copying the line, since every line of a log passes here.

#include <string>
#include <string_view>

namespace dravik {

// When lineText holds "tells the group, in" (else "says, in") outside quoted speech: language :=
// the text after the phrase and one blank (at most 255 characters) up to its first ",", empty
// when it has none; true. Otherwise false and language unchanged.
bool FindLanguageLine(std::string_view lineText, std::string &language);
// False when FindLanguageLine is surely false for lineText: it holds no ", in" in any letter case.
bool MayBeLanguageLine(std::string_view lineText);

} // namespace dravik
