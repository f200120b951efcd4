// Loading, saving, resetting, the chat lines, the schemes and the channel list, beyond the golden
// saves: the values that read oddly, the refused writes and the states of the buttons.

#include "editor_fixture.h"

#include "vantor/core/channel_list.h"
#include "vantor/core/scheme_names.h"

#include "platform/ini_file.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantor_tests;
using vantor::Editor;
using vantor::Switch;

namespace {

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("fixture lacks " + from);
    return text.replace(at, from.size(), to);
}

// Under root the unprivileged part of a test runs as "nobody": the other folder goes to it as well.
void handOver(const TempFolder &folder)
{
    if (::geteuid() != 0)
        return;
    [[maybe_unused]] int ignored = ::lchown(folder.path().c_str(), 65534, 65534);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.path()))
        ignored = ::lchown(entry.path().c_str(), 65534, 65534);
}

std::string value(const std::string &file, const std::string &section, const std::string &key)
{
    return platform::IniFile(file).readString(section, key, "<missing>");
}

} // namespace

class EditorTest : public EditorFixture
{
};

TEST_F(EditorTest, loadFillsTheFormAndLeavesNothingToSave)
{
    Editor &e = load();
    EXPECT_TRUE(e.loaded());
    EXPECT_EQ(e.count(), 80);
    EXPECT_EQ(e.scrollMaximum(), 69);
    const std::array<bool, 8> sample = { false, true, true, true, false, true, true, false };
    EXPECT_EQ(e.switches, sample);
    EXPECT_EQ(e.autoJoin, "kelethin, rangers");
    EXPECT_EQ(e.schemes, (std::vector<std::string> { "Default", "Night Hunter", "Soft Tones" }));
    EXPECT_EQ(e.schemeIndex, 2);
    EXPECT_EQ(e.Colours[1], 255 + 96 * 256 + 255 * 65536);
    EXPECT_EQ(e.Messages[0], "Soandso says, 'Hail Watchman Dreeb'");
    EXPECT_EQ(e.Descriptions[79], "System Messages");
    EXPECT_TRUE(e.Messages[80].empty());
    EXPECT_FALSE(e.buttons().save);
    EXPECT_FALSE(e.buttons().cancel);
    EXPECT_TRUE(e.buttons().reset);
    EXPECT_TRUE(e.buttons().schemeList);
    EXPECT_FALSE(e.buttons().saveScheme);
    EXPECT_TRUE(e.buttons().deleteScheme);
}

// Values that read oddly keep their spelling until the user changes them.
TEST_F(EditorTest, oddSwitchValues)
{
    std::string text = replaced(fixture("eqclient.ini"), "Log=FALSE", "Log=true");
    text = replaced(text, "ShowSpellEffects=1", "ShowSpellEffects=TRUE");
    writeFile(game.file("eqclient.ini"), text);
    Editor &e = load();
    EXPECT_TRUE(e.switches[std::size_t(Switch::Log)]);
    EXPECT_FALSE(e.switches[std::size_t(Switch::ShowSpellEffects)]);
    e.setSwitch(Switch::RunMode, true); // already on: still an edit, but nothing to write
    e.setSwitch(Switch::Log, false);
    e.setSwitch(Switch::Log, true); // back as loaded
    EXPECT_TRUE(e.buttons().save);
    e.Save();
    EXPECT_TRUE(client() == text);
    EXPECT_FALSE(e.buttons().save);
    // Changed, a switch is written in the editor's spelling.
    e.setSwitch(Switch::Log, false);
    e.setSwitch(Switch::ShowSpellEffects, true);
    e.Save();
    EXPECT_EQ(value(game.file("eqclient.ini"), "Defaults", "Log"), "FALSE");
    EXPECT_EQ(value(game.file("eqclient.ini"), "Defaults", "ShowSpellEffects"), "1");
}

