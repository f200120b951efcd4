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

struct ProcessOptions
{
    ProcessMode mode = ProcessMode::ReadOnly;

    bool xReadOnly() const { return mode == ProcessMode::ReadOnly; }
    bool xCompatible() const { return mode == ProcessMode::Compatible; }
    bool xSmallest() const { return mode == ProcessMode::Smallest; }

    // Design states of the options dialog.
    bool xBackup = true;
    bool xChat = true;
    bool xTell = true;
    bool xSay = true;
    bool xGroup = true;
    bool xGuild = true;
    bool xShout = false;
    bool xOOC = false;
    bool xAuction = false;

    bool xReports = true;
    bool xSkills = true;
    bool xZones = true;
    bool xFactions = true;
    bool xMobs = true;
    bool xLoot = true;
    bool xVendors = true;
    bool xCombat = true;
    bool xSpells = true;
    bool xMisc = true;
    bool xGuild2 = true;

    bool xLog = false; // alternate (.log) files
    std::string LogExtension = ".txt"; // ".txt" or ".log", follows xLog
};

} // namespace dravik
