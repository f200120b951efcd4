/*
 * Checks IniFile against real files. It covers how values are read (trimming, quotes, duplicates,
 * line ends, caps and numbers) and where a write puts its line while leaving the rest alone. It
 * also covers grouped updates, begun by beginUpdate and ended by commitUpdate or cancelUpdate.
 * Most tests write the file with writeFile, drive IniFile and compare the bytes through readFile.
 * Refused writes go through expectRefused, which checks the IniError text and that the file is
 * unchanged. Several tests fork writer processes, hold a lock, or run as an unprivileged user, so
 * that locks and mode bits really apply.
 */
#include "platform/ini_file.h"

#include "lock_helpers.h"
#include "outside_writer_helpers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::IniError;
using platform::IniFile;
using testing_support::readFile;
using testing_support::runUnprivileged;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

using Names = std::vector<std::string>;

// Gives the permission and special bits; if stat fails, info stays zeroed and the answer is 0.
unsigned modeOf(const std::string &path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Gives 0 when stat fails; the group test uses it to see that nothing replaced the file before
// commit.
ino_t inodeOf(const std::string &path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

// Expects the write to be refused with the system's text (and the reason, when one is given) and
// the file to keep its bytes.
template<typename Action>
void expectRefused(const IniFile &ini, Action action, const std::string &reason = std::string())
{
    // The file's existence and bytes are taken before the action. Because is_regular_file follows
    // links, a dangling link counts as no file.
    const bool existed = std::filesystem::is_regular_file(ini.fileName());
    const std::string before = existed ? readFile(ini.fileName()) : std::string();
    try {
        action();
        ADD_FAILURE() << "no IniError for " << ini.fileName();
    } catch (const IniError &error) {
        // The text is "Unable to write to " plus the file name, followed by the reason when a
        // reason is given; the reason starts with ": ".
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + ini.fileName() + reason);
    }
    // Whether a file exists must not change either, so a refused write creates nothing.
    EXPECT_EQ(std::filesystem::is_regular_file(ini.fileName()), existed);
    if (existed) {
        EXPECT_EQ(readFile(ini.fileName()), before);
    }
}

// One file holds a line for each read rule, and each ReadCase looks up one of them. The stray key
// sits before any header, where no section name reaches it.
const char *const readRulesIni = "stray=before any section\n"
                                 "[ Main ]\n"
                                 "Name = Value\n"
                                 " \tPadded\t=\t  spaced value \t\n"
                                 "Quoted=\"  in quotes  \"\n"
                                 "Single='x'\n"
                                 "Mixed=\"x'\n"
                                 "Inner=\"a\"b\"\n"
                                 "Lone=\"\n"
                                 "Empty=\n"
                                 ";Comment=hidden\n"
                                 "  ;Indented=hidden\n"
                                 "Semi=a;b # not a comment\n"
                                 "Dup=first\n"
                                 "dup=second\n"
                                 "NoEquals\n"
                                 "[main]\n"
                                 "Other=in a later duplicate\n"
                                 "[]\n"
                                 "Blank=yes\n"
                                 "[OnlyText]\n"
                                 "just text\n"
                                 ";Commented=1\n"
                                 "[Open\n"
                                 "Key=in open\n"
                                 "[Close] trailing text\n"
                                 "K=v\n";

// A readString call and its expected answer: section, key, default and result.
struct ReadCase
{
    const char *name;
    const char *section;
    const char *key;
    const char *def;
    const char *expected;
};

class IniReadTest : public testing::TestWithParam<ReadCase>
{
};

// The files are written by the test, just before: a write's wait for them to be left alone for the
// settle limit passes at once.
class IniFileTest : public testing::Test
{
    // A member of the fixture, so the clock is in place for the whole body of every IniFileTest
    // test.
    outside_writer::TestClock m_clock;
};

TEST_P(IniReadTest, ReadsByTheProfileRules)
{
    TempFolder temp;
    writeFile(temp.file("rules.ini"), readRulesIni);
    const ReadCase &c = GetParam();
    // Each case opens a fresh IniFile on the shared file.
    EXPECT_EQ(IniFile(temp.file("rules.ini")).readString(c.section, c.key, c.def), c.expected);
}

// Blanks around arguments are trimmed but tabs are not, and a default loses trailing blanks but
// keeps leading ones. Only a matching outer pair of quotes is dropped. A later [main] is never
// reached, and a header missing its bracket still opens a section.
const ReadCase readCases[] = {
    { "plain", "Main", "Name", "d", "Value" },
    { "caseIgnored", "MAIN", "nAmE", "d", "Value" },
    { "argumentSpacesTrimmed", "  Main ", " Name  ", "d", "Value" },
    { "argumentTabsKept", "\tMain", "Name", "d", "d" },
    { "blanksTrimmed", "Main", "Padded", "d", "spaced value" },
    { "quotesDropped", "Main", "Quoted", "d", "  in quotes  " },
    { "singleQuotesDropped", "Main", "Single", "d", "x" },
    { "mismatchedQuotesKept", "Main", "Mixed", "d", "\"x'" },
    { "onlyOuterPairDropped", "Main", "Inner", "d", "a\"b" },
    { "loneQuoteKept", "Main", "Lone", "d", "\"" },
    { "emptyValueIsNotDefault", "Main", "Empty", "d", "" },
    { "commentIsNoKey", "Main", ";Comment", "d", "d" },
    { "indentedComment", "Main", "Indented", "d", "d" },
    { "semicolonInsideValue", "Main", "Semi", "d", "a;b # not a comment" },
    { "firstDuplicateKeyWins", "Main", "DUP", "d", "first" },
    { "lineWithoutEquals", "Main", "NoEquals", "d", "d" },
    { "laterDuplicateSectionInvisible", "main", "Other", "d", "d" },
    { "emptySectionName", "", "Blank", "d", "yes" },
    { "linesBeforeFirstSection", "", "stray", "d", "d" },
    { "missingBracket", "Open", "Key", "d", "in open" },
    { "textAfterBracket", "Close", "K", "d", "v" },
    { "missingSection", "Nowhere", "Name", "d", "d" },
    { "missingKey", "Main", "Nothing", "def  ", "def" },
    { "defaultKeepsLeadingSpaces", "Main", "Nothing", "  lead\t ", "  lead\t" },
};

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, testing::ValuesIn(readCases),
    [](const testing::TestParamInfo<ReadCase> &param) { return std::string(param.param.name); });

