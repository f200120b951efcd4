#pragma once

// File names as the folder cleaner shows them. A name is a byte string and may hold anything but
// "/" and NUL; it is shown so that two different names never look alike and one name never draws
// as two lines.

#include <string>

namespace skorn {

// The shown form of a name (or a path, or any text made from one), always valid UTF-8. Each byte
// of the following is written as "\x" and two upper-case hexadecimal digits:
// - a byte that is not part of a valid UTF-8 sequence;
// - a control character (U+0000 to U+001F, U+007F to U+009F), so a line end shows as "\x0A";
// - a character that is drawn as nothing or moves what follows (line and paragraph separators,
//   direction marks and overrides, zero-width characters, the soft hyphen, the byte-order mark),
//   e.g. U+2028 as "\xE2\x80\xA8";
// - the backslash itself, as "\x5C".
// Every other character stands as it is. Since a shown backslash always begins such an escape,
// the shown form spells the bytes back exactly: different names are shown differently.
std::string DisplayName(const std::string &name);

} // namespace skorn
