#pragma once

#include <string>

namespace vantor {

// Why a colour scheme's name cannot be kept in "Vantor.ini" (it is both a key name and part of a
// section name there), or empty when it can: an empty name, blanks or control characters at its
// ends (the file trims them away), a leading ";" (a comment line), "=", "[" or "]", or a line break.
std::string SchemeNameProblem(const std::string &name);

} // namespace vantor
