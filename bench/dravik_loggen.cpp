// dravik-loggen [--who-every LINES [--who-names NAMES]] SIZE_MB FILE: writes a synthetic game log of
// about SIZE_MB megabytes (MiB) in the game's line form ("[Mon Mar 01 09:05:33 2004] text", CR LF),
// with a realistic mix of melee, spells, chat and skill lines, some vendor, loot, faction, who and
// consider lines, and now and then a line of every other kind that the phrase rules know (languages,
// bind point, deaths, levels, skill attempts, special attacks ...). With --who-every, a who list of
// up to 50 players out of a server of 3,000 comes every LINES lines in place of the occasional short
// one; with --who-names as well, every such list holds 50 players out of a server of NAMES (a long
// history of sightings, for the player list). The same arguments always give the same file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Generates the log from one seeded xorshift generator that makes every choice, so a fixed seed
// fixes the whole output. main parses the options, opens FILE and builds a LogWriter with the byte
// limit. It then loops until the writer is full: each pass advances the clock, then writes either
// a long who list (when one is due) or one event from oneEvent, which now and then hands off to
// rareEvent. LogWriter stamps each line with the current clock, buffers it and writes in large
// chunks. The final flush and fclose decide the exit status.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    { }
    // One xorshift step on 64 bits. A zero state would stay zero forever, so the seed must not be
    // zero.
    std::uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Returns a value in 0 to n-1 by taking the remainder; n must not be zero, so pick must never
    // get an empty vector.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // Returns a reference into the vector; the lists passed in here are long-lived constants, so
    // the reference outlives the call.
    template<typename T> const T &pick(const std::vector<T> &items) { return items[below(items.size())]; }

private:
    std::uint64_t m_state;
};

// Fixed name pools. Each draw from them goes through pick, so any entry can come up on any draw.
const std::vector<std::string> Mobs = { "a gnoll", "a decaying skeleton", "a large rat", "a fire beetle",
    "a gnoll pup", "Fippy Darkpaw", "a black wolf", "an orc pawn", "a moss snake", "a grizzly bear",
    "a sabretooth cub", "Lord Bob", "a froglok tad", "an undead knight", "a giant wasp drone" };
const std::vector<std::string> Players = { "Bob", "Ann", "Cal", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy",
    "Jon", "Kim", "Lou", "Max", "Ned", "Oda" };
const std::vector<std::string> Zones = { "Qeynos Hills", "West Karana", "Blackburrow", "North Qeynos",
    "South Qeynos", "Qeynos Aqueduct System", "Surefall Glade", "Everfrost Peaks", "The Feerrott",
    "Crushbone", "Greater Faydark", "Lake Rathetear" };
const std::vector<std::string> Items = { "Bone Chips", "Gnoll Fang", "Rusty Short Sword", "Cloth Cap",
    "Rat Whiskers", "Snake Scales", "Bear Pelt", "Wolf Meat", "Fire Beetle Eye", "Spider Silk" };
const std::vector<std::string> Spells = { "Minor Healing", "Flame Lick", "Courage", "Strike", "Cure Poison",
    "Gate", "Summon Food", "Endure Fire", "Light Healing", "Snare" };
const std::vector<std::string> Skills = { "Offense", "Defense", "1H Slashing", "Dodge", "Parry", "Bind Wound",
    "Alteration", "Evocation", "Meditate", "Channeling", "Sense Heading", "Swimming" };
const std::vector<std::string> Factions = { "Guards of Qeynos", "Antonius Bayle",
    "Sabertooths of Blackburrow", "Corrupt Qeynos Guards", "Karana Residents", "Coalition of Tradefolk" };
const std::vector<std::string> Languages
    = { "Elvish", "Dwarvish", "Common Tongue", "Barbarian", "Erudian", "Gnomish", "Old Erudian" };
const std::vector<std::string> Classes = { "Warrior", "Cleric", "Paladin", "Ranger", "Wizard", "Druid",
    "Shaman", "Rogue", "Enchanter", "Magician" };
const std::vector<std::string> Races = { "Human", "Barbarian", "Erudite", "Wood Elf", "Dwarf", "Halfling",
    "Gnome", "Ogre", "Troll", "High Elf" };
const std::vector<std::string> Guilds = { "Knights of Dawn", "Order of the Sword", "Bards of the Vale" };
const std::vector<std::string> Words = { "anyone", "selling", "buying", "need", "a", "group", "for",
    "Blackburrow", "heal", "please", "thanks", "inc", "camp", "pull", "train", "to", "zone", "LFG", "WTS",
    "WTB", "the", "rat", "whiskers", "cheap", "pst", "lol", "ok" };