TEST_F(EditorTest, countAbove127IsCut)
{
    writeFile(program.file("Vantor.ini"), replaced(fixture("Vantor.ini"), "Count=80", "Count=200"));
    Editor &e = load();
    EXPECT_EQ(e.count(), 127);
    EXPECT_EQ(e.scrollMaximum(), 116);
    // Types above 80 that the file does not describe: empty texts, colour from the game's file.
    EXPECT_EQ(e.lineAt(0).caption, "Soandso says, 'Hail Watchman Dreeb'");
    e.setScrollPosition(1000);
    EXPECT_EQ(e.scrollPosition(), 116);
    EXPECT_EQ(e.lineAt(10).caption, "-unused-");
    EXPECT_EQ(e.lineAt(10).hint, "127 - Unused at this time");
    e.setSwitch(Switch::Log, true);
    e.Save();
    // The stored count means 127 to the editor and is left as it is; the keys of the types that
    // the files lack are written.
    EXPECT_EQ(value(program.file("Vantor.ini"), "Global", "Count"), "200");
    EXPECT_EQ(value(game.file("eqclient.ini"), "TextColors", "User_127_Red"), "0");
    EXPECT_EQ(value(program.file("Vantor.ini"), "User_127", "Message"), "");
}

TEST_F(EditorTest, storedSchemeName)
{
    const struct
    {
        const char *stored;
        int index;
        bool saveScheme;
        bool deleteScheme;
    } cases[] = {
        { "soft TONES", 2, false, true },
        { "", -1, true, true }, // Delete keeps the state it had
        { "Default", 0, false, false },
        { "Gone", -1, true, false },
    };
    for (const auto &c : cases) {
        writeFile(program.file("Vantor.ini"),
            replaced(fixture("Vantor.ini"), "Scheme=Soft Tones", std::string("Scheme=") + c.stored));
        load();
        EXPECT_EQ(editor.schemeIndex, c.index) << c.stored;
        EXPECT_EQ(editor.schemeText(), c.index < 0 ? "" : editor.schemes[std::size_t(c.index)]);
        EXPECT_EQ(editor.buttons().saveScheme, c.saveScheme) << c.stored;
        EXPECT_EQ(editor.buttons().deleteScheme, c.deleteScheme) << c.stored;
    }
}

// Components are kept within 0 to 255: a colour the user changes is saved as it is shown; one
// never touched stays as the file spells it.
TEST_F(EditorTest, componentsOutOfRangeAreClamped)
{
    std::string text = replaced(fixture("eqclient.ini"), "User_5_Red=0", "User_5_Red=300");
    text = replaced(text, "User_5_Green=200", "User_5_Green=-4");
    text = replaced(text, "User_5_Blue=0", "User_5_Blue=x");
    writeFile(game.file("eqclient.ini"), text);
    Editor &e = load();
    EXPECT_EQ(e.Colours[4], 255);
    e.setSwitch(Switch::Log, true);
    e.Save();
    EXPECT_NE(client().find("User_5_Red=300\r\nUser_5_Green=-4\r\nUser_5_Blue=x\r\n"), std::string::npos);
    e.setLineColour(4, 255 + 1 * 256); // the same red: still written, with the rest of the colour
    e.Save();
    EXPECT_NE(client().find("User_5_Red=255\r\nUser_5_Green=1\r\nUser_5_Blue=0\r\n"), std::string::npos);
}

