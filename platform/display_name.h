#pragma once

// File names and messages as the programs show them. A name is a byte string and may hold anything
// but "/" and NUL; it is shown so that two different names never look alike and one name never
// draws as two lines.

#include <string>
#include <string_view>

namespace platform {

// The shown form of a name (or a path, or any text made from one), always valid UTF-8. Each byte
// of the following is written as "\x" and two upper-case hexadecimal digits:
// - a byte that is not part of a valid UTF-8 sequence;
// - a control character (U+0000 to U+001F, U+007F to U+009F), so a line end shows as "\x0A";
// - a character that is drawn as nothing or moves what follows: the default-ignorable characters
//   (zero-width characters, direction marks and overrides, fillers, variation selectors, tags,
//   the soft hyphen, the byte-order mark), e.g. U+3164 as "\xE3\x85\xA4";
// - a space other than U+0020, and the line and paragraph separators, e.g. U+00A0 as "\xC2\xA0";
// - a blank (U+0020) at the end, or one of two or more blanks in a row;
// - the backslash itself, as "\x5C".
// Every other character stands as it is. Since a shown backslash always begins such an escape,
// the shown form spells the bytes back exactly: different names are shown differently. A path
// ending in "/" followed by a name is shown as the path's shown form followed by the name's.
std::string displayName(std::string_view name);

// A message as shown in a box, a status bar or a status list: as displayName, except that line
// ends and tabs, blanks and backslashes stand as they are. Names inside a message are put there in
// their displayName form, which this leaves as it is; this catches what a message holds besides
// (a system's text, a name that came without its shown form), so that no message ever draws a
// byte as the replacement character or hides a character.
std::string displayMessage(std::string_view message);

} // namespace platform
