/*
 * Tests CharacterKey, which turns an option file name into a server_name key using the
 * ServerNumbers table in Kestrum.ini. It also tests the table lookups ServerNumberName and
 * ServerFilesAlias, and IsIntegerText. The fixture rewrites Kestrum.ini in a temporary folder
 * before each lookup, so every case reads only its own tables.
 */
#include "skorn/core/character_key.h"

#include "platform/ini_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace skorn;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

class CharacterKeyTest : public testing::Test
{
protected:
    // Writes the tables, empty by default, before reading them, so a case without tables still
    // reads an existing but empty file.
    std::string key(const std::string &fileName, const std::string &tables = {})
    {
        writeFile(m_folder.file("Kestrum.ini"), tables);
        const platform::IniFile ini(m_folder.file("Kestrum.ini"));
        return CharacterKey(ini, fileName);
    }

    TempFolder m_folder;
};

struct KeyCase
{
    const char *label;
    const char *fileName;
    const char *tables;
    const char *key;
};

// Only lower-case .ini, .opt and .ini.bak names with no UI_ or bzr_ prefix give keys. A numeric
// server stays as it is when its translation is missing, starred or holds an underscore.
const KeyCase KeyCases[] = {
    { "IniFile", "Bob_tarew.ini", "", "tarew_Bob" },
    { "OptFile", "Bob_tarew.opt", "", "tarew_Bob" },
    { "BackupKeepsItsKey", "Bob_tarew.ini.bak", "", "tarew_Bob" },
    { "InterfaceFileIsNoCharacter", "UI_Bob_tarew.ini", "", "" },
    { "BazaarFileIsNoCharacter", "bzr_Bob_tarew.ini", "", "" },
    { "ClientIniIsNoCharacter", "eqclient_x.ini", "", "" },
    { "ClientAsServerIsNoCharacter", "Bob_eqclient.ini", "", "" },
    { "UpperCaseExtension", "Bob_tarew.INI", "", "" },
    { "OtherExtension", "Bob_tarew.txt", "", "" },
    { "NumericServerTranslated", "Bob_12.ini", "[ServerNumbers]\r\n12=tarew,xyz\r\n", "tarew_Bob" },
    { "NumericServerStarredStays", "Bob_12.ini", "[ServerNumbers]\r\n12=*tarew\r\n", "12_Bob" },
    { "NumericServerUnknownStays", "Bob_12.ini", "", "12_Bob" },
    { "TranslationWithUnderscoreNotTaken", "Bob_12.ini", "[ServerNumbers]\r\n12=tar_ew\r\n", "12_Bob" },
    // Never a key with an empty part.
    { "EmptyName", "_tarew.ini", "", "" },
    { "EmptyServer", "Bob_.ini", "", "" },
    // A numeric name part gives no character, with a numeric server part or without.
    { "NumericName", "12_tarew.ini", "", "" },
    { "NumericNameAndServer", "12_13.ini", "[ServerNumbers]\r\n13=tarew\r\n", "" },
    { "ColonInName", "Bo:b_tarew.ini", "", "" },
    { "WildcardsStayInTheName", "B*b_tarew.ini", "", "tarew_B*b" },
};

class CharacterKeyCaseTest : public CharacterKeyTest, public testing::WithParamInterface<KeyCase>
{
};

} // namespace

TEST_P(CharacterKeyCaseTest, KeyOfFileName)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(key(c.fileName, c.tables), c.key) << c.fileName;
}

INSTANTIATE_TEST_SUITE_P(Names, CharacterKeyCaseTest, testing::ValuesIn(KeyCases),
    [](const testing::TestParamInfo<KeyCase> &param) { return std::string(param.param.label); });

// Only the value up to the first comma is used, and a value that starts with * gives an empty
// answer. The server in ServerFilesAlias is looked up without regard to case, and a missing ini
// gives an empty answer.
TEST_F(CharacterKeyTest, TableValuesUpToTheFirstComma)
{
    writeFile(m_folder.file("Kestrum.ini"),
        "[ServerNumbers]\r\n12=tarew,xyz\r\n13=*tarew\r\n[ServerFiles]\r\ntarew=OldT,x\r\nvox=*v\r\n");
    const platform::IniFile ini(m_folder.file("Kestrum.ini"));
    EXPECT_EQ(ServerNumberName(ini, "12"), "tarew");
    EXPECT_EQ(ServerNumberName(ini, "13"), "");
    EXPECT_EQ(ServerNumberName(ini, "14"), "");
    EXPECT_EQ(ServerFilesAlias(ini, "TAREW"), "OldT");
    EXPECT_EQ(ServerFilesAlias(ini, "vox"), "");

    const platform::IniFile missing(m_folder.file("none.ini"));
    EXPECT_EQ(ServerFilesAlias(missing, "tarew"), "");
}

// Leading blanks, a sign, $ hex and values up to 2147483647 are accepted. Trailing blanks,
// letters, an empty text, a lone sign and 2147483648, which is past the 32-bit int range, are
// rejected.
TEST(IntegerText, AcceptsWhatTheConversionAcceptsWhole)
{
    for (const char *text : { "12", " 12", "-3", "+3", "$1F", "2147483647" })
        EXPECT_TRUE(IsIntegerText(text)) << text;
    for (const char *text : { "", "12 ", "1a", "tarew", "2147483648", "-" })
        EXPECT_FALSE(IsIntegerText(text)) << text;
}