// Another program (the game, Dravik) rewrites the files while the editor is open: a save writes
// what the user changed and keeps every other line as that program left it, byte for byte.
TEST_F(EditorTest, saveKeepsWhatAnotherProgramWroteSinceTheLoad)
{
    Editor &e = load();
    std::string theirs = replaced(fixture("eqclient.ini"), "Log=FALSE", "Log=true");
    theirs = replaced(theirs, "User_10_Red=255", "User_10_Red=12");
    theirs = replaced(theirs, "ClipPlane=12\r\n", "ClipPlane=12\r\nNewGameKey=on\r\n");
    writeFile(game.file("eqclient.ini"), theirs);
    const std::string byHand
        = replaced(fixture("Vantor.ini"), "Message=Soandso tells the group, 'Lets go kill Frogloks'",
            "Message=Soandso tells the group, 'Frogloks!'");
    writeFile(program.file("Vantor.ini"), byHand);

    e.setLineColour(5, 0x102030); // chat type 6
    e.Save();
    const std::string playersColour = "User_6_Red=48\r\nUser_6_Green=32\r\nUser_6_Blue=16\r\n";
    std::string expected
        = replaced(theirs, "User_6_Red=0\r\nUser_6_Green=170\r\nUser_6_Blue=170\r\n", playersColour);
    EXPECT_TRUE(client() == expected) << client();
    EXPECT_TRUE(vantorIni() == replaced(byHand, "Scheme=Soft Tones", "Scheme=")) << vantorIni();

    // What was saved is the base of the next save: the player's colour, changed by the other
    // program since, is not written back either.
    theirs = replaced(expected, playersColour, "User_6_Red=1\r\nUser_6_Green=32\r\nUser_6_Blue=16\r\n");
    writeFile(game.file("eqclient.ini"), theirs);
    e.setSwitch(Switch::RunMode, false);
    e.Save();
    EXPECT_TRUE(client() == replaced(theirs, "runMode=TRUE", "runMode=FALSE")) << client();
}

// A key that both the user and the other program changed takes the user's value: they pressed
// Save. Reset counts as the user's change where it changed what was loaded.
TEST_F(EditorTest, aKeyBothChangedTakesTheUsersValue)
{
    Editor &e = load();
    std::string theirs = replaced(
        fixture("eqclient.ini"), "User_6_Red=0\r\nUser_6_Green=170", "User_6_Red=9\r\nUser_6_Green=9");
    theirs = replaced(theirs, "ChannelAutoJoin=kelethin, rangers", "ChannelAutoJoin=theirs");
    theirs = replaced(theirs, "ShowDynamicLights=TRUE", "ShowDynamicLights=true");
    writeFile(game.file("eqclient.ini"), theirs);
    e.setLineColour(5, 0x102030);
    e.acceptChannels("mine");
    e.setSwitch(Switch::ShowDynamicLights, false);
    e.Save();
    std::string expected = replaced(theirs, "User_6_Red=9\r\nUser_6_Green=9\r\nUser_6_Blue=170",
        "User_6_Red=48\r\nUser_6_Green=32\r\nUser_6_Blue=16");
    expected = replaced(expected, "ChannelAutoJoin=theirs", "ChannelAutoJoin=mine");
    expected = replaced(expected, "ShowDynamicLights=true", "ShowDynamicLights=FALSE");
    EXPECT_TRUE(client() == expected) << client();

    // Reset: ShowInspectMessage stays on in the form, so the other program's value stays;
    // AttackOnAssist goes on, so it is written over the other program's value.
    theirs = replaced(expected, "ShowInspectMessage=TRUE", "ShowInspectMessage=FALSE");
    theirs = replaced(theirs, "AttackOnAssist=FALSE", "AttackOnAssist=false");
    writeFile(game.file("eqclient.ini"), theirs);
    e.Reset();
    e.Save();
    EXPECT_EQ(value(game.file("eqclient.ini"), "Defaults", "ShowInspectMessage"), "FALSE");
    EXPECT_EQ(value(game.file("eqclient.ini"), "Defaults", "AttackOnAssist"), "TRUE");
    EXPECT_EQ(value(game.file("eqclient.ini"), "Defaults", "ChannelAutoJoin"), "");
}

