/*
 * Builds a log's file name from a list entry by putting its two parts back into the "eqlog_"
 * order, name first.
 */
#include "dravik/core/log_names.h"

#include "common/text_helpers.h"

namespace dravik {

std::string LogFileName(const std::string &entry, const std::string &logExtension)
{
    return "eqlog_" + kst::ValuePart(entry) + "_" + kst::KeyPart(entry)
        + (logExtension.empty() ? std::string(".txt") : logExtension);
}

std::string LogFileNameTxt(const std::string &entry)
{
    return "eqlog_" + kst::ValuePart(entry) + "_" + kst::KeyPart(entry) + ".txt";
}

} // namespace dravik