TEST_F(IniFileTest, EnumeratesKeysAndSections)
{
    TempFolder temp;
    writeFile(temp.file("rules.ini"), readRulesIni);
    const IniFile ini(temp.file("rules.ini"));

    // readSection lists duplicate keys as they stand, even though a read of either one gives the
    // first value.
    EXPECT_EQ(ini.readSection("main"),
        (Names {
            "Name", "Padded", "Quoted", "Single", "Mixed", "Inner", "Lone", "Empty", "Semi", "Dup", "dup" }));
    // "[]" stays readable by name but cannot be listed: an empty name ends the system's list.
    EXPECT_EQ(ini.readSections(), (Names { "Main", "main", "OnlyText", "Open", "Close" }));
    // The 11 entries are the lines holding "=", each with its value as readString gives it, which
    // is why dup also shows "first".
    const Names values = ini.readSectionValues("Main");
    ASSERT_EQ(values.size(), 11u);
    EXPECT_EQ(values[1], "Padded=spaced value");
    EXPECT_EQ(values[2], "Quoted=  in quotes  ");
    EXPECT_EQ(values[7], "Empty=");
    EXPECT_EQ(values[9], "Dup=first");
    EXPECT_EQ(values[10], "dup=first");

    EXPECT_TRUE(ini.sectionExists("MAIN"));
    // OnlyText holds no key line, so it does not count as existing. valueExists needs an "=", but
    // an empty value is enough.
    EXPECT_FALSE(ini.sectionExists("OnlyText"));
    EXPECT_FALSE(ini.sectionExists("Nowhere"));
    EXPECT_TRUE(ini.valueExists("Main", "EMPTY"));
    EXPECT_FALSE(ini.valueExists("Main", "NoEquals"));
    EXPECT_FALSE(ini.valueExists("Main", "Comment"));
    EXPECT_TRUE(ini.readSection("OnlyText").empty());
}

TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    TempFolder temp;
    const IniFile ini(temp.file("absent.ini"));
    // Even a missing file trims the default's trailing blank.
    EXPECT_EQ(ini.readString("S", "K", "def "), "def");
    EXPECT_EQ(ini.readInteger("S", "K", 7), 7);
    EXPECT_TRUE(ini.readBool("S", "K", true));
    EXPECT_TRUE(ini.readSections().empty());
    EXPECT_TRUE(ini.readSection("S").empty());
    EXPECT_FALSE(ini.sectionExists("S"));
    // Also a folder that is not there, or a path below a regular file.
    writeFile(temp.file("plain"), "x");
    EXPECT_EQ(IniFile(temp.file("no/such/folder.ini")).readString("S", "K", "d"), "d");
    EXPECT_EQ(IniFile(temp.file("plain/below.ini")).readString("S", "K", "d"), "d");
}

TEST_F(IniFileTest, EveryLineEndSeparatesLines)
{
    TempFolder temp;
    // Each kind of line end alone must separate lines; the mixed file below also shows "\n\r" as
    // two ends around an empty line.
    for (const char *end : { "\r", "\n", "\r\n" }) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        const std::string e = end;
        writeFile(temp.file("ends.ini"), "[S]" + e + "A=1" + e + e + "B=2" + e + "[T]" + e + "C=3");
        const IniFile ini(temp.file("ends.ini"));
        EXPECT_EQ(ini.readSection("S"), (Names { "A", "B" }));
        EXPECT_EQ(ini.readString("S", "B", ""), "2");
        EXPECT_EQ(ini.readString("T", "C", ""), "3");
    }
    writeFile(temp.file("mixed.ini"), "[S]\rA=1\nB=2\r\nC=3\n\rD=4");
    EXPECT_EQ(IniFile(temp.file("mixed.ini")).readSection("S"), (Names { "A", "B", "C", "D" }));
}

