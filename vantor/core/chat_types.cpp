/*
 * Holds the table of the 80 chat types the editor knows, each with a description, a sample chat
 * line and a default colour, and brings the program's ini file up to that table. The table is
 * split into blocks of rows, and each block is tied to the stored Count below which a file still
 * lacks it. WriteChatTypeDefaults reads that Count, writes the texts and default colours of each
 * missing block, and raises Count to ChatTypeCount, all within one update of the file.
 */
#include "vantor/core/chat_types.h"

#include "vantor/core/ini_keys.h"

#include "platform/ini_file.h"
#include "platform/text.h"

namespace vantor {

// clang-format off
const std::array<ChatType, ChatTypeCount> ChatTypes = { {
    { "Say", "Soandso says, 'Hail Watchman Dreeb'", 0, 0, 0 }, // 1
    { "Tell", "Soandso tells you, 'Meet me at the windmills'", 128, 0, 128 }, // 2
    { "Group", "Soandso tells the group, 'Lets go kill Frogloks'", 0, 255, 255 }, // 3
    { "Guild", "Soandso tells the guild, 'Hello everyone!'", 40, 240, 40 }, // 4
    { "OOC", "Soandso says out of character, 'How do I change my Clip Plane?'", 0, 128, 0 }, // 5
    { "Auction", "Soandso auctions, 'WTB Gatorscale Legs!'", 0, 128, 0 }, // 6
    { "Shout", "Soandso shouts, 'I am looking for a group!'", 255, 0, 0 }, // 7
    { "Emote", "Soandso waves.", 0, 0, 128 }, // 8
    { "Spells", "You begin casting Lesser Shielding.", 0, 0, 128 }, // 9
    { "You hit other", "You crush a kobold for 1 point of damage.", 255, 255, 255 }, // 10
    { "Other hits you", "a kobold hits YOU for 1 point of damage.", 255, 0, 0 }, // 11
    { "You miss other", "You try to crush a kobold, but miss!", 255, 255, 255 }, // 12
    { "Other misses you", "a kobold tries to hit you, but misses!", 255, 255, 255 }, // 13
    { "Some broadcasts", "Soandso has emerged victorious in a duel to the death!", 255, 255, 0 }, // 14
    { "Skills", "You have become better at Defense! (16)", 0, 0, 128 }, // 15
    { "Special Abilities", "You have become better at a special ability.", 0, 0, 0 }, // 16
    { "", "", 0, 0, 0 }, // 17
    { "Default Text", "You have entered Greater Faydark.", 0, 0, 0 }, // 18
    { "", "", 0, 0, 0 }, // 19
    { "Merchant Offer Price", "Merchant Lyssia tells you, 'I'll give you 2 platinum for the Gray Sr Apprentice Robe*.'", 240, 240, 0 }, // 20
    { "Merchant Buy/Sell", "You give 4 platinum 6 gold 8 silver 8 copper to Merchant Lyssia.", 240, 240, 0 }, // 21
    { "Your death message", "You have died.", 0, 0, 0 }, // 22
    { "Other death message", "a seafury cyclops died.", 0, 0, 0 }, // 23
    { "Other damage other", "Soandso slashes a spiderling for 11 points of damage.", 0, 0, 0 }, // 24
    { "Other miss other", "Soandso tries to slash a spiderling, but misses!", 0, 0, 0 }, // 25
    { "/who command", "Players in EverQuest:", 128, 0, 128 }, // 26
    { "yell for help", "Soandso yells for help from ahead and to the left of you.", 0, 0, 0 }, // 27
    { "Hit for non-melee", "a shadow wolf was hit by non-melee for 6 points of damage.", 0, 0, 128 }, // 28
    { "Spell worn off", "Your Suffocating Sphere spell has worn off.", 240, 240, 0 }, // 29
    { "Money splits", "You receive 2 silver, 7 copper as your split.", 0, 140, 0 }, // 30
    { "Loot message", "Soandso has looted a Backpack.", 0, 0, 128 }, // 31
    { "Dice Roll (/random)", "**A Magic Die is rolled by Soandso.", 255, 0, 0 }, // 32
    { "Others spells", "The Orc Shaman begins to cast a spell.", 0, 0, 128 }, // 33
    { "Spell Failures", "Your spell fizzles!", 255, 0, 0 }, // 34
    { "Chat Channel", "Channels: 1=OurChannel(5)", 215, 154, 66 }, // 35
    { "Chat Channel 1", "Soandso tells OurChannel:1, 'Welcome to OurChannel'.", 110, 143, 176 }, // 36
    { "Chat Channel 2", "Soandso tells OurChannel:2, 'Welcome to OurChannel'.", 110, 143, 176 }, // 37
    { "Chat Channel 3", "Soandso tells OurChannel:3, 'Welcome to OurChannel'.", 110, 143, 176 }, // 38
    { "Chat Channel 4", "Soandso tells OurChannel:4, 'Welcome to OurChannel'.", 110, 143, 176 }, // 39
    { "Chat Channel 5", "Soandso tells OurChannel:5, 'Welcome to OurChannel'.", 110, 143, 176 }, // 40
    { "Chat Channel 6", "Soandso tells OurChannel:6, 'Welcome to OurChannel'.", 110, 143, 176 }, // 41
    { "Chat Channel 7", "Soandso tells OurChannel:7, 'Welcome to OurChannel'.", 110, 143, 176 }, // 42
    { "Chat Channel 8", "Soandso tells OurChannel:8, 'Welcome to OurChannel'.", 110, 143, 176 }, // 43
    { "Chat Channel 9", "Soandso tells OurChannel:9, 'Welcome to OurChannel'.", 110, 143, 176 }, // 44
    { "Chat Channel 10", "Soandso tells OurChannel:10, 'Welcome to OurChannel'.", 110, 143, 176 }, // 45
    { "Melee Crits", "Soandso Scores a critical hit!(83)", 255, 255, 255 }, // 46
    { "Spell Crits", "Soandso's spell Scores a critical hit!(108)", 255, 255, 255 }, // 47
    { "Too far away (melee)", "Your target is too far away, get closer!", 255, 0, 0 }, // 48
    { "NPC Rampage", "Soandos goes on a RAMPAGE!", 255, 0, 0 }, // 49
    { "NPC Flurry", "Soandso executes a FLURRY of attacks on Vengeful Soloist!", 255, 0, 0 }, // 50
    { "NPC Enrage", "Soandso has become ENRAGED!", 255, 0, 0 }, // 51
    { "Say echo", "You say, 'Hail Manik Compolten'", 255, 255, 0 }, // 52
    { "Tell echo", "You told Soandso, 'Hello'", 0, 0, 0 }, // 53
    { "Group echo", "You tell your party, 'Incoming!'", 0, 0, 0 }, // 54
    { "Guild echo", "You say to your guild, 'DING!'", 0, 0, 0 }, // 55
    { "OOC echo", "Is anyone else lagging?", 0, 0, 0 }, // 56
    { "Auction echo", "You auction, 'WTS Gatorskin sleeves'", 0, 0, 0 }, // 57
    { "Shout echo", "You shout, 'Minotaur Hero is up!'", 0, 0, 0 }, // 58
    { "Emote echo", "You wave", 0, 0, 0 }, // 59
    { "Chat Channel 1 echo", "You tell OurChannel:1, 'Welcome to OurChannel'", 215, 154, 66 }, // 60
    { "Chat Channel 2 echo", "You tell OurChannel:2, 'Welcome to OurChannel'", 215, 154, 66 }, // 61
    { "Chat Channel 3 echo", "You tell OurChannel:3, 'Welcome to OurChannel'", 215, 154, 66 }, // 62
    { "Chat Channel 4 echo", "You tell OurChannel:4, 'Welcome to OurChannel'", 215, 154, 66 }, // 63
    { "Chat Channel 5 echo", "You tell OurChannel:5, 'Welcome to OurChannel'", 215, 154, 66 }, // 64
    { "Chat Channel 6 echo", "You tell OurChannel:6, 'Welcome to OurChannel'", 215, 154, 66 }, // 65
    { "Chat Channel 7 echo", "You tell OurChannel:7, 'Welcome to OurChannel'", 215, 154, 66 }, // 66
    { "Chat Channel 8 echo", "You tell OurChannel:8, 'Welcome to OurChannel'", 215, 154, 66 }, // 67
    { "Chat Channel 9 echo", "You tell OurChannel:9, 'Welcome to OurChannel'", 215, 154, 66 }, // 68
    { "Chat Channel 10 echo", "You tell OurChannel:10, 'Welcome to OurChannel'", 215, 154, 66 }, // 69
    { "", "", 255, 255, 0 }, // 70
    { "Item Tags", "A Shiny Brass Shield", 255, 0, 255 }, // 71
    { "Raid Say", "Soandso tells the raid, 'Welcome to the raid!'.", 110, 143, 176 }, // 72
    { "My Pet", "Goner slashes an orc for 20 points of damage.", 0, 0, 0 }, // 73
    { "Damage Shield", "You are burned!", 0, 0, 0 }, // 74
    { "Leadership Messages", "You gain leadership experience!!", 0, 255, 255 }, // 75
    { "Pet Rampage/Flurry", "Goner goes on a RAMPAGE!", 255, 0, 0 }, // 76
    { "Pet Crits", "Goner Scores a critical hit!(71)", 255, 255, 255 }, // 77
    { "Focus Effects", "Your Fabled Cloth Cap shimmers.", 0, 127, 127 }, // 78
    { "Experience Messages", "You gain experience!!", 255, 255, 0 }, // 79
    { "System Messages", "All servers will come down in 15 minutes.", 255, 255, 0 }, // 80
} };
// clang-format on

namespace {

// A run of consecutive rows, together with the stored Count from which a file already holds them.
struct Block
{
    // First row of the run, numbered from 1 like the user sections. The runs follow one another
    // without a gap from 1 to ChatTypeCount.
    int first;
    // Last row, included in the run. In every block it equals writtenBelow, so a stored Count that
    // reaches a block's last row marks that block as present.
    int last;
    // The block is written while the stored count is below this.
    int writtenBelow;
};

// Each block holds the rows that one earlier edition of the file lacked. A file that stopped
// anywhere inside the first block (a count of 1 to 33, from a hand edit or a cut-short write) gets
// it again, as every later block is written whole for a count inside it; only an exact 0 would
// otherwise leave those rows missing for good.
constexpr Block Blocks[] = {
    { 1, 34, 34 },
    { 35, 52, 52 },
    { 53, 72, 72 },
    { 73, 74, 74 },
    { 75, 80, 80 },
};

} // namespace

// Example: a stored Count of 40 skips the first block (40 is not below 34) and writes rows 35 to
// 80, texts and colours. A Count of 52 writes rows 53 to 80, and a Count of 80 or more writes
// nothing.
void WriteChatTypeDefaults(const std::string &programFolder)
{
    // The path is the folder and the file name joined without a separator, which is why the folder
    // needs its trailing slash.
    platform::IniFile ini(programFolder + VantorIniName);
    // A fresh file therefore reads 0 and gets every block, rows 1 to 80.
    const std::int32_t stored = ini.readInteger(GlobalSection, CountKey, 0);
    // The usual case: the file is of the current edition and nothing is written.
    if (stored >= ChatTypeCount)
        return;
    // From here the writes are gathered, and they reach the file together at commitUpdate.
    ini.beginUpdate();
    // Count rises in the same update as the rows, so the file never holds the new Count without
    // the rows it stands for.
    ini.writeString(GlobalSection, CountKey, platform::intToStr(ChatTypeCount));
    for (const Block &block : Blocks) {
        // A stored Count at or above writtenBelow means the file already held this block. Skipping
        // it keeps any texts the editor has saved in those sections since.
        if (stored >= block.writtenBelow)
            continue;
        // Both bounds are included, so the block { 73, 74, 74 } writes two rows.
        for (int n = block.first; n <= block.last; ++n) {
            // Across all blocks n runs from 1 to 80, so n - 1 always lies within the table.
            const ChatType &row = ChatTypes[std::size_t(n - 1)];
            // Unused rows, whose texts are empty, are written like any other row, with empty
            // values.
            ini.writeString(UserSection(n), DescriptionKey, row.description);
            ini.writeString(UserSection(n), MessageKey, row.message);
        }
    }
    // The colours pass must use the same skip test as the texts pass; otherwise a row could gain
    // its texts without its default colour.
    for (const Block &block : Blocks) {
        if (stored >= block.writtenBelow)
            continue;
        for (int n = block.first; n <= block.last; ++n) {
            const ChatType &row = ChatTypes[std::size_t(n - 1)];
            // All rows' default colours share one section and are told apart by the row number in
            // RedKey, GreenKey and BlueKey. Reset and the Default scheme read them back from
            // there.
            ini.writeString(DefaultColoursSection, RedKey(n), platform::intToStr(row.red));
            // Values are written as decimal text. The table's components all lie within 0 to 255,
            // so reading them back through PackColour's clamp gives the same colour.
            ini.writeString(DefaultColoursSection, GreenKey(n), platform::intToStr(row.green));
            ini.writeString(DefaultColoursSection, BlueKey(n), platform::intToStr(row.blue));
        }
    }
    // A refused write throws the platform's IniError out of this call. LoadSettings catches it,
    // returns its message and goes on with the file as it was.
    ini.commitUpdate();
}

} // namespace vantor
