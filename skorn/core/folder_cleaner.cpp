/*
 * Keeps the game folder open from one listing to the next, so that the character list, the
 * selected character's files and every deletion all refer to that one open folder. A refresh runs
 * listCharacters first, which clears the lists and the folder, then selectCharacter, which picks
 * an entry and has refreshFiles list its files. The explanations build the captions, the hints and
 * the rule-based text from the names as shown, and explain also sets AdviceLevel. Deletions first
 * check that the game folder's path still leads to the listed folder, then that it is still a
 * valid game folder. m_files is replaced with a new vector rather than changed in place, so a
 * running Delete All keeps the names it began with.
 */
#include "skorn/core/folder_cleaner.h"

#include "skorn/core/character_key.h"
#include "skorn/core/display_name.h"
#include "skorn/core/file_rules.h"

#include "common/command_line.h"
#include "common/game_folder.h"
#include "common/server_names.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace skorn {

namespace {

// A name inside a menu caption: its "&" shown as it stands, not taken as the accelerator mark.
std::string captionLiteral(const std::string &text)
{
    std::string result;
    // Each "&" is doubled, so "Tom&Jerry" becomes "Tom&&Jerry" and the menu shows one "&" with no
    // accelerator.
    for (const char c : text) {
        result += c;
        if (c == '&')
            result += '&';
    }
    return result;
}

} // namespace

bool FolderCleaner::folderUsable() const
{
    // An empty GameFolder counts as unusable and never reaches the validity check.
    return !GameFolder.empty() && !kst::IsGameFolderInvalid(GameFolder);
}

std::string FolderCleaner::alias(const std::string &serverKey) const
{
    // The ini file is read again at each call, so a change to it shows at the next explanation.
    const platform::IniFile ini(iniPath());
    return ServerFilesAlias(ini, serverKey);
}

bool FolderCleaner::folderStays() const
{
    // With no folder open this is false.
    return m_folder && m_folder->isAt(GameFolder);
}

void FolderCleaner::RefreshCharacters(int index)
{
    listCharacters();
    selectCharacter(index);
}

bool FolderCleaner::RefreshCharacters(const std::string &key)
{
    listCharacters();
    int index = -1;
    // The first case-insensitive match in list order wins; an empty key skips the loop and leaves
    // index at -1, which selects nothing.
    for (std::size_t i = 0; !key.empty() && index < 0 && i < m_characters.characters.size(); ++i) {
        if (platform::sameText(m_characters.characters[i].key(), key))
            index = int(i);
    }
    selectCharacter(index);
    return index >= 0;
}

void FolderCleaner::listCharacters()
{
    // m_selected is left as it is here: both callers call selectCharacter next, which brings it
    // back into range before character() can index the emptied list.
    m_characters = {};
    m_folder.reset();
    if (folderUsable()) {
        auto folder = std::make_shared<const platform::FolderHandle>(GameFolder);
        if (folder->isOpen()) {
            const platform::IniFile ini(iniPath());
            // The handle is kept only once it has opened, so after a failed open both lists are
            // empty and deletions find no folder.
            m_characters = ListCharacters(*folder, ini, m_pump.pace());
            m_folder = std::move(folder);
        }
    }
}

void FolderCleaner::selectCharacter(int index)
{
    // Out of range counts as none: with 3 characters, an index of 3 gives -1.
    m_selected = index >= 0 && index < int(m_characters.characters.size()) ? index : -1;
    refreshFiles();
}

void FolderCleaner::refreshFiles()
{
    // A new vector, not a cleared one: a Delete All holding the old pointer keeps its names.
    m_files = std::make_shared<const std::vector<std::string>>();
    m_mergeShown = false;
    const Character *selected = character();
    // A folder that stopped being valid leaves the empty list.
    if (!selected || !m_folder || !folderUsable())
        return;
    const platform::IniFile ini(iniPath());
    // A failed listing gives an empty list.
    m_files = std::make_shared<const std::vector<std::string>>(ListCharacterFiles(*m_folder, *selected,
        ServerSpellings(ini, selected->server), ini, m_characters.characters, m_pump.pace())
                                                                   .value_or(std::vector<std::string> {}));
    m_mergeShown = HasOldLogs(selected->server, *m_files);
}

const Character *FolderCleaner::character() const
{
    return m_selected >= 0 ? &m_characters.characters[std::size_t(m_selected)] : nullptr;
}