TEST_F(IniFileTest, ReadStringIsCappedAt2047Characters)
{
    TempFolder temp;
    const std::string longText(3000, 'x');
    writeFile(temp.file("long.ini"), "[S]\r\nK=" + longText + "\r\n");
    const IniFile ini(temp.file("long.ini"));
    // The 2047-character cap applies to values, to defaults and to readSectionValues entries
    // alike.
    EXPECT_EQ(ini.readString("S", "K", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.readString("S", "Missing", longText), std::string(2047, 'x'));
    EXPECT_EQ(ini.readSectionValues("S"), (Names { "K=" + std::string(2047, 'x') }));
}

TEST_F(IniFileTest, ReadIntegerAndReadBool)
{
    struct Case
    {
        const char *value;
        std::int32_t integer; // with default -9
        bool boolFromFalse; // readBool with default false
        bool boolFromTrue;
    };
    // Decimal, 0x or 0X hex and $ hex (with an optional minus) are read, and one pair of quotes is
    // dropped. $FFFFFFFF wraps to -1, but decimal 2147483648 is out of range and gives the
    // default. readBool is true for any nonzero number, false for zero, and gives its default for
    // anything unreadable.
    const Case cases[] = {
        { "42", 42, true, true },
        { "0", 0, false, false },
        { "-1", -1, true, true },
        { "\"7\"", 7, true, true },
        { "0x1A", 26, true, true },
        { "0X1a", 26, true, true },
        { "x10", -9, false, true },
        { "-$10", -16, true, true },
        { "$FFFFFFFF", -1, true, true },
        { "$10", 16, true, true },
        { "0x", -9, false, true },
        { "2147483647", 2147483647, true, true },
        { "2147483648", -9, false, true },
        { "-2147483648", -2147483648, true, true },
        { "42A", -9, false, true },
        { "1.0", -9, false, true },
        { "True", -9, false, true },
        { "yes", -9, false, true },
        { "", -9, false, true },
    };
    TempFolder temp;
    std::string text = "[S]\r\n";
    // Case i becomes key k<i>, so one file carries all rows.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].value + "\r\n";
    writeFile(temp.file("numbers.ini"), text);
    const IniFile ini(temp.file("numbers.ini"));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        const std::string key = "k" + std::to_string(i);
        EXPECT_EQ(ini.readInteger("S", key, -9), cases[i].integer);
        EXPECT_EQ(ini.readBool("S", key, false), cases[i].boolFromFalse);
        EXPECT_EQ(ini.readBool("S", key, true), cases[i].boolFromTrue);
    }
    EXPECT_EQ(ini.readInteger("S", "missing", 5), 5);
}

TEST_F(IniFileTest, WriteChangesExactlyOneLine)
{
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    const std::string head = "; Game settings\r\n"
                             "\r\n"
                             "[Defaults]\r\n"
                             "Log=FALSE\r\n";
    const std::string tail = ";SoundVolume=3\r\n"
                             "OldStyle=1\n"
                             "MacStyle=1\r"
                             "\r\n"
                             "[VideoMode]\r\n"
                             "Width=1024";
    // The key line is written padded and in another case, so the test shows both the trimming and
    // the stored spelling.
    writeFile(path, head + "  WindowedMode = TRUE \r\n" + tail);

    IniFile ini(path);
    ini.writeString("defaults", "WINDOWEDMODE", "FALSE");
    // The line takes the spelling already in the file and is written as key=value without blanks;
    // every other byte is kept.
    EXPECT_EQ(readFile(path), head + "WindowedMode=FALSE\r\n" + tail);

    // The rewritten line keeps its own line end, whichever it is.
    ini.writeInteger("DEFAULTS", "oldstyle", 0);
    ini.writeBool("Defaults", "MacStyle", false);
    ini.writeString("videomode", "width", "800");
    // The line ending in "\r" keeps it, so the "\r\n" that follows stays a blank line of its own.
    // The last line stays without a line end, and writeBool writes 0.
    EXPECT_EQ(readFile(path),
        head + "WindowedMode=FALSE\r\n;SoundVolume=3\r\nOldStyle=0\nMacStyle=0\r\r\n"
            + "[VideoMode]\r\nWidth=800");
}

// The file before a single writeString (nullptr for no file), the call's arguments, and the exact
// bytes expected after.
struct WriteCase
{
    const char *name;
    const char *before; // nullptr: no file
    const char *section;
    const char *key;
    const char *value;
    const char *after;
};

class IniWriteTest : public testing::TestWithParam<WriteCase>
{
    outside_writer::TestClock m_clock;
};

TEST_P(IniWriteTest, PlacesTheLine)
{
    TempFolder temp;
    const WriteCase &c = GetParam();
    const std::string path = temp.file("w.ini");
    if (c.before)
        writeFile(path, c.before);
    IniFile(path).writeString(c.section, c.key, c.value);
    EXPECT_EQ(readFile(path), c.after);
}