TEST_F(EditorTest, chatLines)
{
    Editor &e = load();
    e.overlayView = true;
    e.setScrollPosition(10);
    // Line 3 at position 10 is type 14; type 17 (line 6) is unused; black (type 16) is drawn white.
    EXPECT_EQ(e.lineAt(3).hint, "14 - Some broadcasts");
    EXPECT_EQ(e.lineAt(6).caption, "-unused-");
    EXPECT_EQ(e.lineAt(6).hint, "17 - Unused at this time");
    EXPECT_EQ(e.Colours[15], 0);
    EXPECT_EQ(e.lineAt(5).colour, 0xFFFFFF);
    e.overlayView = false;
    EXPECT_EQ(e.lineAt(5).colour, 0);
    e.setScrollPosition(e.scrollMaximum());
    EXPECT_EQ(e.lineAt(10).hint, "80 - System Messages");

    e.setLineColour(3, 0);
    EXPECT_EQ(e.Colours[72], 0);
    EXPECT_EQ(e.schemeIndex, -1);
    EXPECT_TRUE(e.buttons().saveScheme);
    EXPECT_FALSE(e.buttons().deleteScheme);
    EXPECT_TRUE(e.buttons().save && e.buttons().cancel && e.buttons().reset);
    // A reload keeps the scroll position.
    e.LoadSettings();
    EXPECT_EQ(e.scrollPosition(), 69);
    EXPECT_EQ(e.Colours[72], 0);
}

TEST_F(EditorTest, resetWritesNothingAndCancelBringsTheFilesBack)
{
    Editor &e = load();
    const auto loadedColours = e.Colours;
    e.Reset();
    EXPECT_EQ(e.switches, (std::array<bool, 8> { false, false, true, true, true, false, true, false }));
    EXPECT_EQ(e.autoJoin, "");
    EXPECT_EQ(e.schemeIndex, 0);
    EXPECT_EQ(e.Colours[1], 128 + 128 * 65536);
    EXPECT_TRUE(e.buttons().save && e.buttons().cancel);
    EXPECT_FALSE(e.buttons().reset || e.buttons().saveScheme || e.buttons().deleteScheme);
    EXPECT_TRUE(client() == fixture("eqclient.ini"));
    EXPECT_TRUE(vantorIni() == fixture("Vantor.ini"));
    e.LoadSettings();
    EXPECT_EQ(e.Colours, loadedColours);
    EXPECT_EQ(e.autoJoin, "kelethin, rangers");
    EXPECT_FALSE(e.buttons().save);
}

TEST_F(EditorTest, nothingHappensWithoutAGameFolder)
{
    const std::string current = std::filesystem::current_path();
    std::filesystem::current_path(game.path());
    editor.setGameFolder("");
    EXPECT_FALSE(editor.hasGameFolder());
    EXPECT_EQ(editor.LoadSettings(), "");
    editor.setSwitch(Switch::Log, true);
    editor.Reset();
    editor.Save();
    ScriptedQuestions q;
    q.name = "x";
    editor.SaveScheme(q);
    std::filesystem::current_path(current);
    EXPECT_FALSE(editor.loaded());
    EXPECT_FALSE(editor.buttons().save);
    EXPECT_TRUE(client() == fixture("eqclient.ini"));
    EXPECT_TRUE(vantorIni() == fixture("Vantor.ini"));
}

TEST_F(EditorTest, clientFileFoundIgnoringLetterCase)
{
    std::filesystem::rename(game.file("eqclient.ini"), game.file("EQClient.INI"));
    Editor &e = load();
    EXPECT_TRUE(e.loaded());
    e.setSwitch(Switch::Log, true);
    e.Save();
    EXPECT_EQ(value(game.file("EQClient.INI"), "Defaults", "Log"), "TRUE");
    EXPECT_FALSE(std::filesystem::exists(game.file("eqclient.ini")));
}

