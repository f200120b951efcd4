// The chat-type table and its upgrade of "Vantor.ini" by the stored count.

#include "editor_fixture.h"

#include "vantor/core/chat_types.h"

#include "platform/ini_file.h"

#include <optional>

#include <sys/stat.h>

using namespace vantor_tests;
using vantor::ChatTypes;

namespace {

// A file of an earlier edition: the stored count (or none) and every row marked as the user's own.
std::string earlierEdition(const std::optional<std::string> &count)
{
    std::string text = "; my own notes\r\n[Global]\r\n";
    if (count)
        text += "Count=" + *count + "\r\n";
    // Every row holds "mine" texts and every colour component 7, so any row the upgrade rewrites
    // shows the table's values instead.
    for (int n = 1; n <= 80; ++n)
        text += "[User_" + std::to_string(n) + "]\r\nDescription=mine\r\nMessage=mine\r\n";
    text += "[DefaultTextColors]\r\n";
    for (int n = 1; n <= 80; ++n)
        for (const char *c : { "Red", "Green", "Blue" })
            text += "User_" + std::to_string(n) + "_" + c + "=7\r\n";
    return text + "[Other]\r\nKey=kept\r\n";
}

struct UpgradeCase
{
    const char *name;
    std::optional<std::string> count;
    std::string countAfter;
    // Counts of 80 or more use 0 and -1, an empty range, which the test reads as "the file must
    // stay byte for byte".
    int firstWritten; // rows firstWritten .. lastWritten get the table's texts and colours
    int lastWritten;
};

// A count that is missing, not a number, empty, negative or below 34 rewrites all 80 rows; "34"
// writes rows 35 to 80; "52" and "60" both write 53 to 80; "100" is above 80 and stays.
const UpgradeCase UpgradeCases[] = {
    { "missing", std::nullopt, "80", 1, 80 },
    { "notANumber", "abc", "80", 1, 80 },
    { "empty", "", "80", 1, 80 },
    { "negative", "-5", "80", 1, 80 },
    { "twenty", "20", "80", 1, 80 },
    { "thirtyFour", "34", "80", 35, 80 },
    { "fiftyTwo", "52", "80", 53, 80 },
    { "sixty", "60", "80", 53, 80 },
    { "seventyTwo", "72", "80", 73, 80 },
    { "seventyFour", "74", "80", 75, 80 },
    { "eighty", "80", "80", 0, -1 },
    { "hundred", "100", "100", 0, -1 },
};

class UpgradeTest : public ::testing::TestWithParam<UpgradeCase>
{
protected:
    // A fresh program folder for each case, since GoogleTest builds a new fixture object for every
    // parameter.
    TempFolder program;
};

} // namespace

TEST_P(UpgradeTest, writesTheBlocksTheFileLacks)
{
    const UpgradeCase &c = GetParam();
    const std::string before = earlierEdition(c.count);
    writeFile(program.file("Vantor.ini"), before);
    vantor::WriteChatTypeDefaults(program.folder());

    const std::string after = readFile(program.file("Vantor.ini"));
    // An empty range means the upgrade must not touch the file at all, so it is compared whole.
    if (c.lastWritten < c.firstWritten) {
        EXPECT_TRUE(after == before) << "nothing is written for a count of 80 or more";
        return;
    }
    const platform::IniFile ini(program.file("Vantor.ini"));
    EXPECT_EQ(ini.readString("Global", "Count", "<none>"), c.countAfter);
    // Rows in the range must match ChatTypes[n - 1], and the rest must keep "mine" and 7; only
    // Blue is checked among the colours.
    for (int n = 1; n <= 80; ++n) {
        const bool written = n >= c.firstWritten && n <= c.lastWritten;
        const vantor::ChatType &row = ChatTypes[std::size_t(n - 1)];
        const std::string section = "User_" + std::to_string(n);
        EXPECT_EQ(ini.readString(section, "Description", "?"), written ? row.description : "mine") << n;
        EXPECT_EQ(ini.readString(section, "Message", "?"), written ? row.message : "mine") << n;
        EXPECT_EQ(ini.readInteger("DefaultTextColors", "User_" + std::to_string(n) + "_Blue", -1),
            written ? row.blue : 7)
            << n;
    }
    EXPECT_EQ(ini.readString("Other", "Key", ""), "kept");
    EXPECT_EQ(after.substr(0, 16), "; my own notes\r\n");
}

// The case name becomes the test name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(StoredCounts, UpgradeTest, ::testing::ValuesIn(UpgradeCases),
    [](const ::testing::TestParamInfo<UpgradeCase> &caseInfo) { return std::string(caseInfo.param.name); });

// A new file holds the whole table in the order of the writes: the count, the texts, the colours.
// The suite's own data file begins with exactly that.
TEST(ChatTypeTable, newFileMatchesTheShippedDataFile)
{
    TempFolder program;
    vantor::WriteChatTypeDefaults(program.folder());
    const std::string written = readFile(program.file("Vantor.ini"));
    const std::string shipped = readFile(std::string(KESTRUM_DATA_DIR) + "/Vantor.ini");
    // The shipped file must begin with exactly the bytes a fresh write produces.
    EXPECT_TRUE(shipped.starts_with(written));
    EXPECT_NE(written.find("[User_17]\r\nDescription=\r\nMessage=\r\n"), std::string::npos);
    EXPECT_NE(written.find("User_35_Red=215\r\nUser_35_Green=154\r\nUser_35_Blue=66\r\n"), std::string::npos);
}

TEST(ChatTypeTable, shippedSchemesHoldEveryTypeWithinRange)
{
    const platform::IniFile ini(std::string(KESTRUM_DATA_DIR) + "/Vantor.ini");
    // Each name in [Schemes] has its colours in "Scheme.<name>"; the default of -1 makes a missing
    // key fail the range check.
    for (const std::string &scheme : ini.readSection("Schemes"))
        for (int n = 1; n <= 80; ++n)
            for (const char *c : { "Red", "Green", "Blue" }) {
                const int value
                    = ini.readInteger("Scheme." + scheme, "User_" + std::to_string(n) + "_" + c, -1);
                EXPECT_TRUE(value >= 0 && value <= 255) << scheme << " " << n << c;
            }
}

// A refused write leaves the file as it was: no count of 80 over missing rows.
TEST(ChatTypeTable, refusedWriteLeavesTheFileAsItWas)
{
    // Reach::OtherUsers lets runUnprivileged hand the folder to "nobody" when running as root.
    TempFolder program(testing_support::Reach::OtherUsers);
    const std::string before = earlierEdition(std::string("52"));
    writeFile(program.file("Vantor.ini"), before);
    // The body may run in a forked child, so it reports on stderr and returns false rather than
    // using EXPECT.
    const bool held = testing_support::runUnprivileged(program, [&] {
        ::chmod(program.path().c_str(), 0555);
        ::chmod(program.file("Vantor.ini").c_str(), 0444);
        try {
            vantor::WriteChatTypeDefaults(program.folder());
            std::fprintf(stderr, "no error\n");
            return false;
        } catch (const platform::IniError &error) {
            if (std::string(error.what())
                != "Unable to write to " + program.file("Vantor.ini") + ": the file is read-only") {
                std::fprintf(stderr, "message: %s\n", error.what());
                return false;
            }
        }
        // A count of 52 must not become 80 over rows that were never written.
        return readFile(program.file("Vantor.ini")) == before;
    });
    EXPECT_TRUE(held);
}