// A new key goes after the section's last key or text line, ahead of trailing comments and blanks;
// a blank between keys does not end the section. An unterminated last line gets "\r\n" first. New
// sections go at the end with "\r\n", even in a "\n" file, and keep their blanks trimmed.
const WriteCase writeCases[] = {
    { "newKeyAfterLastKeyBeforeTrailingComments", "[A]\r\nk1=1\r\n\r\nk2=2\r\n;note\r\n\r\n[B]\r\nx=1\r\n",
        "a", "new", "v", "[A]\r\nk1=1\r\n\r\nk2=2\r\nnew=v\r\n;note\r\n\r\n[B]\r\nx=1\r\n" },
    { "newKeyInSectionWithoutKeys", "[A]\r\n;note\r\n[B]\r\n", "A", "k", "v",
        "[A]\r\nk=v\r\n;note\r\n[B]\r\n" },
    // A line without "=" is the section's content too; the new key goes below it.
    { "newKeyAfterLineWithoutEquals", "[A]\r\nk=1\r\ntext\r\n;c\r\n", "A", "j", "2",
        "[A]\r\nk=1\r\ntext\r\nj=2\r\n;c\r\n" },
    { "newKeyAfterUnterminatedHeader", "[A]", "A", "k", "v", "[A]\r\nk=v\r\n" },
    { "newKeyAfterUnterminatedLastKey", "[A]\nk1=1", "A", "k2", "2", "[A]\nk1=1\r\nk2=2\r\n" },
    { "newSectionAtEnd", "[A]\r\nk=1\r\n\r\n;end\r\n", " New ", " k ", "v",
        "[A]\r\nk=1\r\n\r\n;end\r\n[New]\r\nk=v\r\n" },
    { "newSectionAfterUnterminatedLine", "[A]\r\nk=1", "New", "k", "v", "[A]\r\nk=1\r\n[New]\r\nk=v\r\n" },
    { "newSectionInLineFeedFile", "[A]\nk=1\n", "New", "k", "v", "[A]\nk=1\n[New]\r\nk=v\r\n" },
    { "newSectionNotFoundBeforeFirstHeader", "k=0\r\n", "", "k", "v", "k=0\r\n[]\r\nk=v\r\n" },
    { "missingFileCreated", nullptr, "S", "K", "v", "[S]\r\nK=v\r\n" },
    { "existingSpellingKept", "[Sec]\nKeY = old\n", "SEC", " key ", "new", "[Sec]\nKeY=new\n" },
    { "valueVerbatim", "[A]\r\n", "A", "k", " \"q\" ", "[A]\r\nk= \"q\" \r\n" },
    { "emptyValueWritten", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n" },
    { "firstDuplicateSectionWritten", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k", "3",
        "[A]\r\nk=3\r\n[a]\r\nk=2\r\n" },
    { "firstDuplicateKeyWritten", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nK=2\r\n" },
    { "commentNotTakenForKey", "[A]\r\n;k=1\r\n", "A", ";k", "2", "[A]\r\n;k=2\r\n;k=1\r\n" },
};

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, testing::ValuesIn(writeCases),
    [](const testing::TestParamInfo<WriteCase> &param) { return std::string(param.param.name); });

// A UTF-8 byte-order mark at the start (a common text editor writes one) is no part of the first
// line, so the first section is found; a write keeps the mark, grouped or not.
TEST_F(IniFileTest, ByteOrderMarkHidesNoSectionAndIsKept)
{
    const struct
    {
        const char *name;
        const char *before;
        const char *section;
        const char *readBefore; // of key "Log", "-" when missing
        const char *after; // once "Log" is set to "FALSE"
    } cases[] = {
        { "firstSection", "\xEF\xBB\xBF[Defaults]\r\nLog=TRUE\r\n", "Defaults", "TRUE",
            "\xEF\xBB\xBF[Defaults]\r\nLog=FALSE\r\n" },
        { "newSection", "\xEF\xBB\xBF[Defaults]\r\nLog=TRUE\r\n", "Other", "-",
            "\xEF\xBB\xBF[Defaults]\r\nLog=TRUE\r\n[Other]\r\nLog=FALSE\r\n" },
        { "markAlone", "\xEF\xBB\xBF", "Defaults", "-", "\xEF\xBB\xBF[Defaults]\r\nLog=FALSE\r\n" },
        // Only a mark at the very start is one.
        { "markInsideTheFile", "[A]\r\n\xEF\xBB\xBF[Defaults]\r\nLog=TRUE\r\n", "Defaults", "-",
            "[A]\r\n\xEF\xBB\xBF[Defaults]\r\nLog=TRUE\r\n[Defaults]\r\nLog=FALSE\r\n" },
    };
    TempFolder temp;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string single = temp.file("single.ini");
        const std::string grouped = temp.file("grouped.ini");
        writeFile(single, c.before);
        writeFile(grouped, c.before);
        IniFile ini(single);
        EXPECT_EQ(ini.readString(c.section, "Log", "-"), c.readBefore);
        ini.writeString(c.section, "Log", "FALSE");
        EXPECT_EQ(readFile(single), c.after);
        IniFile group(grouped);
        // The same write made as a one-write group must give exactly the bytes of the single
        // write.
        group.beginUpdate();
        group.writeString(c.section, "Log", "FALSE");
        group.commitUpdate();
        EXPECT_EQ(readFile(grouped), c.after);
    }
    writeFile(temp.file("sections.ini"), "\xEF\xBB\xBF[Defaults]\r\nLog=TRUE\r\n[VideoMode]\r\n");
    EXPECT_EQ(IniFile(temp.file("sections.ini")).readSections(), (Names { "Defaults", "VideoMode" }));
}

TEST_F(IniFileTest, NewKeysFollowInWriteOrder)
{
    TempFolder temp;
    const std::string path = temp.file("order.ini");
    writeFile(path, "[A]\r\nk1=1\r\n;c\r\n");
    IniFile ini(path);
    ini.writeString("A", "k2", "2");
    ini.writeString("A", "k3", "3");
    // k3 follows k2 rather than landing before it, and it reads back at once.
    EXPECT_EQ(readFile(path), "[A]\r\nk1=1\r\nk2=2\r\nk3=3\r\n;c\r\n");
    EXPECT_EQ(ini.readString("A", "k3", ""), "3");
}

