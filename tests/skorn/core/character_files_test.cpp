/*
 * Tests how characters are found in a game folder and which of its files belong to each one.
 * ListCharacters turns option file names into a sorted character list, and BelongsTo,
 * ListCharacterFiles, OwnCharacterKey and HasOldLogs decide by the whole name and server parts of
 * a file name whose file it is. FolderCleaner combines these: RefreshCharacters(index) lists the
 * characters and selects one, files() and shownFiles() give that character's raw and escaped
 * names, and deleteAll() removes them. DisplayName escapes bytes that cannot be seen, while
 * deletion still goes by the raw bytes. Each test builds its own SkornFixture folders and sets
 * GameFolder and ProgramFolder before the first RefreshCharacters.
 */
#include "skorn/core/character_files.h"
#include "skorn/core/display_name.h"
#include "skorn/core/folder_cleaner.h"

#include "platform/ini_file.h"
#include "platform/text.h"

#include "skorn_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>

using namespace skorn;
using namespace skorn_tests;
using Names = std::vector<std::string>;

namespace {

// Reduces a character list to its keys, in list order, so a test can check both which characters
// were found and how they were sorted.
Names keys(const std::vector<Character> &characters)
{
    Names result;
    for (const Character &c : characters)
        result.push_back(c.key());
    return result;
}

} // namespace

// The fixture game holds Bob, Bobby and Jimbob on tarew and on tarewx. Each key must appear once,
// sorted, even though a character such as Bob has several files.
TEST(CharacterList, FixtureFolderGivesEachCharacterOnce)
{
    SkornFixture f;
    f.copyFixtureGame();
    const CharacterList list = ListCharacters(f.game.folder(), f.program.file("Kestrum.ini"));
    EXPECT_EQ(keys(list.characters),
        (Names {
            "tarew_Bob", "tarew_Bobby", "tarew_Jimbob", "tarewx_Bob", "tarewx_Bobby", "tarewx_Jimbob" }));
    // The interface files are candidates but give no character.
    EXPECT_NE(std::find(list.optionFiles.begin(), list.optionFiles.end(), "UI_Bob_tarew.ini"),
        list.optionFiles.end());
}

// Bob_tarew.ini and Bob_Tarew.opt give keys that differ only in case, so they make one entry spelt
// as the first file met. The upper-case .INI gives no key, and 12_Bob stays separate because no
// ServerNumbers table is set.
TEST(CharacterList, KeysDifferingInCaseGiveOneEntryTheFirstMet)
{
    SkornFixture f;
    f.touch({ "Bob_tarew.ini", "Bob_Tarew.opt", "Bob_tarew.INI", "Bob_12.ini" });
    EXPECT_EQ(keys(ListCharacters(f.game.folder(), f.program.file("Kestrum.ini")).characters),
        (Names { "12_Bob", "tarew_Bob" }));
}

// 12=tarew,xyz is used up to its comma, so Bob_12.ini becomes tarew_Bob and Ann_12.ini joins
// Ann_tarew.ini as one tarew_Ann entry.
TEST(CharacterList, NumericServerIdsAreTranslated)
{
    SkornFixture f("[ServerNumbers]\r\n12=tarew,xyz\r\n");
    f.touch({ "Bob_12.ini", "Ann_12.ini", "Ann_tarew.ini" });
    EXPECT_EQ(keys(ListCharacters(f.game.folder(), f.program.file("Kestrum.ini")).characters),
        (Names { "tarew_Ann", "tarew_Bob" }));
}

// Two cases: the game folder is not set, and then it is set to a folder without the game's files.
// In both there are no characters and no files, and the selection is -1, even though an option
// file exists.
TEST(CharacterList, NoGameFolderOrAnInvalidOneListsNothing)
{
    SkornFixture f;
    f.touch({ "Bob_tarew.ini" }); // but no EverQuest.exe
    FolderCleaner cleaner;
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    EXPECT_TRUE(cleaner.characters().empty());

    cleaner.GameFolder = f.game.folder();
    cleaner.RefreshCharacters(0);
    EXPECT_TRUE(cleaner.characters().empty());
    EXPECT_TRUE(cleaner.files().empty());
    EXPECT_EQ(cleaner.selectedCharacter(), -1);
}