// The game's file is written first and as a whole: when it cannot be written, neither file changes
// and the edits stay unsaved.
TEST_F(EditorTest, readOnlyClientFile)
{
    handOver(program);
    // Read here: the checkout may lie where the unprivileged user cannot go.
    const std::string clientBefore = fixture("eqclient.ini");
    const std::string vantorBefore = fixture("Vantor.ini");
    const bool held = testing_support::runUnprivileged(game, [&] {
        Editor e(program.folder());
        e.setGameFolder(game.folder());
        e.LoadSettings();
        ::chmod(game.file("eqclient.ini").c_str(), 0444);
        e.setSwitch(Switch::Log, true);
        e.setLineColour(0, 0x123456);
        try {
            e.Save();
            std::fprintf(stderr, "no error\n");
            return false;
        } catch (const platform::IniError &error) {
            if (std::string(error.what())
                != "Unable to write to " + game.file("eqclient.ini") + ": the file is read-only") {
                std::fprintf(stderr, "message: %s\n", error.what());
                return false;
            }
        }
        return e.buttons().save && e.buttons().cancel && readFile(game.file("eqclient.ini")) == clientBefore
            && readFile(program.file("Vantor.ini")) == vantorBefore;
    });
    EXPECT_TRUE(held);
}

// A system-wide install: the program folder cannot be written and holds no "Vantor.ini" of the
// current edition. Every failed write is reported, the load's and the save's; the editor works on
// the game's file. The save's message says that the game's settings were saved, and they count as
// saved: nothing is left to ask about, and the next save does not write them again.
TEST_F(EditorTest, programFolderThatCannotBeWritten)
{
    std::filesystem::remove(program.file("Vantor.ini"));
    handOver(game);
    const bool held = testing_support::runUnprivileged(program, [&] {
        ::chmod(program.path().c_str(), 0555);
        Editor e(program.folder());
        e.setGameFolder(game.folder());
        const std::string refused
            = "Unable to write to " + program.file("Vantor.ini") + ": the folder cannot be written";
        const std::string first = e.LoadSettings();
        const std::string second = e.LoadSettings();
        if (first != refused || second != refused) {
            std::fprintf(stderr, "load: '%s' '%s'\n", first.c_str(), second.c_str());
            return false;
        }
        const std::string partly = refused + "\n\nThe EverQuest settings were saved in "
            + game.file("eqclient.ini") + "; only the colour scheme's name and the chat line texts were not.";
        const auto save = [&] {
            try {
                e.Save();
                std::fprintf(stderr, "save: no error\n");
                return false;
            } catch (const platform::IniError &error) {
                if (error.what() != partly) {
                    std::fprintf(stderr, "save: %s\n", error.what());
                    return false;
                }
            }
            return true;
        };
        e.setSwitch(Switch::Log, true);
        if (!save())
            return false;
        const bool saved = !e.buttons().save && !e.buttons().cancel
            && platform::IniFile(game.file("eqclient.ini")).readString("Defaults", "Log", "") == "TRUE";
        platform::IniFile(game.file("eqclient.ini")).writeString("Defaults", "Log", "FALSE");
        e.setSwitch(Switch::RunMode, false);
        if (!save())
            return false;
        const platform::IniFile client(game.file("eqclient.ini"));
        return saved && e.loaded() && e.count() == 80 && client.readString("Defaults", "Log", "") == "FALSE"
            && client.readString("Defaults", "RunMode", "") == "FALSE"
            && !std::filesystem::exists(program.file("Vantor.ini"));
    });
    EXPECT_TRUE(held);
}

