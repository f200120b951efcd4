#pragma once

// Small text helpers of the suite. Texts are byte strings; positions are 1-based and 0 means
// "not found"; case folding changes only A-Z and a-z.

#include <cstddef>
#include <string>
#include <string_view>

namespace kst {

// n when n is 1 or more, else 1: keeps stored window positions positive.
int AtLeastOne(int n);

// path with "/" appended unless it already ends in one; an empty path gives "/".
std::string EnsureTrailingBackslash(const std::string &path);

// Position of sub in s ignoring letter case; 0 when absent or when either text is empty.
int PosNoCase(std::string_view sub, std::string_view s);
// The first i in [from, count) where bytes[i] is c (a lower-case letter matches in either case),
// count when there is none: sixteen places at a time where the machine allows, no library call.
std::size_t NextByteNoCase(const char *bytes, std::size_t from, std::size_t count, char c);

// Like PosNoCase, but blind to quoted speech: unless sub holds an apostrophe itself, s is searched
// only up to its first blank-apostrophe pair (the game opens quoted speech with ", '"). The
// position counts in the whole of s.
int PosNoCaseUnquoted(std::string_view sub, std::string_view s);

// The part of s before the first d; s itself when d does not occur.
std::string TextBefore(const std::string &s, char d);

// The part of s after the first d, one blank right after d skipped, at most 255 characters;
// s itself, uncut, when d does not occur.
std::string TextAfter(const std::string &s, char d);

// A character key (server key, "_", name; or server key, ":", optional blank, name) taken apart:
// the colon form wins whenever s holds a colon anywhere.
std::string KeyPart(const std::string &s);
std::string ValuePart(const std::string &s);

} // namespace kst