// One row of the BelongsTo table. label becomes the test name, and belongs is the expected answer
// for the row's file name.
struct BelongsCase
{
    const char *label;
    const char *fileName;
    bool belongs;
};

// Bob on tarew, alias 7.
const BelongsCase BelongsCases[] = {
    { "OptionFile", "Bob_tarew.ini", true },
    { "LetterCase", "BZR_BOB_TAREW.INI", true },
    { "ServerFirst", "bzrlog_tarew_Bob.txt", true },
    { "Prefixed", "CHAT_eqlog_Bob_tarew.txt", true },
    { "Suffixed", "eqlog_Bob_tarew_old.html", true },
    { "NoDot", "eqlog_Bob_tarew", true },
    { "BlankBefore", "Copy of Bob_tarew.ini", true },
    { "AliasNameFirst", "eqlog_Bob_7.txt", true },
    { "AliasServerFirst", "bzrlog_7_Bob.txt", true },
    { "LongerName", "Jimbob_tarew.ini", false },
    { "NameGoesOn", "Bobby_tarew.ini", false },
    { "NameGoesOnServerFirst", "bzrlog_tarew_Bobby.txt", false },
    { "ServerGoesOn", "Bob_tarewx.ini", false },
    { "ServerStartsLater", "bzrlog_xtarew_Bob.txt", false },
    { "AliasGoesOn", "eqlog_Bob_77.txt", false },
    { "DotBefore", "x.Bob_tarew.ini", false },
    { "SecondOccurrenceWhole", "Bobby_tarew_Bob.txt", true },
};

class BelongsTest : public testing::TestWithParam<BelongsCase>
{
};

// The character is passed as { server, name } with "7" as its alias. Per the table, a part matches
// only when it is not followed by more letters or digits (Bobby, tarewx, 77) and does not come
// right after a dot. A later whole occurrence still counts, as in SecondOccurrenceWhole.
TEST_P(BelongsTest, WholeNamePartsOnly)
{
    const BelongsCase &c = GetParam();
    EXPECT_EQ(BelongsTo(c.fileName, { "tarew", "Bob" }, "7"), c.belongs) << c.fileName;
}

// gtest needs every test name to be unique and made only of letters, digits and underscores, so
// each label must be one.
INSTANTIATE_TEST_SUITE_P(Names, BelongsTest, testing::ValuesIn(BelongsCases),
    [](const testing::TestParamInfo<BelongsCase> &param) { return std::string(param.param.label); });

// '*' and '?' match only themselves, in the name or in the server. An empty server part never
// matches, either in the key or in the file name.
TEST(Belongs, WildcardsInNamesAreLiteral)
{
    EXPECT_TRUE(BelongsTo("B*b_tarew.ini", { "tarew", "B*b" }, ""));
    EXPECT_FALSE(BelongsTo("Bob_tarew.ini", { "tarew", "B*b" }, ""));
    EXPECT_FALSE(BelongsTo("Bob_tarew.ini", { "tarew", "B?b" }, ""));
    EXPECT_FALSE(BelongsTo("Bob_tarew.ini", { "tar*", "Bob" }, ""));
    EXPECT_FALSE(BelongsTo("Bob_tarew.ini", { "", "Bob" }, ""));
    EXPECT_FALSE(BelongsTo("Bob_.ini", { "tarew", "Bob" }, ""));
}

// Bob's files are sorted without regard to case, so BZR_ comes after Bob_ and bzrlog after BZR_.
// The .bak copy and the UI file are included, while Bobby's and Jimbob's files are left out. No
// merge is offered for this folder.
TEST(CharacterFiles, BobOnTarewHoldsExactlyBobsFiles)
{
    SkornFixture f;
    f.copyFixtureGame();
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.character()->key(), "tarew_Bob");
    EXPECT_EQ(cleaner.files(),
        (Names { "Bob_tarew.ini", "Bob_tarew.ini.bak", "BZR_Bob_tarew.ini", "bzrlog_tarew_Bob.txt",
            "CHAT_eqlog_Bob_tarew.txt", "eqlog_Bob_tarew.html", "eqlog_Bob_tarew.txt", "UI_Bob_tarew.ini" }));
    EXPECT_FALSE(cleaner.mergeShown());
}