// Builds three to twelve words: one first word plus 2 + below(10) more. For example, below(10) = 0
// gives count 2, so three words in all.
std::string phrase(Random &random)
{
    std::string text = random.pick(Words);
    const std::size_t count = 2 + random.below(10);
    for (std::size_t i = 0; i < count; ++i)
        text += " " + random.pick(Words);
    return text;
}

// Upper-cases only an ASCII lower-case first letter, so "a gnoll" becomes "A gnoll" and "Fippy
// Darkpaw" is left as it is.
std::string capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Collects stamped lines in memory and writes them out once about a mebibyte has built up.
// m_written counts only bytes already handed to fwrite, and m_buffer holds the rest.
class LogWriter
{
public:
    LogWriter(std::FILE *file, std::uint64_t limit)
        : m_file(file)
        , m_limit(limit)
    {
        // The extra 4 KiB leaves room for the line that pushes the buffer past BufferSize, so that
        // line rarely makes the string grow again before the flush.
        m_buffer.reserve(BufferSize + 4096);
        // The stamp is formatted with gmtime_r, so the output does not depend on the machine's
        // time zone.
        m_time = 1078131933; // Mon Mar 01 09:05:33 2004 UTC
    }

    // Counts buffered bytes as well as written ones. The check runs only between events, so the
    // file can end a little past the limit, by at most the lines of the last event or who list. A
    // limit of 0 leaves only the two opening lines.
    bool full() const { return m_written + m_buffer.size() >= m_limit; }
    std::uint64_t lines() const { return m_lines; }

    // Moves the clock 0 to 3 seconds per event, so several lines in a row often share a stamp.
    void tick(Random &random) { m_time += static_cast<std::time_t>(random.below(4)); }

    void line(const std::string &text)
    {
        // Reformats the stamp only when the clock has moved. m_stampTime starts at 0 and m_time
        // never equals 0, so the first line always formats.
        if (m_time != m_stampTime) {
            std::tm parts {};
            gmtime_r(&m_time, &parts);
            char stamp[64];
            // The program never changes the locale, so %a and %b give the C locale's English
            // names, as in "[Mon Mar 01 09:05:33 2004]".
            std::strftime(stamp, sizeof stamp, "[%a %b %d %H:%M:%S %Y]", &parts);
            m_stamp = stamp;
            m_stampTime = m_time;
        }
        m_buffer += m_stamp;
        m_buffer += ' ';
        m_buffer += text;
        m_buffer += "\r\n";
        ++m_lines;
        // Flushes once the buffer reaches BufferSize; the last partial chunk is left for main's
        // final flush.
        if (m_buffer.size() >= BufferSize)
            flush();
    }

    // On a short write it returns false and keeps both the buffer and m_written as they were. An
    // empty buffer returns true without calling fwrite.
    bool flush()
    {
        if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            return false;
        m_written += m_buffer.size();
        m_buffer.clear();
        return true;
    }

private:
    static constexpr std::size_t BufferSize = std::size_t(1) << 20;
    std::FILE *m_file;
    std::uint64_t m_limit;
    std::uint64_t m_written = 0;
    std::uint64_t m_lines = 0;
    std::string m_buffer;
    std::time_t m_time;
    std::time_t m_stampTime = 0;
    std::string m_stamp;
};

// A player's entry in one of the game's forms.
std::string whoEntry(Random &random, const std::string &name)
{
    // form picks the entry's shape. 0 gives an anonymous entry with no level, class or race. 1 and
    // 2 give a normal entry with an AFK or LD prefix, and 3 to 9 a plain one. For example, form 2
    // with level 12 Wizard gives "LD [12 Wizard] Name (Gnome)". About one entry in three also gets
    // a guild tag.
    const std::size_t form = random.below(10);
    std::string entry;
    if (form == 0) {
        entry = "[ANONYMOUS] " + name;
    } else {
        entry = "[" + std::to_string(1 + random.below(65)) + " " + random.pick(Classes) + "] " + name + " ("
            + random.pick(Races) + ")";
    }
    if (random.below(3) == 0)
        entry += " <" + random.pick(Guilds) + ">";
    if (form == 1)
        entry = "AFK " + entry;
    else if (form == 2)
        entry = "LD " + entry;
    return entry;
}