TEST_F(IniFileTest, EraseSectionKeepsCommentsAndBlankLines)
{
    TempFolder temp;
    const std::string path = temp.file("erase.ini");
    // The erased section's text line goes with it, but its comment and blank line stay where they
    // were.
    writeFile(path, "[B]\r\nx=1\r\n[A]\r\nk=1\r\n;keep\r\n\r\ntext\r\nj=2\r\n[a]\r\nk=2\r\n");
    IniFile ini(path);
    ini.eraseSection("a");
    EXPECT_EQ(readFile(path), "[B]\r\nx=1\r\n;keep\r\n\r\n[a]\r\nk=2\r\n");
    // Only the first of two same-named sections goes; the other one now answers.
    EXPECT_EQ(ini.readString("A", "k", ""), "2");

    const std::string unchanged = readFile(path);
    // Erasing a section that is not there leaves the bytes as they were.
    ini.eraseSection("Nowhere");
    EXPECT_EQ(readFile(path), unchanged);

    // As the profile functions do, erasing in a missing file leaves an empty file.
    IniFile absent(temp.file("absent.ini"));
    absent.eraseSection("S");
    EXPECT_TRUE(std::filesystem::exists(absent.fileName()));
    EXPECT_EQ(readFile(absent.fileName()), "");
}

TEST_F(IniFileTest, DeleteKeyRemovesOneLineAndNeverThrows)
{
    TempFolder temp;
    const std::string path = temp.file("delete.ini");
    writeFile(path, "[A]\r\nk=1\n;j=0\r\nj=2\r\n[B]\r\nk=3\r\n");
    IniFile ini(path);
    // The argument's blanks are trimmed and case ignored; the whole line goes, with its own "\n"
    // end.
    ini.deleteKey("a", " K ");
    EXPECT_EQ(readFile(path), "[A]\r\n;j=0\r\nj=2\r\n[B]\r\nk=3\r\n");
    // A comment is no key, and a missing key or section changes nothing.
    ini.deleteKey("A", ";j");
    ini.deleteKey("A", "nothing");
    ini.deleteKey("Nowhere", "k");
    EXPECT_EQ(readFile(path), "[A]\r\n;j=0\r\nj=2\r\n[B]\r\nk=3\r\n");
    ini.deleteKey("A", "j");
    EXPECT_EQ(readFile(path), "[A]\r\n;j=0\r\n[B]\r\nk=3\r\n");

    IniFile absent(temp.file("absent.ini"));
    absent.deleteKey("S", "K");
    // Deleting in a missing file does not create it, and a missing folder raises no error.
    EXPECT_FALSE(std::filesystem::exists(absent.fileName()));
    EXPECT_NO_THROW(IniFile(temp.file("no/such/folder.ini")).deleteKey("S", "K"));
}

TEST_F(IniFileTest, RefusedWritesLeaveEverythingAsItWas)
{
    TempFolder temp;
    writeFile(temp.file("plain"), "x");
    IniFile missingFolder(temp.file("no/such/folder.ini"));
    // Refused causes: a missing folder, a path below a regular file, a folder given as the file,
    // and a link that leads nowhere. The message gives no reason for any of them.
    expectRefused(missingFolder, [&] { missingFolder.writeString("S", "K", "v"); });
    expectRefused(missingFolder, [&] { missingFolder.eraseSection("S"); });
    IniFile belowFile(temp.file("plain/below.ini"));
    expectRefused(belowFile, [&] { belowFile.writeInteger("S", "K", 1); });
    IniFile folderItself(temp.path());
    expectRefused(folderItself, [&] { folderItself.writeBool("S", "K", true); });
    // A link that leads nowhere: nothing sensible to replace, refused at once.
    std::filesystem::create_symlink("missing/target.ini", temp.file("dangling.ini"));
    IniFile dangling(temp.file("dangling.ini"));
    expectRefused(dangling, [&] { dangling.writeString("S", "K", "v"); });
    // The dangling link is not replaced, and the neighbouring file and the folder survive.
    EXPECT_TRUE(std::filesystem::is_symlink(temp.file("dangling.ini")));
    EXPECT_EQ(readFile(temp.file("plain")), "x");
    EXPECT_TRUE(std::filesystem::is_directory(temp.path()));
}