// The snapshot records every file with its content. After deleteAll, the folder must equal that
// snapshot less exactly the listed names, so no other file changed, byte for byte.
TEST(CharacterFiles, DeleteAllLeavesEveryOtherFileByteForByte)
{
    SkornFixture f;
    f.copyFixtureGame();
    auto before = f.snapshot();
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    const Names listed = cleaner.files();

    const DeleteReport report = cleaner.deleteAll();
    EXPECT_EQ(report.deleted, int(listed.size()));
    EXPECT_TRUE(report.failures.empty());
    for (const std::string &name : listed)
        before.erase(name);
    EXPECT_EQ(f.snapshot(), before);

    // The next character of the sorted list takes the same place.
    cleaner.RefreshCharacters(0);
    // With Bob's option file gone, index 0 now falls on tarew_Bobby, the next key in sorted order.
    EXPECT_EQ(cleaner.character()->key(), "tarew_Bobby");
}

// With the alias tarew=7, eqlog_Bob_7.txt joins Bob's list, but eqlog_Bob_77.txt and
// eqlog_Bob_7x.txt do not, because the alias must be a whole part. The log with a numeric part
// makes mergeShown() true.
TEST(CharacterFiles, AliasFormsAreListedAndOldLogsOfferMendrel)
{
    SkornFixture f("[ServerFiles]\r\ntarew=7\r\n");
    f.makeValidGame();
    f.touch({ "Bob_tarew.ini", "eqlog_Bob_tarew.txt", "eqlog_Bob_7.txt", "eqlog_Bob_77.txt",
        "eqlog_Bob_7x.txt" });
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    EXPECT_EQ(cleaner.files(), (Names { "Bob_tarew.ini", "eqlog_Bob_7.txt", "eqlog_Bob_tarew.txt" }));
    EXPECT_TRUE(cleaner.mergeShown());
}

// Only eqlog files, in any case, count when their name or server part is a number. A lone number,
// a non-numeric server and a prefixed chat_eqlog file do not count.
TEST(OldLogs, NumericPartsOfLogNames)
{
    EXPECT_TRUE(HasOldLogs("tarew", { "eqlog_Bob_7.txt" }));
    EXPECT_TRUE(HasOldLogs("tarew", { "EQLOG_12_Bob.txt" }));
    EXPECT_FALSE(HasOldLogs("tarew", { "eqlog_Bob_tarew.txt", "eqlog_7.txt", "chat_eqlog_Bob_7.txt" }));
    // Never for a character whose own server key is a number.
    EXPECT_FALSE(HasOldLogs("12", { "eqlog_Bob_12.txt" }));
}

// A name holding wildcards lists only the files that spell it literally, the UI form included.
// Bob_tarew.ini is never listed, though the pattern as a glob would match it.
TEST(CharacterFiles, WildcardsInANameListOnlyThatName)
{
    SkornFixture f;
    f.makeValidGame();
    f.touch({ "Bob_tarew.ini", "B*b_tarew.ini", "UI_B*b_tarew.ini", "B?b_tarew.ini" });
    EXPECT_EQ(ListCharacterFiles(f.game.folder(), { "tarew", "B*b" }, ""),
        (Names { "B*b_tarew.ini", "UI_B*b_tarew.ini" }));
    EXPECT_EQ(ListCharacterFiles(f.game.folder(), { "tarew", "B?b" }, ""), (Names { "B?b_tarew.ini" }));
}