TEST_F(EditorTest, schemeNamesTheFileCannotHoldAreRefused)
{
    Editor &e = load();
    const struct
    {
        const char *name;
        const char *error;
    } cases[] = {
        { "DEFAULT", "The Default Colour Scheme can not be overwritten." },
        { "default", "The Default Colour Scheme can not be overwritten." },
        { "", "Please enter a name for the Colour Scheme." },
        { " Night", "A Colour Scheme name can not begin or end with a blank." },
        { "Night ", "A Colour Scheme name can not begin or end with a blank." },
        { ";Night", "A Colour Scheme name can not begin with \";\"." },
        { "a=b", "A Colour Scheme name can not hold \"=\", \"[\" or \"]\"." },
        { "[Global", "A Colour Scheme name can not hold \"=\", \"[\" or \"]\"." },
        { "x]", "A Colour Scheme name can not hold \"=\", \"[\" or \"]\"." },
        { "two\r\nlines", "A Colour Scheme name can not hold control characters." },
    };
    for (const auto &c : cases) {
        ScriptedQuestions q;
        q.name = c.name;
        e.SaveScheme(q);
        EXPECT_EQ(q.errors, std::vector<std::string> { c.error }) << c.name;
        EXPECT_TRUE(q.questions.empty());
    }
    EXPECT_EQ(e.schemes.size(), 3u);
    EXPECT_TRUE(vantorIni() == fixture("Vantor.ini"));
    // Names of any other kind are fine, markup and path separators included.
    EXPECT_EQ(vantor::SchemeNameProblem("<b>Dark</b> / ../x 'quoted'"), "");
}

TEST_F(EditorTest, replacingAskesFirstAndNoWritesNothing)
{
    Editor &e = load();
    e.setLineColour(0, 0x445566);
    ScriptedQuestions q;
    q.name = "NIGHT hunter";
    q.answers = { false };
    e.SaveScheme(q);
    EXPECT_EQ(q.questions,
        std::vector<std::string> { "Are you sure you want to replace the Colour Scheme \"Night Hunter\"?" });
    EXPECT_TRUE(vantorIni() == fixture("Vantor.ini"));
    EXPECT_EQ(e.schemeIndex, -1);
    EXPECT_TRUE(e.buttons().saveScheme);
    // The dialog cancelled: nothing is asked or written.
    q.nameGiven = false;
    e.SaveScheme(q);
    EXPECT_EQ(q.questions.size(), 1u);
    EXPECT_TRUE(vantorIni() == fixture("Vantor.ini"));
}

TEST_F(EditorTest, refusedSchemeWriteLeavesNoItem)
{
    handOver(game);
    const std::string vantorBefore = fixture("Vantor.ini");
    const bool held = testing_support::runUnprivileged(program, [&] {
        Editor e(program.folder());
        e.setGameFolder(game.folder());
        e.LoadSettings();
        ::chmod(program.file("Vantor.ini").c_str(), 0444);
        ScriptedQuestions q;
        q.name = "Evening";
        try {
            e.SaveScheme(q);
            return false;
        } catch (const platform::IniError &) { }
        return e.schemes.size() == 3 && e.schemeIndex == 2 && !e.buttons().saveScheme
            && readFile(program.file("Vantor.ini")) == vantorBefore;
    });
    EXPECT_TRUE(held);
}

TEST_F(EditorTest, schemeSavedWithFewerTypesGivesTheRestColourZero)
{
    Editor &e = load();
    ScriptedQuestions q;
    q.name = "Eighty";
    e.SaveScheme(q);
    EXPECT_EQ(e.schemes.back(), "Eighty");
    EXPECT_EQ(e.schemeIndex, 3);
    EXPECT_FALSE(e.buttons().saveScheme);
    EXPECT_TRUE(e.buttons().deleteScheme);
    platform::IniFile(program.file("Vantor.ini")).writeString("Global", "Count", "100");
    std::string text = fixture("eqclient.ini");
    writeFile(game.file("eqclient.ini"), text + "[TextColors]\r\n"); // duplicate section: ignored
    e.LoadSettings();
    platform::IniFile(game.file("eqclient.ini")).writeString("TextColors", "User_90_Red", "9");
    e.LoadSettings();
    EXPECT_EQ(e.Colours[89], 9);
    e.ApplyScheme(3);
    EXPECT_EQ(e.Colours[89], 0);
    EXPECT_EQ(e.Colours[1], 255 + 96 * 256 + 255 * 65536);
    EXPECT_TRUE(e.buttons().save && e.buttons().cancel && e.buttons().reset);
}

