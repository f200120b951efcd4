#include "vantor/core/editor.h"

#include "vantor/core/chat_types.h"
#include "vantor/core/ini_keys.h"
#include "vantor/core/scheme_names.h"

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text.h"

#include <algorithm>

namespace vantor {

const std::array<SwitchKey, SwitchCount> SwitchKeys = { {
    { "Log", "TRUE", "FALSE", false },
    { "RunMode", "TRUE", "FALSE", false },
    { "ShowInspectMessage", "TRUE", "FALSE", true },
    { "InspectOthers", "TRUE", "FALSE", true },
    { "AttackOnAssist", "TRUE", "FALSE", true },
    { "ShowDynamicLights", "TRUE", "FALSE", false },
    { "ShowSpellEffects", "1", "0", true },
    { "ServerFilter", "1", "0", false },
} };

namespace {

// No value read from a file can hold a line break, so this default tells a missing key apart.
constexpr char Missing[] = "\n";

// A save writes a value the user changed, and a key the file lacks; a value it merely loaded is
// never written back, so that what another program wrote since the load stays, spelled as it was.
// The value is written only when the key does not already hold it, so that a save without edits
// leaves a file byte for byte as it was and a file that cannot be written is only a failure when
// something in it had to change.
void writeIfEdited(platform::IniFile &ini, const std::string &section, const std::string &key,
    const std::string &value, bool edited)
{
    const std::string held = ini.readString(section, key, Missing);
    if ((edited || held == Missing) && held != value)
        ini.writeString(section, key, value);
}

// A chat type's colour is one choice of the user: a changed colour is written whole.
void writeColour(platform::IniFile &ini, const std::string &section, int n, Colour colour, bool edited)
{
    writeIfEdited(ini, section, RedKey(n), platform::intToStr(RedOf(colour)), edited);
    writeIfEdited(ini, section, GreenKey(n), platform::intToStr(GreenOf(colour)), edited);
    writeIfEdited(ini, section, BlueKey(n), platform::intToStr(BlueOf(colour)), edited);
}

// The reads of one operation come from one copy of the file held in memory, not from the file once
// for every key; the copy is dropped unwritten.
class IniReader
{
public:
    explicit IniReader(const std::string &path)
        : m_file(path)
    {
        m_file.beginUpdate();
    }
    ~IniReader() { m_file.cancelUpdate(); }
    IniReader(const IniReader &) = delete;
    IniReader &operator=(const IniReader &) = delete;

