#include "line_rule_checks.h"
#include "process_run_fixture.h"

#include "dravik/core/table_ops.h"

#include <gtest/gtest.h>

namespace dravik::testing {
namespace {

using Row = std::vector<std::string>;

TEST(LineRulesI, LanguagesGetASkillRowOnceAndIgnoreTheUnknownTongue)
{
    // The default bench plays "Bob". A bench built with "unknown" takes its name from the first
    // saved line.
    RuleRun bench;
    // Only listed languages get the "Language : " prefix in their skill row; others keep the bare
    // name, as Orcish shows below.
    bench.useLanguages({ "Elvish", "Dwarvish" });
    // The bare improvement line, which names no language, is credited to this language.
    bench.run.CurrentLanguage = "Dwarvish";
    bench.feed({ "Your language skills have improved. (an unknown tongue)",
        "Your language skills have improved. (elvish)", "Your language skills have improved.",
        "You have become better at Elvish! (12)", "Your language skills have improved. (Elvish)" });
    // The lookup ignores case. The row keeps the lower-case spelling of the first line that made
    // it, and the later "(Elvish)" line adds no second row. A value of 12 is shown with the rank
    // "Feeble".
    EXPECT_EQ(
        bench.row(TableId::gSkills, "Language : Elvish"), (Row { "Language : elvish", "12", "Feeble", "?" }));
    // Made by the bare improvement line through CurrentLanguage. No value is known, so the value
    // is "?" and the rank "unknown".
    EXPECT_EQ(bench.row(TableId::gSkills, "Language : Dwarvish"),
        (Row { "Language : Dwarvish", "?", "unknown", "?" }));
    // The unknown tongue makes no row under any name.
    EXPECT_TRUE(bench.row(TableId::gSkills, "an unknown tongue").empty());
    // Basic skills reset the rank of a known language; a language not listed keeps its bare name.
    bench.feed({ "You have learned basic language skills. (Elvish)",
        "You have learned basic language skills. (Orcish)" });
    // The basic-skills line sets the rank back to "unknown" but keeps the value of 12.
    EXPECT_EQ(bench.row(TableId::gSkills, "Language : Elvish"),
        (Row { "Language : elvish", "12", "unknown", "?" }));
    EXPECT_EQ(bench.row(TableId::gSkills, "Orcish"), (Row { "Orcish", "?", "unknown", "?" }));
}

// Trainer tells raise a known value by one. An increase line names a skill with its value in
// parentheses.
TEST(LineRulesI, SkillsFromIncreasesAndTrainers)
{
    RuleRun bench;
    bench.feed({ "You have become better at Offense! (23)", "You have become better at Defense! (x)",
        "Master Tam tells you, 'You have increased your skill in Offense.'",
        "Master Tam tells you, 'You have increased your skill in Baking.'",
        "Master Tam tells you, 'You have increased your skill in Baking.'",
        "Master Tam tells you, 'You have learned the very basics of Tailoring.'" });
    // The increase line gives 23, and the trainer tell adds one: 23 + 1 = 24, ranked "Very Bad".
    EXPECT_EQ(bench.row(TableId::gSkills, "Offense"), (Row { "Offense", "24", "Very Bad", "?" }));
    // The "(x)" still makes the row, only with "?" for the value.
    EXPECT_EQ(bench.row(TableId::gSkills, "Defense"), (Row { "Defense", "?", "unknown", "?" }));
    // A value that is no number is not counted on.
    EXPECT_EQ(bench.row(TableId::gSkills, "Baking"), (Row { "Baking", "?", "unknown", "?" }));
    // Learning the very basics makes a row with no value, just like a trainer increase of a skill
    // never seen.
    EXPECT_EQ(bench.row(TableId::gSkills, "Tailoring"), (Row { "Tailoring", "?", "unknown", "?" }));
}

// The time stamp is needed so the played-time line can record when it was read.
TEST(LineRulesI, ZonesBindPointAndPlayedTime)
{
    RuleRun bench;
    bench.run.TimeStamp = "[Mon Mar 01 09:05:33 2004]";
    bench.feed({ "You have entered .", "You have entered Qeynos Hills.", "You have entered qeynos hills.",
        "You feel yourself bind to the area.", "Total time playing Bob: 12 days, 4 hours and 2 minutes." });
    // "You have entered ." names no zone and makes no row. The two spellings of Qeynos Hills
    // differ only in case and share one row, counted twice; the row keeps the first spelling.
    EXPECT_EQ(bench.row(TableId::gZones, "Qeynos Hills"), (Row { "Qeynos Hills", " ", "2" }));
    EXPECT_EQ(bench.tables[TableId::gZones].dataRowCount(), 1);
    // Unlike the row, CurrentZone takes the spelling of the latest entered line.
    EXPECT_EQ(bench.facts.CurrentZone, "qeynos hills");
    // The bind line names no zone, so BoundZone copies CurrentZone as it stands.
    EXPECT_EQ(bench.facts.BoundZone, "qeynos hills");
    EXPECT_EQ(bench.facts.TimePlayed, "12 days, 4 hours and 2 minutes");
    // "[Mon Mar 01 09:05:33 2004]" becomes day-month-year plus hours:minutes, dropping the weekday
    // and the seconds.
    EXPECT_EQ(bench.facts.PlayedAsOf, "01-Mar-2004 (09:05)");
    // This form names the zone itself, so BoundZone takes that text, whatever CurrentZone is.
    bench.feed({ "You are currently bound in: North Qeynos" });
    EXPECT_EQ(bench.facts.BoundZone, "North Qeynos");
}

// The corpse and split lines name no vendor and no item, so they count nothing.
TEST(LineRulesI, SellingAndBuyingCountVendorsAndItems)
{
    RuleRun bench;
    bench.feed({ "You receive 5 platinum from the corpse.", "You receive 3 gold as your split.",
        "You receive 2 gold from Clerk Ben for the Rusty Sword.",
        "You receive 6 silver from Clerk Ben for 3 Bone Chips.",
        "You receive 1 gold from Clerk Ben for the Spider Silk(s)." });
    // The three sales raise the vendor's second count to 3; the first count stays 0 until the
    // character gives money.
    EXPECT_EQ(bench.row(TableId::gVendors, "Clerk Ben"), (Row { "Clerk Ben", "0", "3", "Qeynos Hills" }));
    // Loot columns here are looted, bought and sold counts, then "?" and an empty zone: selling
    // fills no zone. "the " is cut from the item name.
    EXPECT_EQ(bench.row(TableId::gLoot, "Rusty Sword"), (Row { "Rusty Sword", "0", "0", "1", "?", "" }));
    // A count before the item is kept, starred, as part of the name, so "3 Bone Chips" is its own
    // row apart from a single Bone Chip.
    EXPECT_EQ(bench.row(TableId::gLoot, "*3 Bone Chips"), (Row { "*3 Bone Chips", "0", "0", "1", "?", "" }));
    // A trailing "(s)" is cut off, so the name is "Spider Silk".
    EXPECT_EQ(bench.row(TableId::gLoot, "Spider Silk"), (Row { "Spider Silk", "0", "0", "1", "?", "" }));
    EXPECT_EQ(bench.tables[TableId::gLoot].dataRowCount(), 3);

    // Without a quote only the vendor counts; after a quote of 10 copper, 30 copper buys 3.
    bench.feed({ "You give 30 copper to Clerk Ben." });
    // With no quoted item, giving money only raises the vendor's first count.
    EXPECT_EQ(bench.row(TableId::gVendors, "Clerk Ben"), (Row { "Clerk Ben", "1", "3", "Qeynos Hills" }));
    bench.run.QuotedItem = "Rusty Sword";
    bench.run.QuotedPrice = 10;
    // With a quote of 10 copper, 30 copper / 10 = 3 items bought. The loot row's bought count
    // becomes 3, and the row takes the current zone.
    bench.feed({ "You give 30 copper to Clerk Ben." });
    EXPECT_EQ(bench.row(TableId::gLoot, "Rusty Sword"),
        (Row { "Rusty Sword", "0", "3", "1", "?", "Qeynos Hills" }));
    bench.run.QuotedPrice = 0; // no price known: one item
    // The earlier give did not clear QuotedItem, so this sale to a different vendor still counts
    // toward Rusty Sword: 3 + 1 = 4. A vendor first met through a give starts with 0 sales.
    bench.feed({ "You give 30 copper to Mira." });
    EXPECT_EQ(bench.row(TableId::gLoot, "Rusty Sword"),
        (Row { "Rusty Sword", "0", "4", "1", "?", "Qeynos Hills" }));
    EXPECT_EQ(bench.row(TableId::gVendors, "Mira"), (Row { "Mira", "1", "0", "Qeynos Hills" }));
}

TEST(LineRulesI, LootingAndDropping)
{
    RuleRun bench;
    // An item link: a 0x12 byte, a run of digits, the name, then a closing 0x12. The rules are
    // expected to reduce it to the bare name.
    const std::string link = std::string("\x12") + "0012345Fine Steel Sword\x12";
    bench.feed({ "--You have looted a Bone Chip.--", "--You have looted 5 Bone Chips.--",
        "--You have looted a " + link + ".--", "You just dropped your Bone Chip.",
        "You just dropped your " + link + "." });
    // Looting "a Bone Chip" fills the looted column; dropping it fills the dropped column, column
    // 4, with 1.
    EXPECT_EQ(
        bench.row(TableId::gLoot, "Bone Chip"), (Row { "Bone Chip", "1", "0", "0", "1", "Qeynos Hills" }));
    // Never dropped, so column 4 stays "?". The starred count keeps it apart from the single Bone
    // Chip row.
    EXPECT_EQ(bench.row(TableId::gLoot, "*5 Bone Chips"),
        (Row { "*5 Bone Chips", "1", "0", "0", "?", "Qeynos Hills" }));
    // Both the looted and the dropped line reduce the link to the same name, so they meet in one
    // row.
    EXPECT_EQ(bench.row(TableId::gLoot, "Fine Steel Sword"),
        (Row { "Fine Steel Sword", "1", "0", "0", "1", "Qeynos Hills" }));
}

TEST(LineRulesI, SavedLinesNameTheCharacterOrWarn)
{
    RuleRun bench;
    // Only the character's own name counts as a saved line; a spell set being saved neither warns
    // nor names anyone.
    bench.feed({ "Bob saved.", "Spell set Heals saved." });
    EXPECT_EQ(bench.status.WarningCount(), 0);
    EXPECT_TRUE(bench.run.SavedLineWritten);
    bench.feed({ "Ann saved.", "Ann saved." });
    // Every saved line for another name warns, including a repeat of the same name, so two lines
    // give 2 warnings.
    EXPECT_EQ(bench.status.WarningCount(), 2);
    EXPECT_EQ(bench.status.lines().back(), "WARNING: Log file may contain multiple characters! (Ann)");

    RuleRun unnamed("unknown");
    unnamed.facts.Surname = "Smith";
    // A bench named "unknown" adopts the saved line's name instead of warning, and builds eName
    // from that name and the known surname.
    unnamed.feed({ "Cal saved." });
    EXPECT_EQ(unnamed.facts.CharacterName, "Cal");
    EXPECT_EQ(unnamed.facts.eName, "Cal Smith");
    EXPECT_EQ(unnamed.status.WarningCount(), 0);
}

TEST(LineRulesI, FactionLimitsAndRenames)
{
    RuleRun bench;
    bench.feed({ "Your faction standing with Clan Runnyeye got better." });
    // Faction columns are worse count, better count, limit mark, and zones.
    EXPECT_EQ(bench.row(TableId::gFactions, "Clan Runnyeye"),
        (Row { "Clan Runnyeye", "0", "1", " ", "Qeynos Hills" }));
    bench.feed({ "Your faction standing with Clan Runnyeye could not possibly get any better." });
    // A row that exists gets its limit mark set to "Max" by the "any better" line.
    EXPECT_EQ(bench.row(TableId::gFactions, "Clan Runnyeye")[3], "Max");
    bench.feed({ "Your faction standing with Clan Runnyeye got better.",
        "Your faction standing with Clan Runnyeye got worse.",
        "Your faction standing with Clan Runnyeye could not possibly get any worse." });
    // After "Max", the further moves and the "any worse" line leave the mark "Err", not "Min". The
    // moves themselves still count: one worse, two better.
    EXPECT_EQ(bench.row(TableId::gFactions, "Clan Runnyeye"),
        (Row { "Clan Runnyeye", "1", "2", "Err", "Qeynos Hills" }));
    // Min, then a move up frees the limit.
    bench.feed({ "Your faction standing with Guards could not possibly get any worse." });
    // A row first made by a limit line has "?" in both counts.
    EXPECT_EQ(bench.row(TableId::gFactions, "Guards"), (Row { "Guards", "?", "?", "Min", "Qeynos Hills" }));
    bench.feed({ "Your faction standing with Guards got better." });
    EXPECT_EQ(bench.row(TableId::gFactions, "Guards"), (Row { "Guards", "?", "2", " ", "Qeynos Hills" }));

    // A spelling with blanks finds the row without them and renames it; the reverse makes a new row.
    AppendRow(bench.tables[TableId::gFactions], { "KnightsOfTruth", "0", "1", " ", "" });
    bench.feed({ "Your faction standing with Knights Of Truth got worse.",
        "Your faction standing with ClanRunnyeye got worse." });
    // The spaced spelling found the appended "KnightsOfTruth" row, which took the new name and one
    // more "worse".
    EXPECT_EQ(bench.row(TableId::gFactions, "Knights Of Truth"),
        (Row { "Knights Of Truth", "1", "1", " ", "Qeynos Hills" }));
    // Without the blanks, "ClanRunnyeye" matched no spaced row, so a new row was made.
    EXPECT_EQ(bench.row(TableId::gFactions, "ClanRunnyeye"),
        (Row { "ClanRunnyeye", "1", "0", " ", "Qeynos Hills" }));
    // A line with none of the phrases is taken and changes nothing.
    const int rows = bench.tables[TableId::gFactions].dataRowCount();
    bench.feed({ "Your faction standing with Guards is unchanged." });
    EXPECT_EQ(bench.tables[TableId::gFactions].dataRowCount(), rows);
}

TEST(LineRulesI, KillsDeathsLevelsAndSurname)
{
    RuleRun bench;
    // Set so the test can show that a kill line clears it.
    bench.run.SpecialAttack = "critical hit";
    bench.feed(
        { "You have slain a gnoll pup!", "You have slain a gnoll pup!", "You have been slain by a gnoll pup!",
            "You have been slain!", "You have gained a level! Welcome to level 12!", "You raise a level!" });
    EXPECT_TRUE(bench.run.SpecialAttack.empty());
    // Mob columns are the deaths the mob caused, kills of it, and zone: one "slain by" and two
    // "You have slain".
    EXPECT_EQ(bench.row(TableId::gMobs, "a gnoll pup"), (Row { "a gnoll pup", "1", "2", "Qeynos Hills" }));
    // Both death lines count, the one naming the killer and the one without.
    EXPECT_EQ(bench.row(TableId::gEvents, "Slain"), (Row { "Slain", "2" }));
    // Both level lines count. Only the first names a number, which sets CharacterLevel to "12".
    EXPECT_EQ(bench.row(TableId::gEvents, "Raise a level"), (Row { "Raise a level", "2" }));
    EXPECT_EQ(bench.facts.CharacterLevel, "12");

    bench.feed({ "Congratulations, Bob Smith, your surname was approved." });
    // The text after "Bob " in the approved name becomes the surname.
    EXPECT_EQ(bench.facts.Surname, "Smith");
    EXPECT_EQ(bench.facts.eName, "Bob Smith");
    RuleRun other("Ann");
    other.feed({ "Congratulations, Bob Smith, your surname was approved.", "Congratulations, Ann." });
    // The approved name does not start with "Ann ", so all of "Bob Smith" is taken as the surname.
    // The line without the approval phrase leaves it alone.
    EXPECT_EQ(other.facts.Surname, "Bob Smith");
}

TEST(LineRulesI, YouHaveBeenEvents)
{
    RuleRun bench;
    bench.feed({ "You have been healed for 30 points.", "You have been Healed by Ann!",
        "You have been struck by lightning!", "You have been slammed!", "You have been knocked unconscious!",
        "You have been removed from the group.", "You have been given permission to loot." });
    const auto &events = bench.tables[TableId::gEvents];
    // The healing forms differ in case and wording but share the "Healed" row.
    EXPECT_EQ(bench.row(TableId::gEvents, "Healed"), (Row { "Healed", "2" }));
    EXPECT_EQ(bench.row(TableId::gEvents, "Knocked unconscious"), (Row { "Knocked unconscious", "1" }));
    // Lightning, slammed, removed from the group and loot permission make no event row, so only
    // the two counted rows exist.
    EXPECT_EQ(events.dataRowCount(), 2);
}

TEST(LineRulesI, ActionsEventsAndSpecialAttacksInBothPersons)
{
    RuleRun bench;
    bench.feed({ "You go into a berserker frenzy!", "BOB goes into a berserker frenzy!",
        "You score a critical hit! (42)", "Bob Scores a critical hit! (40)",
        "Bob Lands a Crippling Blow!(120)", "You deliver a critical blast!",
        "You perform an exceptional heal!", "Welcome to EverQuest!", "You gain party experience!!",
        "You gained raid experience!", "You begin casting Minor Healing.", "You begin casting Minor Healing.",
        "You have finished memorizing Flash of Light." });
    // "BOB" matches the character name regardless of case, so the third-person line counts as the
    // character's.
    EXPECT_EQ(bench.row(TableId::gEvents, "Go into a Berserker Frenzy"),
        (Row { "Go into a Berserker Frenzy", "2" }));
    // The first- and third-person critical-hit lines share one action row.
    EXPECT_EQ(bench.row(TableId::gActions, "Score a Critical Hit"), (Row { "Score a Critical Hit", "2" }));
    EXPECT_EQ(bench.row(TableId::gActions, "Land a Crippling Blow"), (Row { "Land a Crippling Blow", "1" }));
    // The latest special attack line sets SpecialAttack, here to the blow's name without the
    // article.
    EXPECT_EQ(bench.run.SpecialAttack, "Crippling Blow");
    EXPECT_EQ(
        bench.row(TableId::gResults, "Deliver a Critical Blast"), (Row { "Deliver a Critical Blast", "1" }));
    EXPECT_EQ(bench.row(TableId::gResults, "Perform an Exceptional Heal"),
        (Row { "Perform an Exceptional Heal", "1" }));
    // The welcome line counts as an action named "Enter Norrath".
    EXPECT_EQ(bench.row(TableId::gActions, "Enter Norrath"), (Row { "Enter Norrath", "1" }));
    EXPECT_EQ(bench.row(TableId::gEvents, "Gain party experience"), (Row { "Gain party experience", "1" }));
    EXPECT_EQ(bench.row(TableId::gEvents, "Gain raid experience"), (Row { "Gain raid experience", "1" }));
    // Two casts count 2. Memorizing makes a spell row with both counts at 0.
    EXPECT_EQ(bench.row(TableId::gSpells, "Minor Healing"), (Row { "Minor Healing", "2", "0" }));
    EXPECT_EQ(bench.row(TableId::gSpells, "Flash of Light"), (Row { "Flash of Light", "0", "0" }));
    // Another player's frenzy is not the character's.
    bench.feed({ "Ann goes into a berserker frenzy!" });
    // Ann's line is the same phrase in the third person but another name, so the count stays 2.
    EXPECT_EQ(bench.row(TableId::gEvents, "Go into a Berserker Frenzy")[1], "2");
}

TEST(LineRulesI, QuotedSpeechDoesNotCount)
{
    RuleRun bench;
    bench.feed({ "Ann says, 'You have entered Qeynos.'", "Ann tells you, 'Bob saved.'",
        "You have slain Ann 'the Bold'!" });
    // A zone phrase inside say or tell quotes makes no zone row, and a quoted "Bob saved." raises
    // no warning.
    EXPECT_FALSE(bench.tables[TableId::gZones].hasRows());
    EXPECT_EQ(bench.status.WarningCount(), 0);
    // The cut at "!" is blind to the quote too, so the mob keeps it.
    EXPECT_EQ(
        bench.row(TableId::gMobs, "Ann 'the Bold'!"), (Row { "Ann 'the Bold'!", "0", "1", "Qeynos Hills" }));
}

} // namespace
} // namespace dravik::testing