TEST_F(EditorTest, deleteAsksAndKeepsTheColoursOnScreen)
{
    Editor &e = load();
    ScriptedQuestions q;
    e.ApplyScheme(0);
    e.DeleteScheme(q); // "Default" is never deleted
    e.schemeIndex = -1;
    e.DeleteScheme(q);
    EXPECT_TRUE(q.questions.empty());
    e.ApplyScheme(1);
    const auto shown = e.Colours;
    q.answers = { false };
    e.DeleteScheme(q);
    EXPECT_EQ(q.questions,
        std::vector<std::string> { "Are you sure you want to delete the Colour Scheme \"Night Hunter\"?" });
    EXPECT_TRUE(vantorIni() == fixture("Vantor.ini"));
    q.answers = { true };
    e.DeleteScheme(q);
    EXPECT_EQ(e.schemes, (std::vector<std::string> { "Default", "Soft Tones" }));
    EXPECT_EQ(e.schemeIndex, -1);
    EXPECT_EQ(e.Colours, shown);
    EXPECT_TRUE(e.buttons().deleteScheme);
    EXPECT_EQ(value(program.file("Vantor.ini"), "Global", "Scheme"), "Soft Tones");
}

TEST(ChannelList, splitAndJoin)
{
    const struct
    {
        const char *text;
        std::vector<std::string> entries;
        const char *joined;
    } cases[] = {
        { "", {}, "" },
        { "a,b,  c", { "a", "b", "c" }, "a, b, c" },
        { "a,,b", { "a", "", "b" }, "a, , b" },
        { ",a", { "", "a" }, "a" },
        { "a,", { "a" }, "a" },
        { " \tsolo\r ", { "solo" }, "solo" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vantor::SplitChannels(c.text), c.entries) << c.text;
        EXPECT_EQ(vantor::JoinChannels(c.entries), c.joined) << c.text;
    }
    // After the first comma at most 255 characters are kept.
    const std::string longRest(300, 'x');
    EXPECT_EQ(
        vantor::SplitChannels("a," + longRest), (std::vector<std::string> { "a", std::string(255, 'x') }));
}

TEST_F(EditorTest, channelsAcceptedUnchangedStillMarkAnEdit)
{
    Editor &e = load();
    e.acceptChannels(e.autoJoin);
    EXPECT_TRUE(e.buttons().save && e.buttons().cancel);
}

// The buttons through one session: each state as Save, Cancel, Reset, the scheme list, Save As and
// Delete, "1" for enabled.
TEST_F(EditorTest, buttonStatesAfterEachOperation)
{
    ScriptedQuestions q;
    q.answers = { true };
    q.name = "Evening";
    const auto shown = [this] {
        const vantor::ButtonStates b = editor.buttons();
        std::string states;
        for (const bool on : { b.save, b.cancel, b.reset, b.schemeList, b.saveScheme, b.deleteScheme })
            states += on ? '1' : '0';
        return states;
    };
    const struct
    {
        const char *operation;
        std::function<void()> run;
        const char *states;
    } steps[] = {
        { "created", [] {}, "001000" },
        { "loaded", [this] { load(); }, "001101" },
        { "reset", [this] { editor.Reset(); }, "110100" },
        { "saved: Reset stays off", [this] { editor.Save(); }, "000100" },
        { "switch", [this] { editor.setSwitch(Switch::Log, true); }, "111100" },
        { "scheme picked", [this] { editor.ApplyScheme(1); }, "111101" },
        { "scheme deleted: Save As and Delete as they were", [&] { editor.DeleteScheme(q); }, "111101" },
        { "line recoloured", [this] { editor.setLineColour(0, 0x10203); }, "111110" },
        { "channels accepted", [this] { editor.acceptChannels(editor.autoJoin); }, "111110" },
        { "cancelled: the saved scheme is Default", [this] { editor.LoadSettings(); }, "001100" },
        { "scheme saved", [&] { editor.SaveScheme(q); }, "001101" },
    };
    for (const auto &step : steps) {
        step.run();
        EXPECT_EQ(shown(), step.states) << step.operation;
    }
}

