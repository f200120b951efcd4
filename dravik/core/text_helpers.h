#pragma once

// Pure helpers that take game texts apart and put display texts together. Texts are byte
// strings with 1-based positions; case folding changes only A-Z and a-z. Where a helper keeps
// "the rest of a text" it keeps at most 255 characters, as the rest of the program does.

#include <cstdint>
#include <string>
#include <string_view>

namespace dravik {

// The item name out of the game's link framing: character 18, seven characters of link data,
// the name, character 18. A text that does not start with character 18 comes back unchanged.
std::string StripItemLink(const std::string &text);
// The same as a view into text.
std::string_view StripItemLinkView(std::string_view text);

// "12 platinum, 3 gold, 4 silver, 5 copper" in copper pieces; missing units count nothing, an
// amount preceded by other words reads as 0.
std::int64_t MoneyToCopper(std::string_view text);

// MoneyToCopper(text) divided by divisor, truncated toward zero; 0 when divisor is 0.
std::int64_t UnitPrice(std::string_view text, std::int64_t divisor);

// "[Mon Mar 01 09:05:33 2004]" gives "01-Mar-2004 (09:05)"; a text not starting with "["
// comes back unchanged. Characters are taken by position whatever they hold.
std::string FormatLogDate(const std::string &text);
// Whether line starts with a whole time stamp in the game's form, "[Mon Mar 01 09:05:33 2004]":
// brackets, blanks and colons in their places, letters for the day and month names, digits for
// the numbers (the day may have a blank for its first digit).
bool IsWholeTimeStamp(std::string_view line);

// The text without blanks; a text of blanks only (or empty) comes back unchanged.
std::string RemoveBlanks(const std::string &text);

// The characters after the last blank; the text unchanged when it has no blank or ends in one.
std::string LastWord(const std::string &text);

// Character 1 upper-cased, then the rest (at most 255 characters).
std::string Capitalize(const std::string &text);

// Every word (words are separated by single blanks) capitalised, except "a", "an" and "the"
// (exact case) where another word follows; the last word is always capitalised.
std::string TitleCase(const std::string &text);

// Two or more words, the first not "a"/"the" (any case), and neither character 1 nor the first
// character of the second word a lower-case letter.
bool IsProperName(std::string_view text);

// The text itself when it reads as an integer (or is exactly "0"), else "?".
std::string NumberOrUnknown(const std::string &text);

// The rank word of a skill value ("Awful" ... "Master"), "unknown" when it is no number.
std::string SkillRank(const std::string &text);

// The name without its extension: cut at the first occurrence (ignoring case) of the text from
// the last "." on, when no "/", "\" or ":" follows that ".".
std::string StripExtension(const std::string &fileName);

// Whether a played time recorded on asOfDate is stale by lastDate (both display dates): fresh
// only within the same month and year and at most three days on.
bool PlayedIsStale(const std::string &asOfDate, const std::string &lastDate);

// Views of the work texts of the phrase rules, for the effects that only read them: the same
// texts as FromCharacter, CutAt and UpToWhole give (rule_text.h), as long as text lives.
std::string_view FromCharacterView(std::string_view text, int n);
std::string_view CutAtView(std::string_view text, std::string_view d);
std::string_view UpToWholeView(std::string_view text, std::string_view d);

} // namespace dravik