TEST(CharacterList, AFolderPathHoldingASemicolonIsNotSplit)
{
    SkornFixture f;
    // Split at its ";", the path would name the folder "other" beside the game folder's parent.
    std::filesystem::create_directories(f.game.file("other"));
    writeFile(f.game.file("other/Ann_tarew.ini"), "x");
    // The path is "<root>/x;<root>/other/". Ann's option file sits in <root>/other, so a tarew_Ann
    // entry would show that the path had been split.
    const std::string game = f.game.path() + "/x;" + f.game.path() + "/other/";
    std::filesystem::create_directories(game);
    writeFile(game + "Bob_tarew.ini", "x");
    writeFile(game + "Cid_tarew.opt", "x");
    // Both the .ini and the .opt file of the one real folder give characters.
    EXPECT_EQ(keys(ListCharacters(game, f.program.file("Kestrum.ini")).characters),
        (Names { "tarew_Bob", "tarew_Cid" }));
}

// Pairs a raw file name with the text DisplayName must give for it. Bytes that cannot be seen
// become \xHH escapes, and a backslash becomes \x5C.
struct ShownCase
{
    const char *label;
    std::string name;
    std::string shown;
};

// A character of several bytes is escaped byte by byte. Some literals are split into two strings
// because a following hex letter such as b would otherwise join the escape.
const ShownCase ShownCases[] = {
    { "Plain", "eqlog_Bob_tarew.txt", "eqlog_Bob_tarew.txt" },
    { "Utf8StaysReadable", "Bj\xC3\xB6rn_tarew.ini", "Bj\xC3\xB6rn_tarew.ini" },
    { "InvalidByte", "x\xFF_Bob_tarew.txt", "x\\xFF_Bob_tarew.txt" },
    { "Latin1Byte", "Bj\xF6rn_tarew.ini", "Bj\\xF6rn_tarew.ini" },
    { "TruncatedSequence", "a\xC3", "a\\xC3" },
    { "Overlong", "a\xC0\xAF", "a\\xC0\\xAF" },
    { "Surrogate", "a\xED\xA0\x80", "a\\xED\\xA0\\x80" },
    { "LineEnd", "a\nb_Bob_tarew.txt", "a\\x0Ab_Bob_tarew.txt" },
    { "CarriageReturnAndTab", "a\r\tb", "a\\x0D\\x09b" },
    { "Delete", "a\x7F", "a\\x7F" },
    { "C1Control", "a\xC2\x85", "a\\xC2\\x85" },
    { "LineSeparator",
        "a\xE2\x80\xA8"
        "b",
        "a\\xE2\\x80\\xA8b" },
    { "DirectionOverride",
        "a\xE2\x80\xAE"
        "b",
        "a\\xE2\\x80\\xAEb" },
    { "ZeroWidthSpace",
        "Bo\xE2\x80\x8B"
        "b",
        "Bo\\xE2\\x80\\x8Bb" },
    // A backslash is escaped too, so a name spelling an escape never looks like the byte.
    { "BackslashSpellingAnEscape", "x\\xFF_Bob_tarew.txt", "x\\x5CxFF_Bob_tarew.txt" },
    { "ReplacementCharacterItself", "a\xEF\xBF\xBD", "a\xEF\xBF\xBD" },
};

class ShownNameTest : public testing::TestWithParam<ShownCase>
{
};

