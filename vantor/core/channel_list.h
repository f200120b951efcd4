#pragma once

// The game's auto-join channel list: one text, the channels separated by ",".

#include <string>
#include <vector>

namespace vantor {

// One entry per channel, each trimmed of characters below code 33. An empty entry arises between
// two commas with nothing but blanks between them and before a leading comma, not after a trailing
// one. Everything after the first comma is cut to its first 255 characters before it is split.
std::vector<std::string> SplitChannels(const std::string &text);

// The entries, each trimmed, joined by ", ".
std::string JoinChannels(const std::vector<std::string> &entries);

} // namespace vantor
