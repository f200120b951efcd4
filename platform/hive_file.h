#pragma once

// The text form of a hive file, close to a registry export:
//
//     Kestrum Registry Store 1
//
//     [Software\Quorvane\Kestrum]
//     "EverQuestPath"="/home/me/EverQuest"
//
//     [Software\Quorvane\Kestrum\Server Names]
//     @="5"
//     "Count"=dword:0000000a
//
// The first line must be the header line. Then, one item a line: "[path]" starts a key (the path
// between the first "[" and the last "]", its components joined by "\"; "[]" is the hive's root),
// and the lines after it are that key's values: "name"="text" a text value, "name"=dword:XXXXXXXX a
// 32-bit number in exactly 8 hexadecimal digits, "@" in place of "name" the default value. A line
// that does not parse makes the whole file unreadable, so that a file cut short inside a value is
// refused rather than read with a wrong value and the later ones missing. Blank lines
// and lines starting with ";" are skipped; blanks around an item and around "=" are allowed. A key
// written twice is one key; a value written twice takes the later data. LF or CR LF ends a line.
//
// Escaping, so that any byte round-trips and the file stays 7-bit and line-based:
// - inside quotes: \\ is a backslash, \" a quote, \xHH the byte with hexadecimal code HH (either
//   letter case). Written as \xHH: every byte below 0x20, 0x7F and every byte from 0x80 on. Any
//   other byte stands for itself; no other escape is accepted.
// - in a key path: %HH is the byte HH. Written as %HH: "%", every byte below 0x20, 0x7F and every
//   byte from 0x80 on. "\" always separates components, so a key name cannot hold one.
// Comments and the layout of a hand-edited file are not kept when the store rewrites it.

#include "platform/hive_model.h"

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view hiveHeaderLine = "Kestrum Registry Store 1";

// Throws RegistryError naming fileName and the line when text is not a hive file. An empty text
// (or one of blanks only) is an empty hive.
Hive parseHive(std::string_view text, const std::string &fileName);
// Keys in the suite's order of names, parents before children; values in stored order.
std::string serializeHive(const Hive &hive);

std::string quoteText(std::string_view text);
std::string escapeKeyPath(std::string_view path);
// One value line: "name"="text", @=dword:0000002a and so on.
std::string formatValue(const HiveValue &value);

} // namespace platform
