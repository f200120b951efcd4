#pragma once

#include <stdexcept>

namespace platform {

// A file read or write that failed; the message names the file and the reason.
class IoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