// A file the player marked read-only stays so for everyone, root included; the refusal says why.
TEST_F(IniFileTest, ReadOnlyFileOrFolderIsRefused)
{
    // The folder is opened to other users, so the unprivileged run below can reach its files.
    TempFolder temp(testing_support::Reach::OtherUsers);
    const std::string path = temp.file("locked.ini");
    writeFile(path, "[S]\r\nK=old\r\n");
    ::chmod(path.c_str(), 0444);
    {
        IniFile ini(path);
        // Run as the test's own user, possibly root, the single write and the group commit are
        // both refused for the 0444 file.
        expectRefused(
            ini, [&] { ini.writeString("S", "K", "new"); }, ": the file is read-only");
        ini.beginUpdate();
        ini.writeString("S", "N", "new");
        expectRefused(
            ini, [&] { ini.commitUpdate(); }, ": the file is read-only");
        EXPECT_EQ(modeOf(path), 0444u);
    }
    // The checks of what the mode leaves to root run as an unprivileged user.
    const auto checks = [&] {
        IniFile ini(path);
        expectRefused(
            ini, [&] { ini.writeString("S", "K", "new"); }, ": the file is read-only");
        expectRefused(
            ini, [&] { ini.eraseSection("S"); }, ": the file is read-only");
        // deleteKey swallows the refusal instead of throwing.
        EXPECT_NO_THROW(ini.deleteKey("S", "K"));
        EXPECT_EQ(readFile(path), "[S]\r\nK=old\r\n");
        EXPECT_EQ(modeOf(path), 0444u);

        const std::string others = temp.file("others.ini");
        writeFile(others, "[S]\r\nK=old\r\n");
        ::chmod(others.c_str(), 0464);
        IniFile othersIni(others);
        expectRefused(
            othersIni, [&] { othersIni.writeString("S", "K", "new"); }, ": permission denied");

        // A file that cannot be read is never replaced by what little a write knows.
        const std::string hidden = temp.file("hidden.ini");
        writeFile(hidden, "[S]\r\nK=old\r\n");
        ::chmod(hidden.c_str(), 0200);
        IniFile unreadable(hidden);
        EXPECT_EQ(unreadable.readString("S", "K", "d"), "d");
        expectRefused(unreadable, [&] { unreadable.writeString("S", "K", "new"); });
        ::chmod(hidden.c_str(), 0600);
        EXPECT_EQ(readFile(hidden), "[S]\r\nK=old\r\n");

        const std::string lockedFolder = temp.file("folder");
        std::filesystem::create_directory(lockedFolder);
        const std::string inside = lockedFolder + "/game.ini";
        writeFile(inside, "[S]\r\nK=old\r\n");
        ::chmod(lockedFolder.c_str(), 0555);
        IniFile insideIni(inside);
        expectRefused(
            insideIni, [&] { insideIni.writeString("S", "K", "new"); }, ": the folder cannot be written");
        IniFile newInside(lockedFolder + "/new.ini");
        expectRefused(
            newInside, [&] { newInside.writeString("S", "K", "new"); }, ": the folder cannot be written");
        ::chmod(lockedFolder.c_str(), 0755);
        // Only this boolean reaches the test, so any failure recorded in the unprivileged run
        // counts.
        return !testing::Test::HasFailure();
    };
    EXPECT_TRUE(runUnprivileged(temp, checks));
}

TEST_F(IniFileTest, WriteKeepsModeAndSymbolicLink)
{
    TempFolder temp;
    const std::string path = temp.file("real.ini");
    writeFile(path, "[S]\r\nK=old\r\n");
    ::chmod(path.c_str(), 0640);
    std::filesystem::create_symlink("real.ini", temp.file("link.ini"));
    // Writing through the link changes the file it leads to, keeps the link, and keeps the
    // target's 0640 mode.
    IniFile(temp.file("link.ini")).writeString("S", "K", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(temp.file("link.ini")));
    EXPECT_EQ(readFile(path), "[S]\r\nK=new\r\n");
    EXPECT_EQ(modeOf(path), 0640u);
    // Exactly two entries remain, real.ini and the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2)
        << "no temporary file left";
}

TEST_F(IniFileTest, GroupCommitsAsOneReplace)
{
    TempFolder temp;
    const std::string path = temp.file("group.ini");
    const std::string original = "[A]\r\nk=1\r\nj=2\r\n";
    writeFile(path, original);
    const ino_t inode = inodeOf(path);

    IniFile ini(path);
    ini.beginUpdate();
    EXPECT_TRUE(ini.inUpdate());
    ini.writeString("A", "k", "10");
    ini.deleteKey("A", "j");
    ini.writeInteger("B", "n", 3);
    // Reads through the same object see the pending writes, while the file's bytes and inode stay
    // untouched until commit.
    EXPECT_EQ(ini.readString("A", "k", ""), "10") << "reads see the open group";
    EXPECT_EQ(ini.readSections(), (Names { "A", "B" }));
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(inodeOf(path), inode);
    ini.commitUpdate();
    EXPECT_FALSE(ini.inUpdate());
    // The commit applies the set, the delete and the new section together, in one replacement of
    // the file.
    EXPECT_EQ(readFile(path), "[A]\r\nk=10\r\n[B]\r\nn=3\r\n");
}

TEST_F(IniFileTest, GroupGivesTheFileThatSingleWritesGive)
{
    // Keys added to early sections move the later ones; writes to them must still find them,
    // also a section whose name repeats (the first one counts) and one named in other letters.
    const std::string original = "[A]\r\na=1\r\n[B]\r\nb=1\r\n[a]\r\nx=1\r\n";
    // Lowercase b, c and d reach [B], [C] and [D], while writes to A always go to [A] and never to
    // the later [a].
    const std::vector<std::array<const char *, 3>> writes = { { "A", "a2", "2" }, { "b", "b2", "2" },
        { "C", "c", "1" }, { "A", "a3", "3" }, { "B", "b3", "3" }, { "c", "c2", "2" }, { "D", "d", "1" },
        { "A", "a", "10" }, { "d", "d2", "2" }, { "B", "b", "10" } };
    TempFolder temp;
    const std::string single = temp.file("single.ini");
    const std::string grouped = temp.file("grouped.ini");
    writeFile(single, original);
    writeFile(grouped, original);
    IniFile one(single);
    IniFile group(grouped);
    group.beginUpdate();
    for (const auto &[section, key, value] : writes) {
        one.writeString(section, key, value);
        group.writeString(section, key, value);
    }
    group.commitUpdate();
    EXPECT_EQ(readFile(grouped), readFile(single));
    EXPECT_EQ(readFile(single),
        "[A]\r\na=10\r\na2=2\r\na3=3\r\n[B]\r\nb=10\r\nb2=2\r\nb3=3\r\n"
        "[a]\r\nx=1\r\n[C]\r\nc=1\r\nc2=2\r\n[D]\r\nd=1\r\nd2=2\r\n");
}

