#include "dravik/core/language_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dravik;
using testing_support::TempFolder;
using testing_support::writeFile;

TEST(LanguageList, KnowsTheLanguagesOfDravikIniIgnoringLetterCase)
{
    TempFolder program;
    writeFile(program.file("Dravik.ini"),
        "; languages\r\n[Classes]\r\nWarrior=1\r\n"
        "[LANGUAGES]\r\nElvish=1\r\n Old Erudian = 1\r\nDark Speech\r\n");
    LanguageList languages;
    languages.LoadLanguages(program.folder());
    EXPECT_EQ(languages.names(), (std::vector<std::string> { "Elvish", "Old Erudian" }));
    // The text comes back as it was asked, not as the file spells it.
    EXPECT_EQ(languages.GetLanguage("ELVISH"), "ELVISH");
    EXPECT_EQ(languages.GetLanguage("old erudian"), "old erudian");
    EXPECT_EQ(languages.GetLanguage("Elvish "), "");
    EXPECT_EQ(languages.GetLanguage("Warrior"), "");
    EXPECT_EQ(languages.GetLanguage("Dark Speech"), "");

    // Loading again replaces the list; a missing file leaves it empty.
    TempFolder empty;
    languages.LoadLanguages(empty.folder());
    EXPECT_TRUE(languages.names().empty());
    EXPECT_EQ(languages.GetLanguage("Elvish"), "");
}