TEST_P(ShownNameTest, BytesThatCannotBeSeenAreEscaped)
{
    EXPECT_EQ(DisplayName(GetParam().name), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Names, ShownNameTest, testing::ValuesIn(ShownCases),
    [](const testing::TestParamInfo<ShownCase> &param) { return std::string(param.param.label); });

// Escaping must never make two names look alike. All the table's names, and every byte from 1 to
// 255 both alone and after a backslash, must give different shown names.
TEST(ShownName, DifferentNamesAreShownDifferently)
{
    std::set<std::string> shown;
    for (const ShownCase &c : ShownCases)
        EXPECT_TRUE(shown.insert(DisplayName(c.name)).second) << c.label;
    // Each single byte, and each byte after a backslash, is a different name.
    for (int byte = 1; byte < 256; ++byte) {
        EXPECT_TRUE(shown.insert(DisplayName(std::string(1, char(byte)))).second) << byte;
        EXPECT_TRUE(shown.insert(DisplayName("\\" + std::string(1, char(byte)))).second) << byte;
    }
}

// files() sorts by raw bytes, so the newline name comes first, while shownFiles() gives the same
// order escaped. explain, the delete hint and DeleteFileQuestion all use the escaped form.
TEST(CharacterFiles, ListsAndTextsShowNamesEscapedAndKeepTheBytes)
{
    SkornFixture f;
    f.makeValidGame();
    f.touch({ "Bob_tarew.ini", "x\xFE_Bob_tarew.txt", "x\xFF_Bob_tarew.txt", "a\nb_Bob_tarew.txt" });
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    EXPECT_EQ(cleaner.files(),
        (Names { "a\nb_Bob_tarew.txt", "Bob_tarew.ini", "x\xFE_Bob_tarew.txt", "x\xFF_Bob_tarew.txt" }));
    EXPECT_EQ(cleaner.shownFiles(),
        (Names { "a\\x0Ab_Bob_tarew.txt", "Bob_tarew.ini", "x\\xFE_Bob_tarew.txt", "x\\xFF_Bob_tarew.txt" }));
    // Index 2 in list order is the x\xFE file.
    const FileListExplanation explained = cleaner.explain(2);
    EXPECT_EQ(*explained.deleteHint, "Delete file x\\xFE_Bob_tarew.txt");
    EXPECT_EQ(explained.text.rfind("x\\xFE_Bob_tarew.txt is ", 0), 0u) << explained.text;
    const std::string question = DeleteFileQuestion(cleaner.AdviceLevel, cleaner.filePath(2)).text;
    EXPECT_NE(question.find(" file " + f.game.folder() + "x\\xFE_Bob_tarew.txt"), std::string::npos)
        << question;

    // The file deleted is the one listed, by its bytes.
    EXPECT_TRUE(cleaner.deleteFile(2).deleted);
    EXPECT_FALSE(std::filesystem::exists(f.game.file("x\xFE_Bob_tarew.txt")));
    EXPECT_TRUE(std::filesystem::exists(f.game.file("x\xFF_Bob_tarew.txt")));
}

TEST(CharacterList, CharacterEntriesAreShownEscaped)
{
    SkornFixture f;
    f.makeValidGame();
    f.touch({ "B\xF6\x62_tarew.ini" });
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    // The key's invalid byte is escaped in the list entry, and the Delete All question shows the
    // escaped name with the server's long name.
    EXPECT_EQ(cleaner.characterEntries(), (Names { "tarew_B\\xF6\x62" }));
    EXPECT_EQ(cleaner.deleteAllQuestion().rfind(
                  "WARNING: This will delete ALL files associated with character B\\xF6b on Tarew Marr!!", 0),
        0u);
}

// Xegony on the server tarew and Tarew on the server xegony: each of their files holds both keys,
// one in the name-server order and one in the server-name order. The form of a file's name says
// whose it is.
TEST(CharacterFiles, TwoCharactersWhoseNameAndServerAreCrossedKeepTheirOwnFiles)
{
    SkornFixture f;
    f.makeValidGame();
    const Names xegony { "bzrlog_tarew_Xegony.txt", "CHAT_eqlog_Xegony_tarew.txt", "eqlog_Xegony_tarew.html",
        "eqlog_Xegony_tarew.txt", "UI_Xegony_tarew.ini", "Xegony_tarew.ini" };
    const Names tarew { "bzrlog_xegony_Tarew.txt", "CHAT_eqlog_Tarew_xegony.txt", "eqlog_Tarew_xegony.html",
        "eqlog_Tarew_xegony.txt", "Tarew_xegony.ini", "Tarew_xegony.ini.bak", "UI_Tarew_xegony.ini" };
    for (const Names *names : { &xegony, &tarew })
        for (const std::string &name : *names)
            writeFile(f.game.file(name), name);
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    // Both entries exist. tarew_Xegony sorts first, so it is selected by RefreshCharacters(0).
    ASSERT_EQ(keys(cleaner.characters()), (Names { "tarew_Xegony", "xegony_Tarew" }));
    EXPECT_EQ(cleaner.files(), xegony);
    cleaner.selectCharacter(1);
    EXPECT_EQ(cleaner.files(), tarew);

    // Delete All of each leaves the other's files byte for byte.
    for (const int index : { 0, 1 }) {
        // Each index gets a fresh fixture because deleteAll removes files, and each run must start
        // from the full set of both characters.
        SkornFixture g;
        g.makeValidGame();
        for (const Names *names : { &xegony, &tarew })
            for (const std::string &name : *names)
                writeFile(g.game.file(name), name);
        auto before = g.snapshot();
        FolderCleaner other;
        other.GameFolder = g.game.folder();
        other.ProgramFolder = g.program.folder();
        other.RefreshCharacters(index);
        const DeleteReport report = other.deleteAll();
        EXPECT_EQ(report.deleted, int((index == 0 ? xegony : tarew).size())) << index;
        for (const std::string &name : index == 0 ? xegony : tarew)
            before.erase(name);
        EXPECT_EQ(g.snapshot(), before) << index;
    }
}

TEST(CharacterFiles, AFileOfACharacterNotInTheListStaysListed)
{
    // Without the other character in the list, the file is the selected one's as before.
    SkornFixture f;
    f.makeValidGame();
    f.touch({ "Xegony_tarew.ini", "UI_Tarew_xegony.ini" });
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    // UI_Tarew_xegony.ini holds Xegony and tarew as whole parts. With no xegony_Tarew entry to
    // claim it, it is listed under Xegony next to its option file.
    EXPECT_EQ(cleaner.files(), (Names { "UI_Tarew_xegony.ini", "Xegony_tarew.ini" }));
}

// The key comes from the form of the file's own name: name then server for option, UI, bazaar,
// eqlog and OLDLOG files, and server then name for bzrlog. A numeric server goes through
// ServerNumbers. An extra suffix, a missing or dotted part, eqclient as the name, or an unknown
// prefix gives an empty key.
TEST(CharacterFiles, OwnKeyOfAFileName)
{
    SkornFixture f("[ServerNumbers]\r\n12=tarew\r\n");
    const platform::IniFile ini(f.program.file("Kestrum.ini"));
    const std::pair<const char *, const char *> cases[] = {
        { "Bob_tarew.ini", "tarew_Bob" },
        { "Bob_tarew.opt", "tarew_Bob" },
        { "Bob_12.ini", "tarew_Bob" },
        { "UI_Bob_tarew.ini", "tarew_Bob" },
        { "bzr_Bob_tarew.INI", "tarew_Bob" },
        { "eqlog_Bob_tarew.txt", "tarew_Bob" },
        { "EQLOG_Bob_12.TXT", "tarew_Bob" },
        { "bzrlog_tarew_Bob.txt", "tarew_Bob" },
        { "eqlog_Bob_tarew.html", "tarew_Bob" },
        { "OLDLOG_eqlog_Bob_tarew.txt", "tarew_Bob" },
        { "eqlog_Bob_tarew_old.html", "" },
        { "eqlog_Bob_tarew.txt.1", "" },
        { "eqlog_Bob.txt", "" },
        { "eqlog_Bob_x.y.txt", "" },
        { "bzrlog_Bob.txt", "" },
        { "eqlog_eqclient_tarew.txt", "" },
        { "notes_Bob_tarew.txt", "" },
    };
    for (const auto &[name, key] : cases)
        EXPECT_EQ(OwnCharacterKey(ini, name), key) << name;
}

namespace {

// Bob's files on one server spelt as the character key has it (tarew), as an older form in file
// names (tw), and as an old numeric id (12); which entries list them depends on the server tables.
const char *const BobsForms[] = { "Bob_{s}.ini", "Bob_{s}.opt", "UI_Bob_{s}.ini", "BZR_Bob_{s}.ini",
    "eqlog_Bob_{s}.txt", "bzrlog_{s}_Bob.txt", "eqlog_Bob_{s}.html", "CHAT_eqlog_Bob_{s}.txt",
    "eqlog_{s}_Bob.log", "Bob_{s}.ini.bak" };
// Each of the ten forms is written in each of the three spellings, so the folder holds thirty of
// Bob's files.
const char *const Spellings[] = { "tarew", "tw", "12" };
// Files of the same folder that are none of Bob's.
const char *const OthersFiles[] = { "Ann_tarew.ini", "eqlog_Ann_12.txt", "Jimbob_tarew.ini",
    "eqlog_Bobby_tw.txt", "eqlog_Bob_123.txt", "eqlog_Bob_twx.txt", "bzrlog_xtw_Bob.txt" };

// Replaces the first {s} and skips its three characters, so ("Bob_{s}.ini", "tw") gives
// Bob_tw.ini. The form must contain {s}.
std::string bobsFile(const std::string &form, const std::string &spelling)
{
    const std::size_t at = form.find("{s}");
    return form.substr(0, at) + spelling + form.substr(at + 3);
}

// One configuration of the server tables written to Kestrum.ini, and the Bob entries it must
// produce.
struct TablesCase
{
    const char *label;
    const char *tables;
    // Bob's entries of the character list, each with the spellings of the files it lists.
    std::map<std::string, std::set<std::string>> entries;
};

// With no tables each spelling is its own Bob. A ServerFiles alias adds the tw files to tarew_Bob
// while tw_Bob keeps its own. A ServerNumbers entry folds 12 into tarew_Bob, so 12_Bob disappears.
const TablesCase TablesCases[] = {
    { "NoTables", "", { { "12_Bob", { "12" } }, { "tarew_Bob", { "tarew" } }, { "tw_Bob", { "tw" } } } },
    { "ServerFilesAlias", "[ServerFiles]\r\ntarew=tw\r\n",
        { { "12_Bob", { "12" } }, { "tarew_Bob", { "tarew", "tw" } }, { "tw_Bob", { "tw" } } } },
    { "ServerNumbersNumber", "[ServerNumbers]\r\n12=tarew\r\n",
        { { "tarew_Bob", { "tarew", "12" } }, { "tw_Bob", { "tw" } } } },
    { "Both", "[ServerFiles]\r\ntarew=tw\r\n[ServerNumbers]\r\n12=tarew,old\r\n",
        { { "tarew_Bob", { "tarew", "tw", "12" } }, { "tw_Bob", { "tw" } } } },
    // Bob_12.ini comes first in the folder's order, so its spelling of the key is the entry's.
    { "NumberAsAlias", "[ServerFiles]\r\ntarew=12\r\n[ServerNumbers]\r\n12=Tarew\r\n",
        { { "Tarew_Bob", { "tarew", "12" } }, { "tw_Bob", { "tw" } } } },
};

// gtest finds this through argument-dependent lookup and prints the label instead of dumping the
// map.
void PrintTo(const TablesCase &c, std::ostream *out)
{
    *out << c.label;
}

class ServerTablesTest : public testing::TestWithParam<TablesCase>
{
protected:
    // A game folder with every form of Bob's files in every spelling, and the others' files.
    static void fill(SkornFixture &f)
    {
        f.makeValidGame();
        for (const char *spelling : Spellings)
            for (const char *form : BobsForms)
                writeFile(f.game.file(bobsFile(form, spelling)), bobsFile(form, spelling));
        for (const char *name : OthersFiles)
            writeFile(f.game.file(name), name);
    }
    // Builds the expected list for a set of spellings, ordered by platform::compareNames so it
    // matches the order of files(). Using a set also removes duplicates.
    static Names listedBy(const std::set<std::string> &spellings)
    {
        // A lambda without captures converts to the function pointer the set's comparator type
        // needs.
        std::set<std::string, bool (*)(const std::string &, const std::string &)> sorted(
            [](const std::string &a, const std::string &b) { return platform::compareNames(a, b) < 0; });
        for (const std::string &spelling : spellings)
            for (const char *form : BobsForms)
                sorted.insert(bobsFile(form, spelling));
        return Names(sorted.begin(), sorted.end());
    }
};

} // namespace

// Every file of a character is listed under it, whichever way the server tables spell its server
// in the file's name, and Delete All leaves none of them and every other file as it was.
TEST_P(ServerTablesTest, EachFileUnderItsOwnCharacter)
{
    const TablesCase &c = GetParam();
    SkornFixture f(c.tables);
    fill(f);
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    // Selects each entry in turn and records the files of every entry named Bob, keyed by its key.
    std::map<std::string, Names> bobs;
    for (int i = 0; i < int(cleaner.characters().size()); ++i) {
        cleaner.selectCharacter(i);
        if (cleaner.character()->name == "Bob")
            bobs[cleaner.character()->key()] = cleaner.files();
    }
    std::map<std::string, Names> expected;
    for (const auto &[key, spellings] : c.entries)
        expected[key] = listedBy(spellings);
    EXPECT_EQ(bobs, expected);

    // For each expected entry, a fresh folder runs Delete All for that entry alone. It must remove
    // exactly that entry's files, keep none, leave every other file as it was, and leave no entry
    // with that key after a new listing.
    for (const auto &[key, spellings] : c.entries) {
        SCOPED_TRACE(key);
        SkornFixture g(c.tables);
        fill(g);
        auto before = g.snapshot();
        FolderCleaner other;
        other.GameFolder = g.game.folder();
        other.ProgramFolder = g.program.folder();
        other.RefreshCharacters(0);
        // Finds the entry by key rather than by index, since the tables change how many entries
        // come before it.
        const auto entry = std::find_if(other.characters().begin(), other.characters().end(),
            [&](const Character &character) { return character.key() == key; });
        ASSERT_NE(entry, other.characters().end());
        other.selectCharacter(int(entry - other.characters().begin()));
        const DeleteReport report = other.deleteAll();
        const Names listed = listedBy(spellings);
        EXPECT_EQ(report.deleted, int(listed.size()));
        EXPECT_TRUE(report.kept.empty());
        for (const std::string &name : listed)
            before.erase(name);
        EXPECT_EQ(g.snapshot(), before);
        other.RefreshCharacters(0);
        EXPECT_EQ(std::count_if(other.characters().begin(), other.characters().end(),
                      [&](const Character &character) { return character.key() == key; }),
            0);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, ServerTablesTest, testing::ValuesIn(TablesCases),
    [](const testing::TestParamInfo<TablesCase> &param) { return std::string(param.param.label); });

// The option files that name the character in any spelling of its server wait for its other files.
TEST(CharacterFiles, OptionFilesOfEverySpellingWaitForTheOtherFiles)
{
    SkornFixture f("[ServerFiles]\r\ntarew=tw\r\n[ServerNumbers]\r\n12=tarew\r\n");
    f.makeValidGame();
    f.touch({ "Bob_tarew.ini", "Bob_tw.ini", "Bob_12.opt", "eqlog_Bob_12.txt", "eqlog_Bob_tarew.txt" });
    // The read-only log cannot be deleted, so every option file (Bob_tarew.ini, Bob_tw.ini,
    // Bob_12.opt) is kept. Only eqlog_Bob_12.txt is removed.
    ASSERT_EQ(::chmod(f.game.file("eqlog_Bob_tarew.txt").c_str(), 0444), 0);
    FolderCleaner cleaner;
    cleaner.GameFolder = f.game.folder();
    cleaner.ProgramFolder = f.program.folder();
    cleaner.RefreshCharacters(0);
    ASSERT_EQ(cleaner.character()->key(), "tarew_Bob");
    const DeleteReport report = cleaner.deleteAll();
    EXPECT_EQ(report.deleted, 1);
    EXPECT_EQ(report.kept, (Names { "Bob_12.opt", "Bob_tarew.ini", "Bob_tw.ini" }));
    EXPECT_FALSE(std::filesystem::exists(f.game.file("eqlog_Bob_12.txt")));
}