TEST_F(IniFileTest, KeptCommitGivesWayToAnOutsideChange)
{
    TempFolder temp;
    const std::string path = temp.file("kept.ini");
    IniFile ini(path);
    // Committed state is kept between groups, yet what another program writes after a commit is
    // what the next group builds on. The file does not exist at first, so the first commit creates
    // it.
    ini.setKeepCommitted(true);
    ini.beginUpdate();
    ini.writeString("A", "k", "1");
    ini.commitUpdate();
    ini.beginUpdate();
    ini.writeString("A", "j", "2");
    ini.commitUpdate();
    EXPECT_EQ(readFile(path), "[A]\r\nk=1\r\nj=2\r\n");

    // Another program rewrites the file in place, then replaces it: each change is read afresh.
    writeFile(path, "[A]\r\nk=1\r\nj=2\r\n[B]\r\nx=1\r\n");
    ini.beginUpdate();
    ini.writeString("A", "i", "3");
    ini.commitUpdate();
    EXPECT_EQ(readFile(path), "[A]\r\nk=1\r\nj=2\r\ni=3\r\n[B]\r\nx=1\r\n");
    IniFile other(path);
    // Another IniFile adds y=2 by replacing the file, and the next commit must keep it.
    other.writeString("B", "y", "2");
    ini.beginUpdate();
    ini.writeString("C", "z", "4");
    ini.commitUpdate();
    EXPECT_EQ(readFile(path), "[A]\r\nk=1\r\nj=2\r\ni=3\r\n[B]\r\nx=1\r\ny=2\r\n[C]\r\nz=4\r\n");
}

TEST_F(IniFileTest, CancelledOrFailedGroupLeavesTheFile)
{
    TempFolder temp;
    const std::string path = temp.file("group.ini");
    const std::string original = "[A]\r\nk=1\r\n";
    writeFile(path, original);
    {
        IniFile ini(path);
        ini.beginUpdate();
        ini.writeString("A", "k", "2");
        ini.eraseSection("A");
        // Cancelling drops both the pending write and the erase, and reads go back to the file.
        ini.cancelUpdate();
        EXPECT_FALSE(ini.inUpdate());
        EXPECT_EQ(ini.readString("A", "k", ""), "1");
        ini.beginUpdate();
        ini.writeString("A", "k", "3");
    } // destroyed with the group open
    // Destroying the object with a group still open discards the group.
    EXPECT_EQ(readFile(path), original);

    IniFile unchanged(temp.file("untouched.ini"));
    unchanged.beginUpdate();
    unchanged.commitUpdate();
    EXPECT_FALSE(std::filesystem::exists(unchanged.fileName())) << "an empty group writes nothing";

    IniFile missingFolder(temp.file("no/such/folder.ini"));
    missingFolder.beginUpdate();
    missingFolder.writeString("S", "K", "v");
    // A failed commit raises IniError and leaves no group open.
    expectRefused(missingFolder, [&] { missingFolder.commitUpdate(); });
    EXPECT_FALSE(missingFolder.inUpdate());

    ::chmod(path.c_str(), 0444);
    IniFile locked(path);
    locked.beginUpdate();
    locked.writeString("A", "k", "4");
    locked.writeString("A", "n", "5");
    // Both pending writes are lost together, and the read-only file keeps its bytes.
    expectRefused(
        locked, [&] { locked.commitUpdate(); }, ": the file is read-only");
}

