#pragma once

// File names as the folder cleaner shows them: the suite's shown form of names.

#include "platform/display_name.h"

#include <string>

namespace skorn {

inline std::string DisplayName(const std::string &name)
{
    return platform::displayName(name);
}

} // namespace skorn