// The players of a busy server: count distinct names made of three syllables each (four past 4,096).
std::vector<std::string> serverPlayers(std::size_t count)
{
    // Each name spells its index in base 16 with these 16 syllables, lowest digit first. For
    // example, i = 17 gives "el" + "el" + "ka", which becomes "Elelka".
    static const std::vector<std::string> syllables = { "ka", "el", "in", "bro", "gan", "thor", "dar", "va",
        "shk", "mer", "row", "syl", "ri", "an", "tam", "lir" };
    const std::size_t n = syllables.size();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = syllables[i % n] + syllables[i / n % n] + syllables[i / n / n % n];
        // Once count is over 16³ = 4096, every name gets the fourth syllable, not only those past
        // 4096. main caps the count at 65536 = 16⁴, so the fourth digit is enough.
        if (count > n * n * n)
            name += syllables[i / n / n / n % n];
        names.push_back(capitalised(name));
    }
    return names;
}

// With full set, the list has exactly 50 entries, otherwise 1 to 50. Names are picked with
// replacement, so a list can name a player twice. The closing count always equals the number of
// entries written.
void longWhoList(LogWriter &log, Random &random, const std::vector<std::string> &players,
    const std::string &zone, bool full)
{
    log.line(random.below(3) == 0 ? "Friends currently on EverQuest:" : "Players on EverQuest:");
    log.line("---------------------------");
    const std::size_t count = full ? 50 : 1 + random.below(50);
    for (std::size_t i = 0; i < count; ++i)
        log.line(whoEntry(random, random.pick(players)));
    log.line("There are " + std::to_string(count) + " players in " + zone + ".");
}

// The short form draws 1 to 12 entries from the fixed 15-name Players pool, not from the large
// server list.
void whoList(LogWriter &log, Random &random, const std::string &zone)
{
    log.line(random.below(3) == 0 ? "Friends currently on EverQuest:" : "Players on EverQuest:");
    log.line("---------------------------");
    const std::size_t count = 1 + random.below(12);
    for (std::size_t i = 0; i < count; ++i)
        log.line(whoEntry(random, random.pick(Players)));
    log.line("There are " + std::to_string(count) + " players in " + zone + ".");
}

// The character whose log this is (dravik-bench reads it as the log of "Bench").
const std::string Character = "Bench";

// One of the lines that come seldom: each rule group gets its share.
void rareEvent(LogWriter &log, Random &random, const std::string &mob, const std::string &zone)
{
    // Every line in the vector below is built on each call, phrase calls included, before one is
    // picked. So a rare event draws the same amount of randomness whichever line is chosen, and
    // each line has an equal share.
    const std::string &player = random.pick(Players);
    const std::string &skill = random.pick(Skills);
    const std::string &item = random.pick(Items);
    const std::string number = std::to_string(1 + random.below(200));
    const std::vector<std::string> lines = {
        "Your language skills have improved. (" + random.pick(Languages) + ")",
        "Your language skills have improved.",
        "You have learned basic language skills. (" + random.pick(Languages) + ")",
        "This session: 0 days, 1 hours, " + std::to_string(random.below(60)) + " minutes.",
        "You receive 2 platinum from the corpse.",
        "You receive 5 silver from Merchant Ada for " + std::to_string(2 + random.below(5)) + " " + item
            + ".",
        "--You have looted " + std::to_string(2 + random.below(5)) + " " + item + ".--",
        Character + " saved.",
        "Spell set Hunting saved.",
        "You are currently bound in: " + zone,
        "You feel yourself bind to the area.",
        "Auto attack is off.",
        "You have finished memorizing " + random.pick(Spells) + ".",
        "Master Tam tells you, 'You have increased your skill in " + skill + ".'",
        "Master Tam tells you, 'You have learned the very basics of " + skill + ".'",
        "Your faction standing with " + random.pick(Factions) + " could not possibly get any better.",
        "You gain party experience!!",
        "You gained raid experience!",
        "You have gained a level! Welcome to level " + std::to_string(2 + random.below(60)) + "!",
        "You have successfully completed your adventure.",
        "You failed to complete your adventure in time.",
        "You LOST a level! You are now level 11.",
        "You have been slain by " + mob + "!",
        "You have been healed for " + number + " points.",
        "You have been knocked unconscious!",
        "You have been struck by lightning!",
        "Congratulations, " + Character + " Smith, your surname was approved.",
        "You yell for help!",
        "You are being resurrected by " + player + ".",
        "You are no longer afraid.",
        "You go into a berserker frenzy!",
        Character + " goes into a berserker frenzy!",
        "You score a critical hit! (" + number + ")",
        Character + " Scores a critical hit! (" + number + ")",
        "You land a Crippling Blow!(" + number + ")",
        "You deliver a critical blast!",
        "You perform an exceptional heal!",
        "Your spell is interrupted.",
        "Your target cannot be mesmerized.",
        "You regain your concentration and continue your casting.",
        "You are too distracted to cast a spell now!",
        "You resist the " + random.pick(Spells) + " spell!",
        "You were hit by non-melee for " + number + " damage.",
        "You have fashioned the items together to create something new!",
        "You lacked the skills to fashion the items together.",
        "You think you are heading North.",
        "You have hidden yourself from view.",
        "You failed to hide yourself.",
        "You have scrounged up some Berries.",
        "You fail to locate any food nearby.",
        "You mend your wounds and heal some damage.",
        "You take a drink from a Water Flask.",
        "You take a bite of a Ration.",
        "You begin tracking " + mob + ".",
        "You taunt " + mob + " to ignore others and attack you!",
        "You told " + player + ", '" + phrase(random) + "'",
        "You say, '" + phrase(random) + "'",
        "You tell your party, '" + phrase(random) + "'",
        "You tell general:1, '" + phrase(random) + "'",
        player + " tells general:1, '" + phrase(random) + "'",
        "Merchant Ada says 'Welcome to my shop, " + Character + ". You would probably find a " + item
            + " handy.'",
        player + " -> " + Character + ": " + phrase(random),
    };
    log.line(random.pick(lines));
}

