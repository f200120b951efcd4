#pragma once

// The processing mode and the options that a run reads. The window captures them when a run starts;
// every control that could change them is disabled while the run lasts, so a copy reads the same
// as the controls would.

#include <string>

namespace dravik {

enum class ProcessMode {
    ReadOnly, // xReadOnly: nothing is written to the log, the chat file or the backup
    Compatible, // xCompatible
    Smallest, // xSmallest
};

// The options dialog's 22 controls in the order of its flags, each with its design state:
// FLAG(name, design) for the 21 that a run reads, BUTTON(name, design) for xTxt, the other button of
// the file-type pair, which a run knows as xLog unchecked. The option enum, the run's flags and the
// copy from one to the other are made from this one table.
#define DRAVIK_OPTIONS(FLAG, BUTTON)                                                                         \
    FLAG(xBackup, true)                                                                                      \
    FLAG(xLog, false) /* alternate (.log) files */                                                           \
    BUTTON(xTxt, true)                                                                                       \
    FLAG(xChat, true)                                                                                        \
    FLAG(xTell, true)                                                                                        \
    FLAG(xSay, true)                                                                                         \
    FLAG(xGroup, true)                                                                                       \
    FLAG(xGuild, true)                                                                                       \
    FLAG(xShout, false)                                                                                      \
    FLAG(xOOC, false)                                                                                        \
    FLAG(xAuction, false)                                                                                    \
    FLAG(xReports, true)                                                                                     \
    FLAG(xSkills, true)                                                                                      \
    FLAG(xZones, true)                                                                                       \
    FLAG(xFactions, true)                                                                                    \
    FLAG(xMobs, true)                                                                                        \
    FLAG(xLoot, true)                                                                                        \
    FLAG(xVendors, true)                                                                                     \
    FLAG(xCombat, true)                                                                                      \
    FLAG(xSpells, true)                                                                                      \
    FLAG(xMisc, true)                                                                                        \
    FLAG(xGuild2, true)

struct ProcessOptions
{
    ProcessMode mode = ProcessMode::ReadOnly;

    bool xReadOnly() const { return mode == ProcessMode::ReadOnly; }
    bool xCompatible() const { return mode == ProcessMode::Compatible; }
    bool xSmallest() const { return mode == ProcessMode::Smallest; }

    // The option flags in their design states.
#define DRAVIK_OPTION_FLAG(name, design) bool name = design;
#define DRAVIK_OPTION_BUTTON(name, design)
    DRAVIK_OPTIONS(DRAVIK_OPTION_FLAG, DRAVIK_OPTION_BUTTON)
#undef DRAVIK_OPTION_FLAG
#undef DRAVIK_OPTION_BUTTON

    std::string LogExtension = ".txt"; // ".txt" or ".log", follows xLog
};

} // namespace dravik
