// Line rules II on single lines and short sequences: what each rule group counts, the values the
// rules carry from line to line (special attack, quoted price and item), and what reaches the new
// log and the chat file in each mode.

#include "line_rule_checks.h"
#include "table_fixture.h"
#include "test_support.h"

#include "dravik/core/line_rules_2.h"
#include "dravik/core/line_rules_2_scan.h"
#include "dravik/core/table_ops.h"

#include <gtest/gtest.h>

#include <memory>

namespace dravik::testing {
namespace {

using table_fixture::Rows;

// The phrase-rule blocks of the loop, line rules I first.
void take(RunState &run)
{
    if (!LineRulesIBlock(run))
        LineRulesIIBlock(run);
}

void takeAll(RuleRun &bench, std::initializer_list<std::string_view> lines)
{
    for (std::string_view text : lines)
        take(bench.line(text));
}

// An untouched table compares equal to an empty Rows.
Rows rowsOf(const RuleRun &bench, TableId id)
{
    const StatTable &grid = bench.tables[id];
    return grid.hasRows() ? table_fixture::dataRows(grid) : Rows {};
}

// One parameterized case: lines fed in order, and the data rows expected in one table. The
// expected rows follow name order, not feed order.
struct CountCase
{
    const char *name;
    std::vector<std::string_view> lines;
    TableId table;
    Rows rows;
};

class CountsOfLines : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(CountsOfLines, FillTheTableAsTheRowsSay)
{
    RuleRun bench;
    for (std::string_view text : GetParam().lines)
        take(bench.line(text));
    EXPECT_EQ(rowsOf(bench, GetParam().table), GetParam().rows);
}

// Another player's "did not take hold" counts with the character's own. "caught nothing" without a
// period still counts. "out of food and low on drink" counts only food, while "out of food and
// drink" counts both.
const CountCase countCases[] = {
    { "SpellResults",
        { "Your spell is interrupted.", "Your spell did not take hold.",
            "Your spell would not have taken hold on your target.", "Bob's spell did not take hold!" },
        TableId::gResults, { { "Interrupted", "1" }, { "Wouldn't take hold", "3" } } },
    { "ResistOfASpellNeverCast",
        { "Your target resisted the Lull spell.", "Your target resisted the Lull spell." }, TableId::gSpells,
        { { "Lull", "?", "2" } } },
    { "ResistCountsAResult", { "Your target resisted the Lull spell.", "Your target cannot be mesmerized." },
        TableId::gResults, { { "Immune", "1" }, { "Resisted", "1" } } },
    // " fades" and a lower-case letter after "Your " keep a line from the item effects; a lower-case
    // Adventurer Stone is rule 50's, an upper-case one rule 49's, under the same name.
    { "ItemEffects",
        { "Your Cloak of Flames fades.", "Your target is too far away", "Your Cloak of Flames flickers.",
            "your adventurer stone glows with more power!", "Your Adventurer Stone glows with more power." },
        TableId::gFocus,
        { { "Adventurer Stone glows with more power", "2" }, { "Cloak of Flames flickers", "1" } } },
    { "ResistedByYou", { "You resist the Lull spell!", "You resist the Lull!" }, TableId::gActions,
        { { "Resist Lull", "2" } } },
    // The blows of "You were " are taken and not counted.
    { "YouWere",
        { "You were hit by non-melee for 12 damage.", "You were slammed by a boulder for 5 points of damage.",
            "You were struck!", "You are too fatigued to jump." },
        TableId::gEvents, { { "Fatigued", "1" }, { "Hit by non-melee", "1" } } },
    { "SkillAttempts",
        { "You caught a Fresh Fish!", "You didn't catch anything.", "You caught nothing",
            "You're not scaring anyone.", "You're not scaring anyone.", "You have worsened your wounds!" },
        TableId::gAttempts,
        { { "Fishing", "1", "2" }, { "Intimidation", "2", "?" }, { "Mend Wounds", "1", "0" } } },
    { "Actions", { "Glug, glug, glug...", "You taunt a gnoll.", "You take a bite of a Ration." },
        TableId::gActions, { { "Take a bite", "1" }, { "Take a swig", "1" }, { "Taunt", "1" } } },
    { "StatesAfterYouAre",
        { "You are out of food and low on drink.", "You are out of food and drink.", "You are levitating.",
            "You are blinded by a flash of light!", "You are Stunned!", "You are not holding an item." },
        TableId::gEvents,
        { { "Blinded", "1" }, { "Out of drink", "1" }, { "Out of food", "2" }, { "Stunned", "1" } } },
};

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(LineRulesII, CountsOfLines, ::testing::ValuesIn(countCases),
    [](const auto &test) { return std::string(test.param.name); });

TEST(LineRulesII, OwnMeleeCarriesTheSpecialAttackIntoOneRowAndKeepsTheHighestHit)
{
    RuleRun bench;
    takeAll(bench,
        { "You try to bash a gnoll, but miss!", "You bash a gnoll for 9 points of damage.",
            "You bash a gnoll for 4 points of damage." });
    // Attack columns are misses, hits and the highest damage: one miss, two hits, and max(9, 4) =
    // 9.
    EXPECT_EQ(rowsOf(bench, TableId::gYAttacks), (Rows { { "Bash", "1", "2", "9" } }));

    bench.run.SpecialAttack = "critical hit";
    // The hit uses the special attack and clears it, so only this one hit lands in the "(Critical
    // Hit)" row.
    take(bench.line("You kick a gnoll for 12 points of damage."));
    EXPECT_TRUE(bench.run.SpecialAttack.empty());
    // With no special attack left, this kick goes to the plain "Kick" row.
    take(bench.line("You kick a gnoll for 3 points of damage."));
    EXPECT_EQ(rowsOf(bench, TableId::gYAttacks),
        (Rows { { "Bash", "1", "2", "9" }, { "Kick", "0", "1", "3" },
            { "Kick (Critical Hit)", "0", "1", "12" } }));

    // Lines that are neither hit nor miss end the special attack too, and count nothing.
    for (std::string_view text :
        { "You were JUST KIDDING", "You are not holding an item.", "You tell your party, 'go'" }) {
        bench.run.SpecialAttack = "critical hit";
        take(bench.line(text));
        EXPECT_TRUE(bench.run.SpecialAttack.empty()) << text;
    }
    // None of the three lines added a row.
    EXPECT_EQ(bench.tables[TableId::gYAttacks].dataRowCount(), 3);
}

// A hit's verb and damage come out the same whether the line holds quoted speech or not.
TEST(LineRulesII, OwnHitsReadTheirDamageBeforeAnyQuote)
{
    RuleRun bench;
    // Damage is read only before a quote. "'for 99 points'" leaves 9, and a line whose damage lies
    // only inside quotes, or whose verb is quoted, counts no hit. Text in place of a number is
    // kept as it is, "lots of", and a hit with no target still counts.
    takeAll(bench,
        { "You crush a gnoll for 8 points of damage.",
            "You crush a gnoll for 9 points of damage 'for 99 points'",
            "You crush Bob, 'for 50 points of damage'", "You punch for 3 points of damage",
            "You smash a gnoll for lots of points of damage",
            "You bite a gnoll for 2 points of damage 'x' for 7 points",
            "You 'slap' a gnoll for 4 points of damage" });
    EXPECT_EQ(rowsOf(bench, TableId::gYAttacks),
        (Rows { { "Bite", "0", "1", "2" }, { "Crush", "0", "2", "9" }, { "Punch", "0", "1", "3" },
            { "Smash", "0", "1", "lots of" } }));
}

TEST(LineRulesII, MobMeleeIsKnownByItsVerb)
{
    RuleRun bench;
    bench.run.SpecialAttack = "critical hit";
    takeAll(bench,
        { "A gnoll bashes YOU for 6 points of damage.", "A gnoll tries to bash YOU, but misses!",
            "a large rat hits YOU for 2 points of damage.", "a large rat hits YOU for 1 points of damage.",
            "Tamsyn has healed YOU for 50 points of damage.", "a gnoll bites YOU for lots",
            "a gnoll tries to flee", "a gnoll slashes YOU for 4 points of damage, 'die' it snarls" });
    // The lines with "tries to" and "bites YOU for lots" count no attack. The two rat hits share
    // "Hit" with max(2, 1) = 2, and the snarl quoted after the damage does not hide the slash.
    EXPECT_EQ(rowsOf(bench, TableId::gMAttacks),
        (Rows { { "Bash", "1", "1", "6" }, { "Hit", "0", "2", "2" }, { "Slash", "0", "1", "4" } }));
    // The heal is counted as an event, not as an attack.
    EXPECT_EQ(rowsOf(bench, TableId::gEvents), (Rows { { "Healed", "1" } }));
    EXPECT_TRUE(bench.run.SpecialAttack.empty());

    takeAll(bench,
        { "a large fire beetle tries to bite YOU, but YOU dodge!",
            "a gnoll tries to hit YOU, but YOU are protected!", "a gnoll tries to hit YOU, but YOU parry!",
            "a gnoll tries to hit YOU, but YOU ARE INVULNERABLE!" });
    // Dodge and parry count as actions; the protected and invulnerable answers count nothing.
    EXPECT_EQ(rowsOf(bench, TableId::gActions), (Rows { { "Dodge", "1" }, { "Parry", "1" } }));
}

TEST(LineRulesII, ConsidersOfProperNamesKeepTheLastWordAndEveryZone)
{
    RuleRun bench;
    takeAll(bench,
        { "a gnoll regards you as an ally -- looks like he would wipe the floor with you!",
            "Fippy regards you as an ally -- looks like he would wipe the floor with you!",
            "Tamsyn says, 'Guard Fiddy regards you as an ally'",
            "Guard Fiddy judges you amiably -- looks like he would wipe the floor with you!" });
    // Only the "judges you" line makes a row, and the quoted one is ignored. The name keeps its
    // trailing blank, and the value ends before " --".
    EXPECT_EQ(rowsOf(bench, TableId::gCons), (Rows { { "Guard Fiddy ", "amiably", "Qeynos Hills" } }));

    bench.facts.CurrentZone = "Qeynos Aqueducts";
    take(bench.line("Guard FIDDY scowls at you, ready to attack -- looks like quite a gamble."));
    // The second consider of the same mob takes the new spelling and value and adds the new zone
    // after ", ".
    EXPECT_EQ(rowsOf(bench, TableId::gCons),
        (Rows { { "Guard FIDDY ", "ready to attack", "Qeynos Hills, Qeynos Aqueducts" } }));

    // Rule 110 keeps the game's own words, up to the "--" with the blank before it.
    takeAll(bench,
        { "Lady Vox regards you with contempt -- looks like quite a gamble.",
            "Lord Nagafen regards you coldly" });
    // The blank before "--" stays in the value.
    EXPECT_EQ(bench.tables[TableId::gCons].cell(FindRow(bench.tables[TableId::gCons], "Lady Vox "), 1),
        "with contempt ");
    // With no "--", the value is empty.
    EXPECT_EQ(
        bench.tables[TableId::gCons].cell(FindRow(bench.tables[TableId::gCons], "Lord Nagafen "), 1), "");
}

struct QuoteCase
{
    const char *name;
    // Prices are in copper: silver is 10, gold 100 and platinum 1000, so 4 silver 8 copper = 48
    // and 2 platinum = 2000.
    const char *quote; // after "Clerk Ben tells you, 'That'll be "
    std::int64_t price;
    const char *item;
};

class Quotes : public ::testing::TestWithParam<QuoteCase>
{
};

TEST_P(Quotes, SetThePriceAndTheItem)
{
    // Starts from a price and an item so the cases that keep them can show it.
    RuleRun bench;
    bench.run.QuotedPrice = 7;
    bench.run.QuotedItem = "Old Item";
    take(bench.line(std::string("Clerk Ben tells you, 'That'll be ") + GetParam().quote));
    EXPECT_EQ(bench.run.QuotedPrice, GetParam().price);
    EXPECT_EQ(bench.run.QuotedItem, GetParam().item);
    // Each quote also makes a vendor row with no counts.
    EXPECT_EQ(rowsOf(bench, TableId::gVendors), (Rows { { "Clerk Ben", "0", "0", "Qeynos Hills" } }));
}

// "for the" gives the bare name, a number gives the starred name, and "per" gives the name. The
// name ends at the first end mark, "'." or ".'". Without an end mark the price is set but the item
// is kept; without a price form, both are kept.
const QuoteCase quoteCases[] = {
    { "ForThe", "4 silver, 8 copper for the Bundle of Arrows'.", 48, "Bundle of Arrows" },
    { "ForANumber", "1 gold for 5 Rations'.", 100, "*5 Rations" },
    { "Per", "5 copper per Ration'.", 5, "Ration" },
    { "Rent", "2 platinum for the Room, and the rent is due weekly'.", 2000, "Room" },
    { "GamesEndMark", "3 gold for the Cloth Cap.'", 300, "Cloth Cap" },
    { "FirstEndMarkWins", "3 gold for the Cap.' or the Hat'.", 300, "Cap" },
    { "NoEndMarkKeepsTheItem", "3 gold for the Cloth Cap", 300, "Old Item" },
    { "NoFormKeepsBoth", "nothing, friend'.", 7, "Old Item" },
};

INSTANTIATE_TEST_SUITE_P(LineRulesII, Quotes, ::testing::ValuesIn(quoteCases),
    [](const auto &test) { return std::string(test.param.name); });

TEST(LineRulesII, VendorTalkKeepsTheVendorAndTheWelcomeClearsTheItem)
{
    RuleRun bench;
    bench.run.QuotedItem = "Bundle of Arrows";
    bench.run.QuotedPrice = 48;
    take(bench.line("Merchant Gildaeth says 'Welcome to my shop, Ann. Have a look.'"));
    // A welcome names the character it greets; only Bob's clears QuotedItem.
    EXPECT_EQ(bench.run.QuotedItem, "Bundle of Arrows"); // another character's welcome is not ours
    take(bench.line("Merchant Gildaeth says 'Welcome to my shop, Bob. Have a look.'"));
    EXPECT_EQ(bench.run.QuotedItem, "");
    // The welcome clears only the item, so the price of 48 stays.
    EXPECT_EQ(bench.run.QuotedPrice, 48);
    bench.facts.CurrentZone = "Greater Faydark";
    take(bench.line("Merchant Gildaeth tells you, I'll give you 3 silver for 6 Bone Chips."));
    // The unquoted offer still names the vendor and adds the zone to the existing row.
    EXPECT_EQ(rowsOf(bench, TableId::gVendors),
        (Rows { { "Merchant Gildaeth", "0", "0", "Qeynos Hills, Greater Faydark" } }));
    // The offer as the game writes it, in quotes, is the vendor's too and no tell.
    bench.facts.CurrentZone = "Kelethin";
    take(bench.line("Merchant Gildaeth tells you, 'I'll give you 3 silver for 6 Bone Chips.'"));
    EXPECT_EQ(rowsOf(bench, TableId::gVendors),
        (Rows { { "Merchant Gildaeth", "0", "0", "Qeynos Hills, Greater Faydark, Kelethin" } }));
}

// A run state that writes its new log and chat file into a temporary folder.
class WritingRun
{
public:
    // Sets up what RuleRun gives the other tests, plus real new-log and chat files, so that what
    // gets written can be read back.
    explicit WritingRun(ProcessMode mode, void (*adjust)(ProcessOptions &) = nullptr)
    {
        options.mode = mode;
        if (adjust)
            adjust(options);
        // The tables are reset before RunState is built over them.
        ResetTables(tables, true);
        facts.CharacterName = "Bob";
        facts.CurrentZone = "Qeynos Hills";
        run = std::make_unique<RunState>(options, facts, tables, status, host);
        run->NewLog.open(m_folder.file("newlog"), platform::TextWriter::Mode::Rewrite);
        run->NewChat.open(m_folder.file("newchat"), platform::TextWriter::Mode::Rewrite);
        run->TimeStamp = "[Mon Mar 01 09:05:33 2004]";
    }