namespace dravik::testing {
namespace {

// Reads back the log that processing rewrote, to compare it with what the rules kept.
class LineRulesIKeep : public ProcessRunTest
{
protected:
    // The lines of the new log that are not summary records.
    std::vector<std::string> keptLines()
    {
        std::vector<std::string> kept;
        // Processing writes its result back to the same file name the test wrote.
        std::string text = readLog("eqlog_Bob_tunare.txt");
        std::size_t start = 0;
        // Only text ended by CRLF is split out as lines; text after the last CRLF is not returned.
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string line = text.substr(start, end - start);
            // Lines holding the "{Dravik}" mark are the summary records processing adds, so they
            // are left out.
            if (line.find("{Dravik}") == std::string::npos)
                kept.push_back(line);
        }
        return kept;
    }
};

TEST_F(LineRulesIKeep, ShrinkModesKeepWhatTheRulesWrite)
{
    const std::string stamp = "[Mon Mar 01 09:05:33 2004] ";
    const std::string log = crlf(
        { stamp + "Ann tells the group, in Elvish, 'hi'", stamp + "Your language skills have improved.",
            stamp + "You have entered .", stamp + "You have entered Qeynos Hills.",
            stamp + "You receive 5 platinum from the corpse.", stamp + "Bob saved.", stamp + "Bob saved.",
            stamp + "You are currently bound in: Qeynos", stamp + "You have become better at Offense! (23)",
            stamp + "You have been struck by lightning!", stamp + "You have been knocked unconscious!" });
    // Every block but "rules I" takes nothing, so the kept lines show rules I's choices alone.
    const RuleBlockTable rulesI = { {
        { "records", &takeNothing },
        { "who", &takeNothing },
        { "rules I", &LineRulesIBlock },
        { "rules II", &takeNothing },
    } };

    options.mode = ProcessMode::Compatible;
    writeLog("eqlog_Bob_tunare.txt", log);
    process(&rulesI);
    // Compatible mode keeps the counted lines. The bare language line is written with "(Elvish)",
    // the language of the earlier group tell. Lines that count nothing are dropped: the empty
    // zone, the platinum, the bound-in and skill lines, and the lightning.
    const std::vector<std::string> compatible
        = { stamp + "Your language skills have improved. (Elvish)", stamp + "You have entered Qeynos Hills.",
              stamp + "Bob saved.", stamp + "Bob saved.", stamp + "You have been knocked unconscious!" };
    EXPECT_EQ(keptLines(), compatible);

    // Smallest mode writes even less than compatible mode from the same log.
    options.mode = ProcessMode::Smallest;
    writeLog("eqlog_Bob_tunare.txt", log);
    process(&rulesI);
    // The first saved line, and the one the end phase writes.
    EXPECT_EQ(keptLines(), std::vector<std::string>(2, stamp + "Bob saved."));
}

} // namespace
} // namespace dravik::testing
