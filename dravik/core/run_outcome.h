#pragma once

// What a processing run hands back to the window when it returns to idle.

#include <string>

namespace dravik {

struct RunOutcome
{
    std::string LogName; // the log's file name with the parse extension
    std::string LogNameTxt; // the same name ending ".txt"
    bool stopped = false; // Stop, a confirmed close, a failed open or a failed copy ended it early
    bool reportWritten = false; // the report file was opened for writing in this run
    bool reportEnabled = false; // reportWritten and the report file exists: enable bReport
    // Not empty when an input/output failure ended the run; the window shows it in an error box.
    std::string ioError;
};

} // namespace dravik