void oneEvent(LogWriter &log, Random &random, std::string &zone, bool shortWhoLists)
{
    const std::string &mob = random.pick(Mobs);
    // Each branch's share is the gap between its bound and the one before, out of 1000. For
    // example, the first branch (you hitting a mob) covers 200 of 1000 rolls, 20 %, and the final
    // else for rareEvent covers 980 to 999, 2 %.
    const std::size_t roll = random.below(1000);
    if (roll < 200) {
        log.line("You " + std::string(random.below(2) ? "slash " : "hit ") + mob + " for "
            + std::to_string(1 + random.below(40)) + " points of damage.");
    } else if (roll < 330) {
        log.line(capitalised(mob) + " hits YOU for " + std::to_string(1 + random.below(30))
            + " points of damage.");
    } else if (roll < 420) {
        log.line("You try to " + std::string(random.below(2) ? "slash " : "hit ") + mob + ", but miss!");
    } else if (roll < 480) {
        log.line(capitalised(mob) + " tries to hit YOU, but misses!");
    } else if (roll < 530) {
        log.line("You begin casting " + random.pick(Spells) + ".");
    } else if (roll < 560) {
        // One time in four this is a resist line; otherwise it is a heal line.
        log.line(random.below(4) == 0 ? "Your target resisted the " + random.pick(Spells) + " spell."
                                      : "You feel much better.");
    } else if (roll < 580) {
        log.line(capitalised(mob) + " has been slain by " + random.pick(Players) + "!");
    } else if (roll < 600) {
        // A kill writes two lines, the slain line and the experience line.
        log.line("You have slain " + mob + "!");
        log.line("You gain experience!!");
    } else if (roll < 620) {
        log.line("--You have looted a " + random.pick(Items) + ".--");
    } else if (roll < 640) {
        log.line(random.pick(Players) + " tells you, '" + phrase(random) + "'");
    } else if (roll < 680) {
        log.line(random.pick(Players) + " tells the group, '" + phrase(random) + "'");
    } else if (roll < 690) {
        log.line(random.pick(Players) + " tells the group, in " + random.pick(Languages) + ", '"
            + phrase(random) + "'");
    } else if (roll < 720) {
        log.line(random.pick(Players) + " says, '" + phrase(random) + "'");
    } else if (roll < 725) {
        log.line(random.pick(Players) + " says, in " + random.pick(Languages) + ", '" + phrase(random) + "'");
    } else if (roll < 750) {
        log.line(random.pick(Players) + " tells the guild, '" + phrase(random) + "'");
    } else if (roll < 775) {
        log.line(random.pick(Players) + " shouts, '" + phrase(random) + "'");
    } else if (roll < 800) {
        log.line(random.pick(Players) + " says out of character, '" + phrase(random) + "'");
    } else if (roll < 830) {
        log.line(random.pick(Players) + " auctions, 'WTS " + random.pick(Items) + " " + phrase(random) + "'");
    } else if (roll < 840) {
        log.line("You have become better at " + random.pick(Skills) + "! ("
            + std::to_string(1 + random.below(200)) + ")");
    } else if (roll < 855) {
        log.line("Your faction standing with " + random.pick(Factions) + " got "
            + (random.below(2) ? "better." : "worse."));
    } else if (roll < 865) {
        const std::string &item = random.pick(Items);
        log.line("Merchant Ada tells you, 'That'll be " + std::to_string(1 + random.below(9)) + " silver "
            + std::to_string(random.below(10)) + " copper for the " + item + ".'");
        log.line("You give " + std::to_string(1 + random.below(9)) + " silver to Merchant Ada.");
    } else if (roll < 875) {
        log.line("You receive " + std::to_string(1 + random.below(9)) + " copper from Merchant Ada for the "
            + random.pick(Items) + ".");
    } else if (roll < 880) {
        log.line("You just dropped your " + random.pick(Items) + ".");
    } else if (roll < 890) {
        // This writes through the caller's zone, so later who list footers and bind lines name the
        // new zone.
        zone = random.pick(Zones);
        log.line("LOADING, PLEASE WAIT...");
        log.line("You have entered " + zone + ".");
    } else if (roll < 895) {
        // When long who lists are on, this slot writes an auto attack line instead, so the only
        // who lists are the scheduled long ones.
        if (shortWhoLists)
            whoList(log, random, zone);
        else
            log.line("You are no longer auto attacking.");
    } else if (roll < 900) {
        log.line("Total time playing this character: " + std::to_string(random.below(40)) + " days, "
            + std::to_string(random.below(24)) + " hours, " + std::to_string(random.below(60)) + " minutes.");
    } else if (roll < 940) {
        log.line(random.pick(Players) + " begins to cast a spell.");
    } else if (roll < 955) {
        static const std::vector<std::string> considers
            = { " regards you indifferently -- what would you like your tombstone to say?",
                  " scowls at you, ready to attack -- You could probably win this fight.",
                  " glares at you threateningly -- looks kind of dangerous.",
                  " looks your way apprehensively -- You could probably win this fight.",
                  " judges you amiably -- You are an even match." };
        log.line(mob + random.pick(considers));
    } else if (roll < 970) {
        log.line(capitalised(mob) + " looks at you with an evil eye.");
    } else if (roll < 980) {
        log.line("You are no longer auto attacking.");
    } else {
        rareEvent(log, random, mob, zone);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::uint64_t whoEvery = 0;
    // --who-every is seen only as the first argument and only when at least five arguments are
    // given (option, value, size, file). A count of zero is rejected, so zero in whoEvery always
    // means off.
    if (argc >= 5 && std::string(argv[1]) == "--who-every") {
        char *end = nullptr;
        whoEvery = std::strtoull(argv[2], &end, 10);
        if (!end || *end != '\0' || whoEvery == 0) {
            std::fprintf(stderr, "dravik-loggen: not a line count: %s\n", argv[2]);
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    std::uint64_t whoNames = 0;
    // --who-names is accepted only right after --who-every and only when exactly the size and file
    // follow it. whoNames stays 0 unless given, and 0 means the default server of 3000.
    if (whoEvery && argc == 5 && std::string(argv[1]) == "--who-names") {
        char *end = nullptr;
        whoNames = std::strtoull(argv[2], &end, 10);
        if (!end || *end != '\0' || whoNames == 0 || whoNames > 65536) {
            std::fprintf(stderr, "dravik-loggen: not a name count (1 to 65536): %s\n", argv[2]);
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: dravik-loggen [--who-every LINES [--who-names NAMES]] SIZE_MB FILE\n");
        return 2;
    }
    char *end = nullptr;
    const double megabytes = std::strtod(argv[1], &end);
    // The negated test rejects NaN as well as negative sizes.
    if (!end || *end != '\0' || !(megabytes >= 0)) {
        std::fprintf(stderr, "dravik-loggen: not a size: %s\n", argv[1]);
        return 2;
    }
    std::FILE *file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    // The size is in MiB and the fraction of a byte is dropped. For example, 1.5 gives 1,572,864
    // bytes.
    const auto limit = static_cast<std::uint64_t>(megabytes * 1024 * 1024);
    LogWriter log(file, limit);
    Random random(0x5eed1e55c0ffeeULL);
    // The large server list is built only when long who lists are on; otherwise it stays empty and
    // is never read.
    const std::vector<std::string> players
        = whoEvery ? serverPlayers(whoNames ? whoNames : 3000) : std::vector<std::string>();
    std::uint64_t nextWho = whoEvery;
    std::string zone = "Qeynos Hills";
    log.line("Welcome to EverQuest!");
    log.line("You have entered " + zone + ".");
    while (!log.full()) {
        log.tick(random);
        if (whoEvery && log.lines() >= nextWho) {
            longWhoList(log, random, players, zone, whoNames != 0);
            nextWho = log.lines() + whoEvery;
            // Skips oneEvent, so a pass that writes a long list writes nothing else; the clock has
            // already moved for it.
            continue;
        }
        oneEvent(log, random, zone, whoEvery == 0);
    }
    // The file is closed even if the final write failed, and either failure gives exit status 1.
    const bool written = log.flush();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
