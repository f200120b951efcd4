#pragma once

// What the folder cleaner's window shows, without widgets: the game and program folders, the
// character list, the selected character's files, whether Mendrel is offered, and the advice level
// of the last explained file. The window asks its questions and shows the results.

#include "skorn/core/character_files.h"
#include "skorn/core/deletion.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FolderHandle;
}

namespace skorn {

struct FileListExplanation
{
    std::string text; // Label3
    std::string deleteAllHint; // bDelAll
    std::string deleteAllCaption; // DeleteAll1, a menu caption: "&&" stands for one "&" of a name
    std::string deleteCaption; // Delete1, likewise
    std::optional<std::string> deleteHint; // bDel; unchanged while no file is selected
    int rule = 0; // the rule that explained the selected file, 0 without one
};

class FolderCleaner
{
public:
    // The game folder with a trailing "/"; empty when none was found. A folder that is not a valid
    // game folder gives no lists, so nothing outside a game folder is ever listed or deleted.
    std::string GameFolder;
    std::string ProgramFolder; // with a trailing "/": "Kestrum.ini" and "Mendrel.exe" are there
    int AdviceLevel = 0; // of the last explained file: 0 keep, 1 caution, 2 may delete

    bool folderUsable() const;

    // Called now and then while a large folder is listed, to let the window handle its events.
    void setEventPump(EventPump pump) { m_pump = std::move(pump); }
    EventPump &eventPump() { return m_pump; }

    // Opens the game folder, rebuilds the character list from it, selects entry index when it
    // exists (else nothing), and lists the selected character's files. The folder stays open with
    // the lists: whatever is listed later and deleted is in that folder, and nothing is deleted
    // once the game folder's path leads elsewhere.
    void RefreshCharacters(int index);
    // The same, selecting the character of key (letter case ignored) wherever the list now has
    // it, none when it is no longer listed or key is empty. True when it is selected.
    bool RefreshCharacters(const std::string &key);
    // Selects character index (-1 or out of range: none) and lists its files.
    void selectCharacter(int index);
    // Lists the selected character's files again, in the folder the character list came from.
    void refreshFiles();
    // True when the game folder's path no longer leads to the folder the lists came from (it was
    // moved or replaced since): what they show is not what is there.
    bool folderChanged() const { return m_folder && !folderStays(); }

    const std::vector<std::string> &optionFiles() const { return m_characters.optionFiles; }
    const std::vector<Character> &characters() const { return m_characters.characters; }
    int selectedCharacter() const { return m_selected; }
    const Character *character() const;
    const std::vector<std::string> &files() const { return *m_files; }
    bool mergeShown() const { return m_mergeShown; }
    // The entries of the character list and the names of the file list as shown (DisplayName);
    // the lists are shown by position, so what is deleted is always the listed bytes.
    std::vector<std::string> characterEntries() const;
    std::vector<std::string> shownFiles() const;

    // The explanation with file fileIndex of the list selected (-1: none); sets AdviceLevel when a
    // file is selected.
    FileListExplanation explain(int fileIndex);

    std::string filePath(int fileIndex) const;
    // Deletes the listed file in the folder listed; nothing when the game folder's path leads
    // elsewhere now or it is no longer a valid game folder.
    DeleteOutcome deleteFile(int fileIndex) const;
    // Deletes exactly the listed files, each once, in the folder listed, the character's own
    // option files last and only when every other file went and no other file of the character
    // came meanwhile. Tries nothing when the folder is no longer a valid game folder, and nothing
    // more once the game folder's path leads elsewhere.
    DeleteReport deleteAll(DeleteHost *host = nullptr) const;
    // The question before Delete All, with the name and server as they stand.
    std::string deleteAllQuestion() const;

    std::string mendrelPath() const { return ProgramFolder + "Mendrel.exe"; }
    // "-p <folder>" when started with -p, "-t" with -t, else empty.
    static std::string mergeParameters(int cmdMode, const std::string &cmdArgument);

private:
    std::string iniPath() const { return ProgramFolder + "Kestrum.ini"; }
    std::string alias(const std::string &serverKey) const;

    // True when the folder listed is still the one at the game folder's path.
    bool folderStays() const;
    void listCharacters();

    std::shared_ptr<const platform::FolderHandle> m_folder; // the folder the lists came from
    EventPump m_pump;
    CharacterList m_characters;
    int m_selected = -1;
    // Shared with a Delete All that runs, which deletes the names listed when it began.
    std::shared_ptr<const std::vector<std::string>> m_files
        = std::make_shared<const std::vector<std::string>>();
    bool m_mergeShown = false;
};

// The status line's note after the lists were built anew without the character that was selected.
std::string CharacterGoneNote(const Character &character);

// The status line after the game folder was found moved or replaced and its lists built anew.
inline constexpr char FolderRelistedWarning[] = " WARNING: The game folder has changed since it was listed "
                                                "(it was moved or replaced), so it was listed again.";

} // namespace skorn
