#pragma once

// The options editor's working state and every operation on it, without widgets: the chat-type
// table as loaded (colours, descriptions, sample lines), the eight game switches, the auto-join
// channel list, the colour schemes and the scroll position of the chat lines; the enabled states of
// the buttons are computed from it. The main window shows this state and calls these operations
// from its handlers.
//
// Nothing is read or written before a game folder holding "eqclient.ini" is set: until then every
// editing operation does nothing, so no half-set-up window can write.

#include "vantor/core/colours.h"

#include <array>
#include <string>
#include <vector>

namespace platform {
class IniFile;
}

namespace vantor {

inline constexpr int SlotCount = 128;
inline constexpr int MaxChatTypes = 127;
inline constexpr int VisibleLines = 11;

// The eight game switches in the order of their check boxes.
enum class Switch {
    Log,
    RunMode,
    ShowInspectMessage,
    InspectOthers,
    AttackOnAssist,
    ShowDynamicLights,
    ShowSpellEffects,
    ServerFilter
};
inline constexpr int SwitchCount = 8;

struct SwitchKey
{
    const char *key; // in [Defaults] of "eqclient.ini"
    const char *on; // checked when the value, upper-cased, equals this; written when checked
    const char *off;
    bool resetValue;
};

extern const std::array<SwitchKey, SwitchCount> SwitchKeys;

struct ButtonStates
{
    bool save = false;
    bool cancel = false;
    bool reset = false;
    bool schemeList = false;
    bool saveScheme = false;
    bool deleteScheme = false;
};

// One of the eleven chat lines as drawn.
struct ChatLine
{
    Colour colour; // the colour to draw in
    std::string caption;
    std::string hint;
};

// The questions of the scheme operations; the window answers them, tests fake them.
class SchemeQuestions
{
public:
    virtual ~SchemeQuestions() = default;
    // The save-scheme dialog: false unless it closed with OK; name is the text as typed.
    virtual bool askSchemeName(std::string &name) = 0;
    virtual void schemeError(const std::string &text) = 0;
    // Yes/No; true for Yes.
    virtual bool confirmScheme(const std::string &text) = 0;
};

class Editor
{
public:
    // programFolder and, later, the game folder carry a trailing "/".
    explicit Editor(std::string programFolder);

    const std::string &programFolder() const { return m_programFolder; }
    const std::string &gameFolder() const { return m_gameFolder; }
    // Sets the folder that holds "eqclient.ini" (looked up ignoring letter case); from then on
    // the editor loads and saves.
    void setGameFolder(const std::string &folder);
    bool hasGameFolder() const { return !m_clientIni.empty(); }
    bool loaded() const { return m_loaded; }
    std::string vantorIniPath() const;
    const std::string &clientIniPath() const { return m_clientIni; }

    // The working copy; slot N-1 holds chat type N.
    std::array<Colour, SlotCount> Colours {};
    std::array<std::string, SlotCount> Descriptions;
    std::array<std::string, SlotCount> Messages;
    std::array<bool, SwitchCount> switches {};
    std::string autoJoin;
    std::vector<std::string> schemes; // "Default" first once loaded
    int schemeIndex = -1; // -1: no selection

    // Save and Cancel while there are unsaved edits; Reset unless its values are on screen unedited;
    // once loaded, the scheme list, Save As while no scheme is selected (not after a delete, which
    // leaves it as it was), and Delete while the last choice of colours was a saved scheme.
    ButtonStates buttons() const;

    // The count of chat types in use, 80 to 127 once loaded.
    int count() const { return m_count; }
    int scrollMaximum() const { return m_count - VisibleLines; }
    int scrollPosition() const { return m_scroll; }
    // Pulled into 0 .. scrollMaximum.
    void setScrollPosition(int position);

    // Drawing the chat lines: black becomes white over the overlay picture.
    bool overlayView = false;
    Colour DisplayColour(Colour colour) const;
    ChatLine lineAt(int line) const;
    std::string schemeText() const;

    // Loads both files. A failure of WriteChatTypeDefaults (a program folder that cannot be
    // written) does not stop the load: its message is returned, at every load that fails, so the
    // window shows each failure; on success the result is empty.
    std::string LoadSettings();
    // Writes "eqclient.ini", then "Vantor.ini", each as one atomic replace. Only what the user
    // changed since the last load or save is written (a chat type's colour as its three keys), and
    // keys missing from the file; every other key stays as the file holds it at the save, also
    // when another program (the game, Dravik) changed it since the load. A key that both changed
    // takes the user's value. What was saved is the base of the next save.
    // A write that fails (refused, or the file kept changing under it) throws the platform's
    // IniError naming the file. When it is the game's file, neither file has changed and the edits
    // stay unsaved (Save and Cancel stay enabled). When it is "Vantor.ini", the game's settings
    // are saved and count as saved; the message says so, and the next save tries the scheme name
    // and texts again.
    void Save();
    void Reset();
    // A switch or the channel text changed (xLogClick).
    void setSwitch(Switch which, bool checked);
    void setAutoJoin(const std::string &text);
    // The channel dialog accepted: the joined text; Save and Cancel are enabled also when the text
    // stayed the same.
    void acceptChannels(const std::string &text);
    // A chat line recoloured in the colour dialog: line 0 .. 10 at the current scroll position.
    void setLineColour(int line, Colour colour);

    // The scheme operations; a refused write throws the platform's IniError and changes nothing.
    void ApplyScheme(int index);
    void SaveScheme(SchemeQuestions &questions);
    void DeleteScheme(SchemeQuestions &questions);

private:
    // The values of the form as the files gave them at the last load, or as the last save wrote
    // them: a save writes a key only when the form's value differs from this.
    struct Saved
    {
        std::array<bool, SwitchCount> switches {};
        std::string autoJoin;
        std::array<Colour, SlotCount> colours {};
        int count = 0;
        std::string scheme;
        std::array<std::string, SlotCount> messages;
        std::array<std::string, SlotCount> descriptions;
    };
    void rememberClientValues();
    void rememberEditorValues();

    void markChanged();
    // A choice of colours: the listed scheme index, or none (-1).
    void chooseScheme(int index);
    void readColours(const platform::IniFile &ini, const std::string &section);
    void clearAboveCount();

    std::string m_programFolder;
    std::string m_gameFolder;
    std::string m_clientIni;
    int m_count = 20 + VisibleLines; // the scroll bar's design range until the first load
    int m_scroll = 0;
    bool m_loaded = false;
    Saved m_saved;
    // Edits since the last load or save.
    bool m_edited = false;
    // Reset's values are on screen, and nothing was edited since.
    bool m_resetShown = false;
    // The last choice of colours (a load that names a scheme, a pick, Save As, Reset, a recoloured
    // line) was a saved scheme, one that Delete may remove. A load that names no scheme and a
    // delete leave it as it was.
    bool m_savedSchemeChosen = false;
    // The selected scheme was deleted since the last choice: its colours are still on screen.
    bool m_deletedSchemeShown = false;
};

} // namespace vantor