// Dravik and Vantor both write eqclient.ini: writers side by side take turns and lose nothing.
TEST_F(IniFileTest, ProcessesWritingOneFileSideBySideLoseNothing)
{
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    // Written here, so that each of the programs below knows a version of the file (as after a
    // load of theirs): each write finds the file just written by another one and, since it holds
    // what was known, waits only a moment for it.
    IniFile(path).writeString("Defaults", "Log", "TRUE");
    const ScopedSettleTimes settle(std::chrono::milliseconds(5), std::chrono::milliseconds(3000));
    constexpr int processes = 3;
    constexpr int perProcess = 150;
    pid_t children[processes];
    // Each child writes 150 keys of its own, making every tenth a one-write group. Any exception
    // makes the exit status 1.
    for (int child = 0; child < processes; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            int status = 0;
            try {
                IniFile ini(path);
                for (int i = 0; i < perProcess; ++i) {
                    // Single writes and groups alike.
                    const std::string key = "p" + std::to_string(child) + "_" + std::to_string(i);
                    if (i % 10 == 0) {
                        ini.beginUpdate();
                        ini.writeString("Keys", key, std::to_string(i));
                        ini.commitUpdate();
                    } else {
                        ini.writeString("Keys", key, std::to_string(i));
                    }
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
    }
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const IniFile ini(path);
    // All 450 keys arrive, and the key written before the forks survives, so no writer overwrote
    // another's change.
    EXPECT_EQ(ini.readSection("Keys").size(), std::size_t(processes * perProcess));
    EXPECT_EQ(ini.readString("Defaults", "Log", ""), "TRUE");
    EXPECT_EQ(ini.readString("Keys", "p2_149", ""), "149");
}

TEST_F(IniFileTest, AGroupIsCommittedOntoTheFileAsItIsThen)
{
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    writeFile(path, "[Defaults]\r\nA=1\r\nB=1\r\n");
    IniFile vantor(path);
    vantor.beginUpdate();
    vantor.writeString("Defaults", "A", "2");
    vantor.deleteKey("Defaults", "B");
    vantor.writeString("TextColors", "User_1_Red", "255");
    // The outside write lands while the group is open. At commit the group's operations are
    // applied to the file as it stands, so Log=TRUE survives beside A=2 and the deleted B.
    IniFile(path).writeString("Defaults", "Log", "TRUE"); // another program, meanwhile
    vantor.commitUpdate();
    EXPECT_EQ(readFile(path), "[Defaults]\r\nA=2\r\nLog=TRUE\r\n[TextColors]\r\nUser_1_Red=255\r\n");
}

// A long group (the player list's) that sets keys again and again, with an erase between: made
// again on a file changed meanwhile, it gives what its single writes give on that file.
TEST_F(IniFileTest, AGroupSettingKeysAgainGivesTheFileOfItsSingleWrites)
{
    TempFolder temp;
    const std::string single = temp.file("single.ini");
    const std::string grouped = temp.file("grouped.ini");
    const std::string start = "[P.Ann]\r\nLevel=1\r\n[P.Bob]\r\nLevel=3\r\n";
    writeFile(single, start);
    writeFile(grouped, start);
    // Level in P.Cal is set, its section is erased in round 20 and then made again. P.Ann loses
    // Level in round 30 and regains it, so both end at 50.
    const auto writes = [](IniFile &ini) {
        for (int round = 1; round <= 50; ++round) {
            ini.writeString("P.Ann", "Level", std::to_string(round));
            ini.writeString("P.Cal", "Level", std::to_string(round));
            ini.writeString("P.Cal", "Class", "Cleric");
            if (round == 20)
                ini.eraseSection("P.Cal");
            if (round == 30)
                ini.deleteKey("P.Ann", "Level");
        }
    };
    IniFile group(grouped);
    group.beginUpdate();
    writes(group);
    // Another program, meanwhile, and the same on the other file before its single writes.
    IniFile(grouped).writeString("P.Bob", "Level", "4");
    IniFile(single).writeString("P.Bob", "Level", "4");
    group.commitUpdate();
    IniFile one(single);
    writes(one);
    EXPECT_EQ(readFile(grouped), readFile(single));
    EXPECT_EQ(readFile(single),
        "[P.Ann]\r\nLevel=50\r\n[P.Bob]\r\nLevel=4\r\n[P.Cal]\r\nLevel=50\r\nClass=Cleric\r\n");
}

// The message names the file by its shown form, so that a folder holding the text of an escape, a
// byte that is not UTF-8 or blanks that cannot be counted is told from the others.
TEST_F(IniFileTest, ARefusedWriteNamesTheFileByItsShownForm)
{
    TempFolder temp;
    const std::string folder = temp.file("EQ\\x41\xFF  ");
    // The name itself is made a folder, so the write must be refused and the message shown.
    std::filesystem::create_directories(folder + "/eqclient.ini");
    IniFile ini(folder + "/eqclient.ini");
    try {
        ini.writeString("Defaults", "Log", "TRUE");
        ADD_FAILURE() << "no IniError";
    } catch (const IniError &error) {
        EXPECT_EQ(std::string(error.what()),
            "Unable to write to " + temp.file("EQ\\x5Cx41\\xFF\\x20\\x20") + "/eqclient.ini");
    }
}

// A stopped or hung writer must not freeze the others: they give up with a clear error.
TEST_F(IniFileTest, AWriterGivesUpOnAFileLockedByAnotherProgram)
{
    TempFolder temp;
    const std::string path = temp.file("eqclient.ini");
    const std::string original = "[Defaults]\r\nLog=FALSE\r\n";
    // Caps how long a writer waits for a held lock during this test, so the refusal comes quickly.
    const ScopedLockWait wait(std::chrono::milliseconds(300));
    const struct
    {
        const char *name;
        bool exists;
        // The lock is held on the file itself, or on its folder when the file is missing.
        std::string locked;
    } cases[] = {
        { "file", true, path },
        { "folder of a missing file", false, temp.path() },
    };
    for (const auto &c : cases) {
        std::filesystem::remove(path);
        if (c.exists)
            writeFile(path, original);
        LockHolder holder(c.locked, 4);
        ASSERT_TRUE(holder.held()) << c.name;
        IniFile ini(path);
        try {
            ini.writeString("Defaults", "Log", "TRUE");
            ADD_FAILURE() << c.name << ": no IniError";
        } catch (const IniError &error) {
            const std::string text = error.what();
            // The message starts with the usual text and also says the file is busy.
            EXPECT_EQ(text.find("Unable to write to " + path), 0u) << c.name << ": " << text;
            EXPECT_NE(text.find("busy"), std::string::npos) << c.name << ": " << text;
        }
        // While the lock is held, deleteKey still does not throw, the file is unchanged, and reads
        // still work.
        EXPECT_NO_THROW(ini.deleteKey("Defaults", "Log")) << c.name;
        EXPECT_EQ(std::filesystem::exists(path), c.exists) << c.name;
        if (c.exists) {
            EXPECT_EQ(readFile(path), original) << c.name;
        }
        EXPECT_EQ(ini.readString("Defaults", "Log", "none"), c.exists ? "FALSE" : "none") << c.name;
        holder.release();
        // Once the lock is released, the same write goes through.
        ini.writeString("Defaults", "Log", "TRUE");
        EXPECT_EQ(ini.readString("Defaults", "Log", ""), "TRUE") << c.name;
    }
}

} // namespace