namespace {

// The game rewriting eqclient.ini in place: truncated, its new content still to come, the file open.
class TruncatedClientFile
{
public:
    explicit TruncatedClientFile(const std::string &path)
        : m_fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC))
        , m_text(fixture("eqclient.ini"))
    {
        EXPECT_GE(m_fd, 0);
    }
    ~TruncatedClientFile() { finish(); }
    TruncatedClientFile(const TruncatedClientFile &) = delete;
    TruncatedClientFile &operator=(const TruncatedClientFile &) = delete;

    void finish()
    {
        if (m_fd < 0)
            return;
        EXPECT_EQ(::write(m_fd, m_text.data(), m_text.size()), ssize_t(m_text.size()));
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    std::string m_text;
};

class ShortSettleTimes
{
public:
    ShortSettleTimes()
        : m_quiet(platform::iniQuietTime())
        , m_limit(platform::iniSettleLimit())
    {
        platform::setIniSettleTimes(std::chrono::milliseconds(20), std::chrono::milliseconds(300));
    }
    ~ShortSettleTimes() { platform::setIniSettleTimes(m_quiet, m_limit); }
    ShortSettleTimes(const ShortSettleTimes &) = delete;
    ShortSettleTimes &operator=(const ShortSettleTimes &) = delete;

private:
    std::chrono::milliseconds m_quiet;
    std::chrono::milliseconds m_limit;
};

} // namespace

// A load of a file that the game is writing waits for it; when it does not become whole in time,
// the load fails with a message that says why and changes nothing, so that no half-loaded form (keys
// the file lacks read as colour 0 and switched off) can be saved over the game's values: not at the
// first load, and not at Cancel's reload after edits.
TEST_F(EditorTest, loadOfAFileBeingWrittenFailsAndChangesNothing)
{
    const ShortSettleTimes times;
    const std::string path = game.file("eqclient.ini");
    {
        TruncatedClientFile writing(path);
        editor.setGameFolder(game.folder());
        try {
            editor.LoadSettings();
            ADD_FAILURE() << "loaded a half-written file";
        } catch (const platform::IniUnsettledError &error) {
            EXPECT_NE(
                std::string(error.what())
                    .find("Unable to read " + path + ": another program, perhaps the game, is writing it"),
                std::string::npos)
                << error.what();
        }
        EXPECT_FALSE(editor.loaded());
        EXPECT_FALSE(editor.buttons().save);
        editor.Save();
        EXPECT_TRUE(client().empty());
    }
    Editor &e = load();
    ASSERT_TRUE(e.loaded());
    e.setLineColour(1, 0x123456);
    e.setSwitch(Switch::Log, true);
    const auto edited = e.Colours;
    const auto switches = e.switches;
    {
        TruncatedClientFile writing(path);
        EXPECT_THROW(e.LoadSettings(), platform::IniUnsettledError);
        EXPECT_EQ(e.Colours, edited);
        EXPECT_EQ(e.switches, switches);
        EXPECT_TRUE(e.buttons().save);
    }
    // The game finished: the edits are saved on its whole version.
    e.Save();
    EXPECT_EQ(platform::IniFile(path).readString("Defaults", "Log", ""), "TRUE");
    const std::string whole = program.file("whole.ini");
    writeFile(whole, fixture("eqclient.ini"));
    const platform::IniFile saved(path);
    const platform::IniFile games(whole);
    EXPECT_EQ(saved.readSections(), games.readSections());
    for (const std::string &section : games.readSections())
        EXPECT_EQ(saved.readSection(section), games.readSection(section)) << section;
}
