#pragma once

// Line-oriented text files for logs of any size. A line ends at CR, at LF, or at CR LF; lines may
// be of any length. Written lines end with CR LF. Opens report failure as a result; a read or write
// that fails once open throws IoError with the system's message.

#include "platform/io_error.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

#include <string>
#include <string_view>

namespace platform {

// Reads or writes a whole file (used for small files). readWholeFile throws IoError on failure.
std::string readWholeFile(const std::string &path);
// Writes through a temporary file in the same folder and renames it over path; throws IoError.
void writeFileAtomically(const std::string &path, std::string_view contents);

} // namespace platform
