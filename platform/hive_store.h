#pragma once

// Reading and replacing one hive file. Reads need no lock: the file is only ever replaced by a
// rename, so a reader sees either the old or the new file whole. A write holds an exclusive flock
// on a lock file beside the hive (".HKEY_CURRENT_USER.lock") while it re-reads the hive, applies
// its change, writes a temporary file in the same folder, syncs it and renames it over the hive.
// It waits a bounded time for that lock (see file_lock.h).

#include "platform/hive_model.h"
#include "platform/temp_file.h"

#include <functional>
#include <string>

namespace platform {

class HiveStore
{
public:
    explicit HiveStore(RootKey root);

    const std::string &fileName() const { return m_fileName; }

    // A missing file (or store folder) is an empty hive. Throws RegistryError when the file cannot
    // be read or parsed.
    Hive load() const;

    // change returns whether it changed the hive; when it did not, the file is not rewritten, but the
    // store must still be writable. False when the store folder or the hive file cannot be written;
    // the file is then as it was. Throws RegistryError, before calling change, when the hive cannot
    // be read or parsed, or when another program keeps the lock longer than lockWaitLimit() ("busy").
    bool commit(const std::function<bool(Hive &)> &change) const;

private:
    bool replaceFile(const std::string &bytes, const ReplacedFile &replaced) const;

    RootKey m_root;
    std::string m_folder;
    std::string m_fileName;
};

} // namespace platform