    const platform::IniFile &operator*() const { return m_file; }
    const platform::IniFile *operator->() const { return &m_file; }

private:
    platform::IniFile m_file;
};

} // namespace

Editor::Editor(std::string programFolder)
    : m_programFolder(std::move(programFolder))
{ }

void Editor::setGameFolder(const std::string &folder)
{
    m_gameFolder = folder;
    m_clientIni.clear();
    // Without a game folder nothing is looked for in the current folder.
    if (!folder.empty() && platform::fileExistsNoCase(folder, ClientIniName))
        m_clientIni = platform::resolveNoCase(folder, ClientIniName);
}

std::string Editor::vantorIniPath() const
{
    return m_programFolder + VantorIniName;
}

void Editor::setScrollPosition(int position)
{
    m_scroll = std::clamp(position, 0, scrollMaximum());
}

Colour Editor::DisplayColour(Colour colour) const
{
    return overlayView && colour == 0 ? 0xFFFFFF : colour;
}

ChatLine Editor::lineAt(int line) const
{
    const std::size_t slot = std::size_t(std::clamp(m_scroll + line, 0, SlotCount - 1));
    const std::string number = platform::intToStr(std::int64_t(slot) + 1);
    ChatLine shown;
    shown.colour = DisplayColour(Colours[slot]);
    shown.caption = Messages[slot].empty() ? "-unused-" : Messages[slot];
    shown.hint = number + " - " + (Descriptions[slot].empty() ? "Unused at this time" : Descriptions[slot]);
    return shown;
}

std::string Editor::schemeText() const
{
    return schemeIndex >= 0 && schemeIndex < int(schemes.size()) ? schemes[std::size_t(schemeIndex)]
                                                                 : std::string();
}

ButtonStates Editor::buttons() const
{
    ButtonStates states;
    states.save = m_edited;
    states.cancel = m_edited;
    states.reset = !m_resetShown;
    states.schemeList = m_loaded;
    states.saveScheme = m_loaded && schemeIndex < 0 && !m_deletedSchemeShown;
    states.deleteScheme = m_loaded && m_savedSchemeChosen;
    return states;
}

void Editor::markChanged()
{
    m_edited = true;
    m_resetShown = false;
}

void Editor::chooseScheme(int index)
{
    schemeIndex = index;
    m_deletedSchemeShown = false;
    m_savedSchemeChosen = index >= 0 && schemes[std::size_t(index)] != DefaultSchemeName;
}

void Editor::readColours(const platform::IniFile &ini, const std::string &section)
{
    for (int n = 1; n <= m_count; ++n)
        Colours[std::size_t(n - 1)] = PackColour(ini.readInteger(section, RedKey(n), 0),
            ini.readInteger(section, GreenKey(n), 0), ini.readInteger(section, BlueKey(n), 0));
}

void Editor::clearAboveCount()
{
    for (std::size_t slot = std::size_t(m_count); slot < SlotCount; ++slot) {
        Colours[slot] = 0;
        Messages[slot].clear();
        Descriptions[slot].clear();
    }
}

std::string Editor::LoadSettings()
{
    if (!hasGameFolder())
        return {};
    std::string failure;
    try {
        WriteChatTypeDefaults(m_programFolder);
    } catch (const platform::IniError &error) {
        // A program folder that cannot be written (a system-wide install): the editor goes on with
        // the file as it is and the game's settings.
        failure = error.what();
    }
    const IniReader vantorIni(vantorIniPath());
    const IniReader clientIni(m_clientIni);

    // Below 80 only when the file could not be brought up to the 80 types the editor knows.
    m_count = std::clamp(vantorIni->readInteger(GlobalSection, CountKey, 0), std::int32_t(ChatTypeCount),
        std::int32_t(MaxChatTypes));
    setScrollPosition(m_scroll);

    for (std::size_t i = 0; i < SwitchCount; ++i)
        switches[i] = platform::upperCase(clientIni->readString(DefaultsSection, SwitchKeys[i].key, ""))
            == SwitchKeys[i].on;
    autoJoin = clientIni->readString(DefaultsSection, AutoJoinKey, "");

    schemes = vantorIni->readSection(SchemesSection);
    schemes.insert(schemes.begin(), DefaultSchemeName);
    const std::string stored = vantorIni->readString(GlobalSection, SchemeKey, "");
    if (!stored.empty()) {
        const auto found = std::find_if(schemes.begin(), schemes.end(),
            [&](const std::string &item) { return platform::sameText(item, stored); });
        chooseScheme(found != schemes.end() ? int(found - schemes.begin()) : -1);
    } else {
        // No scheme named: Delete stays as the last choice left it.
        schemeIndex = -1;
        m_deletedSchemeShown = false;
    }

    readColours(*clientIni, TextColoursSection);
    for (int n = 1; n <= m_count; ++n) {
        Messages[std::size_t(n - 1)] = vantorIni->readString(UserSection(n), MessageKey, "");
        Descriptions[std::size_t(n - 1)] = vantorIni->readString(UserSection(n), DescriptionKey, "");
    }
    clearAboveCount();
    rememberClientValues();
    rememberEditorValues();

    m_loaded = true;
    m_edited = false;
    m_resetShown = false;
    return failure;
}

void Editor::rememberClientValues()
{
    m_saved.switches = switches;
    m_saved.autoJoin = autoJoin;
    m_saved.colours = Colours;
}

void Editor::rememberEditorValues()
{
    m_saved.count = m_count;
    m_saved.scheme = schemeText();
    m_saved.messages = Messages;
    m_saved.descriptions = Descriptions;
}

void Editor::Save()
{
    if (!m_loaded)
        return;
    platform::IniFile clientIni(m_clientIni);
    clientIni.beginUpdate();
    for (std::size_t i = 0; i < SwitchCount; ++i)
        writeIfEdited(clientIni, DefaultsSection, SwitchKeys[i].key,
            switches[i] ? SwitchKeys[i].on : SwitchKeys[i].off, switches[i] != m_saved.switches[i]);
    writeIfEdited(clientIni, DefaultsSection, AutoJoinKey, autoJoin, autoJoin != m_saved.autoJoin);
    for (std::size_t slot = 0; slot < std::size_t(m_count); ++slot)
        writeColour(clientIni, TextColoursSection, int(slot) + 1, Colours[slot],
            Colours[slot] != m_saved.colours[slot]);
    clientIni.commitUpdate();
    rememberClientValues();
    // The user's edits are all in the game's file: from here on they count as saved, also when
    // what follows (the scheme's name and the texts) cannot be written.
    m_edited = false;

    try {
        platform::IniFile vantorIni(vantorIniPath());
        vantorIni.beginUpdate();
        writeIfEdited(
            vantorIni, GlobalSection, CountKey, platform::intToStr(m_count), m_count != m_saved.count);
        writeIfEdited(vantorIni, GlobalSection, SchemeKey, schemeText(), schemeText() != m_saved.scheme);
        for (std::size_t slot = 0; slot < std::size_t(m_count); ++slot) {
            const std::string section = UserSection(int(slot) + 1);
            writeIfEdited(
                vantorIni, section, MessageKey, Messages[slot], Messages[slot] != m_saved.messages[slot]);
            writeIfEdited(vantorIni, section, DescriptionKey, Descriptions[slot],
                Descriptions[slot] != m_saved.descriptions[slot]);
        }
        vantorIni.commitUpdate();
    } catch (const platform::IniError &error) {
        throw platform::IniError(std::string(error.what()) + "\n\nThe EverQuest settings were saved in "
            + m_clientIni + "; only the colour scheme's name and the chat line texts were not.");
    }
    rememberEditorValues();
}

void Editor::Reset()
{
    if (!m_loaded)
        return;
    // Read first: a file that cannot be read leaves the form as it was.
    const IniReader vantorIni(vantorIniPath());
    for (std::size_t i = 0; i < SwitchCount; ++i)
        switches[i] = SwitchKeys[i].resetValue;
    autoJoin.clear();
    chooseScheme(0);
    readColours(*vantorIni, DefaultColoursSection);
    clearAboveCount();
    m_edited = true;
    m_resetShown = true;
}

void Editor::setSwitch(Switch which, bool checked)
{
    if (!m_loaded)
        return;
    switches[std::size_t(which)] = checked;
    markChanged();
}

void Editor::setAutoJoin(const std::string &text)
{
    if (!m_loaded || text == autoJoin)
        return;
    autoJoin = text;
    markChanged();
}

void Editor::acceptChannels(const std::string &text)
{
    if (!m_loaded)
        return;
    setAutoJoin(text);
    m_edited = true;
}

void Editor::setLineColour(int line, Colour colour)
{
    if (!m_loaded || line < 0 || line >= VisibleLines)
        return;
    Colours[std::size_t(m_scroll + line)] = ValidColour(colour);
    chooseScheme(-1);
    markChanged();
}

void Editor::ApplyScheme(int index)
{
    if (!m_loaded)
        return;
    if (index < 0 || index >= int(schemes.size())) {
        chooseScheme(-1);
        return;
    }
    const IniReader vantorIni(vantorIniPath());
    chooseScheme(index);
    const std::string &name = schemes[std::size_t(index)];
    readColours(
        *vantorIni, name == DefaultSchemeName ? std::string(DefaultColoursSection) : SchemeSection(name));
    clearAboveCount();
    markChanged();
}

void Editor::SaveScheme(SchemeQuestions &questions)
{
    if (!m_loaded)
        return;
    std::string name;
    if (!questions.askSchemeName(name))
        return;
    if (platform::lowerCase(name) == "default") {
        questions.schemeError("The Default Colour Scheme can not be overwritten.");
        return;
    }
    if (const std::string problem = SchemeNameProblem(name); !problem.empty()) {
        questions.schemeError(problem);
        return;
    }
    const auto found = std::find_if(schemes.begin(), schemes.end(),
        [&](const std::string &item) { return platform::sameText(item, name); });
    if (found != schemes.end()) {
        name = *found;
        if (!questions.confirmScheme("Are you sure you want to replace the Colour Scheme \"" + name + "\"?"))
            return;
    }

    // Written before the list changes, so a refused write leaves no item behind.
    platform::IniFile ini(vantorIniPath());
    ini.beginUpdate();
    ini.writeString(SchemesSection, name, "");
    for (int n = 1; n <= m_count; ++n) {
        const Colour colour = Colours[std::size_t(n - 1)];
        ini.writeString(SchemeSection(name), RedKey(n), platform::intToStr(RedOf(colour)));
        ini.writeString(SchemeSection(name), GreenKey(n), platform::intToStr(GreenOf(colour)));
        ini.writeString(SchemeSection(name), BlueKey(n), platform::intToStr(BlueOf(colour)));
    }
    ini.commitUpdate();

    if (found != schemes.end()) {
        chooseScheme(int(found - schemes.begin()));
    } else {
        schemes.push_back(name);
        chooseScheme(int(schemes.size()) - 1);
    }
}

void Editor::DeleteScheme(SchemeQuestions &questions)
{
    if (!m_loaded || schemeIndex <= 0 || schemeIndex >= int(schemes.size()))
        return;
    const std::string name = schemes[std::size_t(schemeIndex)];
    if (!questions.confirmScheme("Are you sure you want to delete the Colour Scheme \"" + name + "\"?"))
        return;
    platform::IniFile ini(vantorIniPath());
    ini.beginUpdate();
    ini.deleteKey(SchemesSection, name);
    for (int n = 1; n <= m_count; ++n) {
        ini.deleteKey(SchemeSection(name), RedKey(n));
        ini.deleteKey(SchemeSection(name), GreenKey(n));
        ini.deleteKey(SchemeSection(name), BlueKey(n));
    }
    ini.commitUpdate();
    schemes.erase(schemes.begin() + schemeIndex);
    schemeIndex = -1;
    m_deletedSchemeShown = true;
}

} // namespace vantor