FileListExplanation FolderCleaner::explain(int fileIndex)
{
    // With no selection, the captions and hints are built from an empty Character.
    static const Character none;
    const Character &c = character() ? *character() : none;
    const std::string name = platform::trim(c.name);
    const std::string serverKey = platform::trim(c.server);
    // The rules read the trimmed bytes; the texts show them all, as the list and the questions do:
    // a byte trimmed away (a control character, a blank at the end) would make two names alike.
    const std::string shownName = DisplayName(c.name);
    const std::string shownServer = DisplayName(kst::ServerDisplayName(c.server));

    FileListExplanation result;
    result.deleteAllHint = "Delete all files for " + shownName + " on " + shownServer;
    result.deleteAllCaption
        = "Delete &all files for " + captionLiteral(shownName) + " on " + captionLiteral(shownServer);
    const std::vector<std::string> &files = *m_files;
    // An out-of-range index means no file: deleteHint stays unset, so the window keeps its old
    // tooltip, and AdviceLevel keeps its last value.
    if (fileIndex < 0 || fileIndex >= int(files.size())) {
        if (!files.empty())
            result.text = OverviewText(shownName, shownServer, IsIntegerText(serverKey), m_mergeShown);
        result.deleteCaption = "&Delete file";
        return result;
    }
    const std::string &file = files[std::size_t(fileIndex)];
    const std::string shownFile = DisplayName(file);
    result.deleteHint = "Delete file " + shownFile;
    result.deleteCaption = "&Delete file " + captionLiteral(shownFile);
    const FileExplanation explanation = ExplainFile(
        shownFile, shownName, shownServer, MakeRuleNames(file, name, serverKey, alias(serverKey)));
    result.text = explanation.text;
    result.rule = explanation.rule;
    // The delete question of the window reads this level afterwards.
    AdviceLevel = explanation.level;
    return result;
}

std::string FolderCleaner::filePath(int fileIndex) const
{
    // at() throws std::out_of_range for an index outside the list.
    return GameFolder + m_files->at(std::size_t(fileIndex));
}

DeleteOutcome FolderCleaner::deleteFile(int fileIndex) const
{
    if (fileIndex < 0 || fileIndex >= int(m_files->size()))
        return { false, "no file of a game folder is selected" };
    // A moved or replaced folder is reported before validity, even when whatever is now at the
    // path is not a game folder.
    if (!folderStays()) {
        DeleteOutcome outcome { false, FolderChangedReason };
        outcome.folderChanged = true;
        return outcome;
    }
    if (!folderUsable()) {
        DeleteOutcome outcome { false, "the folder is no longer a valid game folder" };
        outcome.folderInvalid = true;
        return outcome;
    }
    return DeleteGameFile(*m_folder, (*m_files)[std::size_t(fileIndex)]);
}

DeleteReport FolderCleaner::deleteAll(DeleteHost *host) const
{
    DeleteReport report;
    // A folder moved away or replaced is said as such, whatever is at its path now.
    if ((!m_folder || m_folder->isAt(GameFolder)) && !folderUsable()) {
        report.gameFolderInvalid = true;
        return report;
    }
    const Character *selected = character();
    // Without a selection or an open folder the report stays empty.
    if (!selected || !m_folder)
        return report;
    // The files that put the character in the list go last, whichever way they spell its server.
    const platform::IniFile ini(iniPath());
    const std::vector<std::string> servers = ServerSpellings(ini, selected->server);
    // A file counts as the character's own when it is an option file whose key names this
    // character under any spelling of its server.
    const auto namesCharacter = [&](const std::string &name) {
        return IsOptionFileName(name) && NamesCharacter(CharacterKey(ini, name), *selected, servers);
    };
    // The host lets the window work meanwhile: the names deleted are the ones listed now, in the
    // folder listed, whatever it does to the lists.
    const std::shared_ptr<const platform::FolderHandle> folder = m_folder;
    const std::shared_ptr<const std::vector<std::string>> files = m_files;
    const std::string gameFolder = GameFolder;
    // Everything is captured by value, so a relist during the deletion reads the state of this
    // moment and opens the ini file anew.
    const Relist relist = [folder, character = *selected, servers, characters = m_characters.characters,
                              iniPath = iniPath()](const std::function<void()> &pace) {
        const platform::IniFile kestrum(iniPath);
        return ListCharacterFiles(*folder, character, servers, kestrum, characters, pace);
    };
    return DeleteListedFiles(*folder, gameFolder, *files, namesCharacter, host, relist);
}

std::string FolderCleaner::deleteAllQuestion() const
{
    static const Character none;
    const Character &c = character() ? *character() : none;
    // The raw name and server display name are used, not DisplayName.
    return DeleteAllQuestion(c.name, kst::ServerDisplayName(c.server));
}

std::vector<std::string> FolderCleaner::characterEntries() const
{
    std::vector<std::string> entries;
    entries.reserve(m_characters.characters.size());
    // The entries keep the order of the characters, so an index into the combo box is an index
    // into characters().
    for (const Character &c : m_characters.characters)
        entries.push_back(DisplayName(c.key()));
    return entries;
}

std::vector<std::string> FolderCleaner::shownFiles() const
{
    std::vector<std::string> shown;
    shown.reserve(m_files->size());
    for (const std::string &name : *m_files)
        shown.push_back(DisplayName(name));
    return shown;
}

std::string CharacterGoneNote(const Character &character)
{
    return "The character " + DisplayName(character.name) + " on "
        + DisplayName(kst::ServerDisplayName(character.server)) + " is no longer listed.";
}

std::string FolderCleaner::mergeParameters(int cmdMode, const std::string &cmdArgument)
{
    // The argument is appended as it stands: folder mode with D:\x gives "-p D:\x".
    if (cmdMode == kst::CmdModeFolder)
        return "-p " + cmdArgument;
    if (cmdMode == kst::CmdModeTestInstall)
        return "-t";
    return {};
}

} // namespace skorn
