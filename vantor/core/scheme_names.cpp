/*
 * Checks a colour scheme name rule by rule and returns the message of the first rule it breaks, or
 * an empty string when the name passes.
 */
#include "vantor/core/scheme_names.h"

#include "platform/text.h"

namespace vantor {

std::string SchemeNameProblem(const std::string &name)
{
    if (name.empty())
        return "Please enter a name for the Colour Scheme.";
    if (platform::trim(name) != name)
        return "A Colour Scheme name can not begin or end with a blank.";
    if (name.front() == ';')
        return "A Colour Scheme name can not begin with \";\".";
    for (const char c : name) {
        if (c == '=' || c == '[' || c == ']')
            return "A Colour Scheme name can not hold \"=\", \"[\" or \"]\".";
        // The cast stops bytes above 127, which are negative as signed char, from counting as
        // control characters.
        if (static_cast<unsigned char>(c) < 32)
            return "A Colour Scheme name can not hold control characters.";
    }
    return {};
}

} // namespace vantor