    void takeAll(std::initializer_list<std::string_view> lines)
    {
        for (std::string_view text : lines) {
            run->setLineText(text);
            take(*run);
        }
    }

    // The line texts of each file, time stamps cut off.
    std::vector<std::string> newLog() { return read(run->NewLog); }
    std::vector<std::string> chat() { return read(run->NewChat); }

    ProcessOptions options;
    CharacterFacts facts;
    StatTables tables;
    StatusList status;
    RuleRun::QuietHost host;
    std::unique_ptr<RunState> run;

private:
    // The file is closed first so that all written text is on disk before it is read.
    std::vector<std::string> read(platform::TextWriter &file)
    {
        file.close();
        const std::string bytes = testing_support::readFile(file.path());
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", at);
            // The 26-byte time stamp plus its blank, 27 bytes, is cut from the start of each line.
            // This relies on every line ending in CRLF.
            lines.push_back(bytes.substr(at + 27, end - at - 27));
            at = end + 2;
        }
        return lines;
    }

    testing_support::TempFolder m_folder;
};

using Lines = std::vector<std::string>;

TEST(LineRulesII, CompatibleModeKeepsTheCountedLinesAndNotTheSilentEnds)
{
    WritingRun writing(ProcessMode::Compatible);
    writing.takeAll({ "Your spell is interrupted.", "You were slammed by a boulder for 5 points of damage.",
        "You are levitating.", "You have healed Tamsyn for 30 points.", "You were JUST KIDDING",
        "You slash a gnoll for 7 points of damage.", "a gnoll regards you as an ally -- he is mighty",
        "Guard Fiddy judges you amiably -- he is mighty", "a gnoll tries to hit YOU, but YOU are protected!",
        "a gnoll bites YOU for nothing", "a gnoll tries to flee", "Tamsyn tells you, 'hello'",
        "Clerk Ben tells you, 'That'll be 5 copper per Ration'." });
    // Only lines that counted something are written. The silent "You were" blow, the uncounted
    // answers and the tell are left out; the tell goes to chat instead.
    EXPECT_EQ(writing.newLog(),
        (Lines { "Your spell is interrupted.", "You are levitating.",
            "You slash a gnoll for 7 points of damage.", "Guard Fiddy judges you amiably -- he is mighty",
            "Clerk Ben tells you, 'That'll be 5 copper per Ration'." }));
    EXPECT_EQ(writing.run->LinesWritten, 5);
    // The tell goes to the chat file instead of the new log.
    EXPECT_EQ(writing.chat(), (Lines { "Tamsyn tells you, 'hello'" }));
}

TEST(LineRulesII, SmallestModeKeepsOnlyTheStatesThatAreNotCounted)
{
    WritingRun writing(ProcessMode::Smallest);
    writing.takeAll({ "You are levitating.", "You are stunned!", "Your spell is interrupted." });
    // Stunned and interrupted are counted, so smallest mode drops them. Levitating is a state no
    // table counts, so it is written.
    EXPECT_EQ(writing.newLog(), (Lines { "You are levitating." }));
}

TEST(LineRulesII, ChatGoesByItsKindBoxAndTheChatSwitch)
{
    const std::initializer_list<std::string_view> chat = { "You told Tamsyn, 'hi'", "You shout, 'train!'",
        "Brogan shouts, 'LF group'", "Dalwen tells kelethin:1, 'anyone?'", "You tell kelethin:1, 'me'",
        "Bob -> Tamsyn: hi", "Tamsyn -> Bob thanks", "Tamsyn -> Ann: hi", "Tamsyn -> Bob: hi back",
        "Tamsyn -> Bobby: hi" };
    WritingRun design(ProcessMode::Compatible);
    design.takeAll(chat);
    // By default shouts are not kept. "->" lines are kept only when Bob is the sender or the exact
    // receiver; "Bobby" is not Bob.
    EXPECT_EQ(design.chat(),
        (Lines { "You told Tamsyn, 'hi'", "Dalwen tells kelethin:1, 'anyone?'", "You tell kelethin:1, 'me'",
            "Bob -> Tamsyn: hi", "Tamsyn -> Bob thanks", "Tamsyn -> Bob: hi back" }));
    EXPECT_EQ(design.run->ChatLinesWritten, 6);
    // Chat lines are not also written to the new log.
    EXPECT_TRUE(design.newLog().empty());

    // Channel chat follows the chat switch alone.
    WritingRun kindsOff(
        ProcessMode::Compatible, [](ProcessOptions &o) { o.xTell = o.xSay = o.xGroup = o.xGuild = false; });
    kindsOff.takeAll(chat);
    // With the kind switches off, only the channel lines stay.
    EXPECT_EQ(kindsOff.chat(), (Lines { "Dalwen tells kelethin:1, 'anyone?'", "You tell kelethin:1, 'me'" }));

    WritingRun chatOff(ProcessMode::Compatible, [](ProcessOptions &o) {
        o.xChat = false;
        o.xShout = true;
    });
    chatOff.takeAll(chat);
    // With the chat switch off nothing is written, even with shouts switched on.
    EXPECT_TRUE(chatOff.chat().empty());

    WritingRun readOnly(ProcessMode::ReadOnly);
    readOnly.takeAll(chat);
    // Read-only mode writes no chat.
    EXPECT_EQ(readOnly.run->ChatLinesWritten, 0);
}

} // namespace
} // namespace dravik::testing

