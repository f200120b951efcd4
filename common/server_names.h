#pragma once

#include <string>

namespace kst {

inline constexpr char ServerNamesKey[] = "Software\\Quorvane\\Kestrum\\Server Names";

// Copies [ServerNames] of programFolder + "Kestrum.ini" (programFolder with a trailing "/") into
// the machine hive's "Server Names" key when the ini's [ServerData] "Version" is above the version
// stored as the key's default value, then stores the ini's version text there. Entries with an
// empty value are skipped; nothing is ever deleted. A key that cannot be opened or created makes
// it do nothing; a stored value that is not text, or a refused write, raises the store's error.
void UpdateServerNames(const std::string &programFolder);

// The display name of the server of s (a character key or a bare server key): the name stored
// under "Server Names" for its KeyPart, else "Server " followed by that key.
std::string ServerDisplayName(const std::string &s);

} // namespace kst