namespace dravik::testing {
namespace {

// The one pass over a line finds each phrase exactly where *contains* (or, for a phrase with an
// apostrophe, the whole-line search) finds it.
TEST(LineRulesII, OnePassFindsWhatEachSearchFinds)
{
    // Every rule sample, plus edge lines, is checked against both searches.
    std::vector<std::string> lines = AllRuleSamples();
    for (const char *extra : { "YOU, but YOU", " tells you, 'That'll be", "a -> b", "Bob -> ", " says,",
             "x tells you, 'hi' tells you,", "Bob says, 'a gnoll hits YOU for 5'", "judges you",
             "A GNOLL HITS you FOR 5 points", "x tells you, I'll give you 5", "",
             // after the quote cut only the phrases with an apostrophe count, wherever they lie
             "Ann says, 'hi' Vendor tells you, 'That'll be 5'", "x says 'y' tells you, I'll give you",
             "x says 'for 5 points of damage' tells you, 'I'll give you", "tells you, 'That'll be",
             "a 'b tells you, 'That'll be",
             // the ends of the sixteen-byte stretches the pass reads, and a cut within the last
             "abcdefghij says,", "abcdefghijk says,", "abcdefghijklmnopqrstu -> a", "abcdefghijklmno 'x for 1",
             "abcdefghijklmnopqrs 'x' for 1 judges you" })
        lines.emplace_back(extra);
    // The fixed seed makes the mutated lines the same on every run.
    std::mt19937 random(45);
    // The size is taken first so that lines added by the loop are not mutated again.
    const std::size_t samples = lines.size();
    for (std::size_t i = 0; i < samples; ++i) {
        for (std::string &mutated : MutatedLines(lines[i], random))
            lines.push_back(std::move(mutated));
    }
    RuleRun bench;
    for (const std::string &text : lines) {
        const RuleLine &line = bench.line(text).ruleLine();
        // SoughtIn gives one bit per phrase; bit k is set when phrase k is found.
        const rules2::SoughtSet found = rules2::SoughtIn(line);
        for (std::size_t k = 0; k < rules2::SoughtPhrases.size(); ++k) {
            const std::string_view phrase = rules2::SoughtPhrases[k];
            // Phrases with an apostrophe are sought in the whole line; all others only outside
            // quoted speech.
            const bool expected = phrase.find('\'') != std::string_view::npos
                ? ContainsWholeLine(line, phrase) > 0
                : ContainsUnquoted(line, phrase) > 0;
            EXPECT_EQ((found >> k) & 1, expected ? 1u : 0u) << "\"" << text << "\" / \"" << phrase << "\"";
        }
    }
}

} // namespace
} // namespace dravik::testing
