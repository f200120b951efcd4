// Rules 100-125 that do more than save one chat line: the character's own melee, considers, melee
// by mobs, vendor talk and the "sender -> recipient" tells.

#include "dravik/core/line_rules_2_ops.h"
#include "dravik/core/line_rules_2_scan.h"

#include <algorithm>
#include <array>

namespace dravik::rules2 {

namespace {

// The text before the first " points" of text (found as by *cut at*); "0" when there is none.
std::string_view damageBeforePoints(std::string_view text)
{
    const int p = PosUnquoted(" points", text);
    return p > 0 ? text.substr(0, static_cast<std::size_t>(p - 1)) : std::string_view("0");
}

// A hit's damage becomes the maximum when it reads at least as high (text that is no number, "?"
// included, reads as 0).
void raiseMaximum(StatTable &attacks, int row, std::string_view damage)
{
    // strToIntDef(text, 0), read quickly where the text is a plain count, as nearly all are.
    const auto value = [](std::string_view text) -> std::int64_t {
        std::int64_t plain = 0;
        return ReadPlainCount(text, plain) ? plain : platform::strToIntDef(text, 0);
    };
    if (value(damage) >= value(attacks.cell(row, 3)))
        attacks.setCell(row, 3, damage);
}

// gYAttacks and gMAttacks: Misses, Hits, Max Damage.
void countHit(StatTable &attacks, std::string_view name, std::string_view damage)
{
    if (const int row = FindRow(attacks, name)) {
        plusOne(attacks, row, 2);
        raiseMaximum(attacks, row, damage);
    } else {
        attacks.appendCells({ name, "0", "1", damage });
    }
}

void countMiss(StatTable &attacks, std::string_view name)
{
    if (const int row = FindRow(attacks, name))
        plusOne(attacks, row, 1);
    else
        attacks.appendCells({ name, "1", "0", "?" });
}

// Capitalize(text), turning text itself into the result.
void capitalizeInPlace(std::string &text)
{
    if (text.empty())
        return;
    if (text.size() > 256)
        text.resize(256);
    text.front() = platform::upperChar(text.front());
}

// 0-based index of the first needle (lower case) in lower from index from on; npos when none.
std::size_t findLower(std::string_view lower, const Needle &needle, std::size_t from = 0)
{
    const int p = FindInLowerCase(lower, needle, from);
    return p > 0 ? static_cast<std::size_t>(p - 1) : std::string_view::npos;
}

constexpr Needle PointsOfDamage(" points of damage");
constexpr Needle For(" for ");
constexpr Needle Points(" points");
constexpr Needle YouFor(" you for ");

enum class Melee { Neither, Hit, Miss };

// Rule 100's hit or miss, its verb and, for a hit, its damage ("0" when it is missing), a view of
// the line.
Melee readMelee(const RunState &run, const RuleLine &line, std::string &verb, std::string_view &damage)
{
    const std::string_view text = run.LineText;
    const std::size_t start = std::min<std::size_t>(4, text.size());
    const std::string_view work = text.substr(start, MaxRestLength); // from character 5
    damage = "0";
    // No quoted speech in the line is by far the most common case: nothing is cut from the
    // searched texts, and the line is lower-cased already.
    const bool unquoted = line.unquotedLength() == text.size();
    bool hit;
    if (line.phraseSetKnown()) {
        // Found with the line's other phrases, ahead of the run.
        constexpr SoughtSet HitPhrases = bit(Sought::PointsOfDamage) | bit(Sought::For);
        hit = (SoughtIn(line) & HitPhrases) == HitPhrases;
    } else if (unquoted) {
        hit = findLower(line.lower(), PointsOfDamage) != std::string_view::npos
            && findLower(line.lower(), For) != std::string_view::npos;
    } else {
        hit = ContainsUnquoted(line, " points of damage") > 0 && ContainsUnquoted(line, " for ") > 0;
    }
    if (hit && unquoted) {
        const std::string_view lowerWork = line.lower().substr(start, work.size());
        const std::size_t blank = lowerWork.find(' ');
        verb.assign(work.substr(0, blank));
        if (blank == std::string_view::npos)
            return Melee::Hit;
        const std::size_t forAt = findLower(lowerWork, For);
        if (forAt == std::string_view::npos)
            return Melee::Hit;
        const std::size_t from = forAt + 5;
        const std::size_t points = findLower(lowerWork, Points, from);
        if (points != std::string_view::npos)
            damage = work.substr(from, points - from);
        return Melee::Hit;
    }
    if (hit) {
        verb.assign(CutAtView(work, " "));
        if (work.find(' ') != std::string_view::npos) {
            if (const int f = PosUnquoted(" for ", work); f > 0)
                damage = damageBeforePoints(FromCharacterView(work, f + 5));
        }
        return Melee::Hit;
    }
    if (StartsWith(line, "You try to ") && ContainsUnquoted(line, ", but miss!") > 0) {
        verb.assign(CutAtView(FromCharacterView(text, 12), " "));
        return Melee::Miss;
    }
    return Melee::Neither;
}

} // namespace

void ownMelee(RunState &run)
{
    std::string verb;
    std::string_view damage;
    const Melee melee = readMelee(run, run.ruleLine(), verb, damage);
    if (melee == Melee::Neither) {
        run.SpecialAttack.clear();
        return;
    }
    std::string &name = verb;
    capitalizeInPlace(name);
    if (!run.SpecialAttack.empty())
        name += " (" + TitleCase(run.SpecialAttack) + ")";
    if (!name.empty()
        && (static_cast<unsigned char>(name.front()) <= ' '
            || static_cast<unsigned char>(name.back()) <= ' '))
        name = platform::trim(name);
    writeCompatible(run);
    StatTable &attacks = run.tables[TableId::gYAttacks];
    if (melee == Melee::Hit)
        countHit(attacks, name, damage);
    else
        countMiss(attacks, name);
    run.SpecialAttack.clear();
}

void consider(RunState &run, std::string_view nameEnd, const std::string &word)
{
    if (!IsProperName(run.LineText))
        return;
    writeCompatible(run);
    // The blank before the name-end word stays part of the name.
    const std::string npc = FirstCharacters(run.LineText, ContainsUnquoted(run.ruleLine(), nameEnd) - 1);
    StatTable &cons = run.tables[TableId::gCons];
    if (const int row = FindRow(cons, npc)) {
        cons.setCell(row, 0, npc);
        cons.setCell(row, 1, word);
        MergeZoneInCell(cons, row, 2, run.facts.CurrentZone);
    } else {
        cons.appendCells({ npc, word, NewZoneList(run.facts.CurrentZone) });
    }
}

void considerInOwnWords(RunState &run)
{
    // The word runs from right after "regards you " to just before the first "--" of the line; a
    // blank before the "--" belongs to it. Empty when no "--" follows.
    const std::string_view text = run.LineText;
    const int start = ContainsUnquoted(run.ruleLine(), "regards you ") + 12;
    const std::size_t dashes = text.find("--");
    const int end = dashes == std::string_view::npos ? 0 : static_cast<int>(dashes) + 1;
    consider(run, "regards", Characters(text, start, end - 1));
}

void mobAvoided(RunState &run)
{
    run.SpecialAttack.clear();
    const int p = ContainsUnquoted(run.ruleLine(), "YOU, but YOU ");
    const std::string work = CutAt(CutAt(FromCharacter(run.LineText, p + 13), "."), "!");
    const std::string lower = platform::lowerCase(work);
    if (lower == "are protected" || lower == "are invulnerable" || lower == "are already invisible")
        return;
    writeCompatible(run);
    CountOne(run.tables[TableId::gActions], Capitalize(work));
}

void mobHit(RunState &run)
{
    run.SpecialAttack.clear();
    const RuleLine &line = run.ruleLine();
    if ((SoughtIn(line) & bit(Sought::PointsOfDamage)) == 0)
        return;
    writeCompatible(run);
    const std::string_view text = run.LineText;
    std::string verb;
    std::string_view damage = "0"; // a view of the line
    const std::size_t you
        = line.unquotedLength() == text.size() ? findLower(line.lower(), YouFor) : std::string_view::npos;
    if (you != std::string_view::npos) {
        // No quoted speech: the lower-cased line is searched as it is.
        const std::string_view before = text.substr(0, you);
        const std::size_t blank = before.rfind(' ');
        verb.assign(blank == std::string_view::npos || blank + 1 == before.size() ? before : before.substr(blank + 1));
        capitalizeInPlace(verb);
        const std::string_view rest = text.substr(you + 9, MaxRestLength); // from character P + 9
        const std::size_t points = findLower(line.lower().substr(you + 9, rest.size()), Points);
        if (points != std::string_view::npos)
            damage = rest.substr(0, points);
    } else {
        const int p = ContainsUnquoted(line, " YOU for ");
        verb = Capitalize(LastWord(FirstCharacters(text, p - 1)));
        damage = damageBeforePoints(FromCharacterView(text, p + 9));
    }
    // Bashes gives Bash, Hits gives Hit.
    if (verb.size() >= 3 && verb.compare(verb.size() - 3, 3, "hes") == 0)
        verb.resize(verb.size() - 2);
    if (!verb.empty() && verb.back() == 's')
        verb.pop_back();
    if (platform::sameText(verb, "healed")) {
        CountOne(run.tables[TableId::gEvents], Capitalize(verb));
        return;
    }
    countHit(run.tables[TableId::gMAttacks], verb, damage);
}

void mobMissed(RunState &run)
{
    run.SpecialAttack.clear();
    if ((SoughtIn(run.ruleLine()) & bit(Sought::ButMisses)) == 0)
        return;
    writeCompatible(run);
    const int p = ContainsUnquoted(run.ruleLine(), " tries to ");
    std::string verb(CutAtView(FromCharacterView(run.LineText, p + 10), " YOU, but misses"));
    capitalizeInPlace(verb);
    countMiss(run.tables[TableId::gMAttacks], verb);
}

namespace {

// Rules 114-116: the vendor's row, and the zone where it was met.
void keepVendor(RunState &run, std::string_view before)
{
    const std::string_view vendor = UpToWholeView(run.LineText, before);
    StatTable &vendors = run.tables[TableId::gVendors];
    if (const int row = FindRow(vendors, vendor))
        MergeZoneInCell(vendors, row, 3, run.facts.CurrentZone);
    else
        vendors.appendCells({ vendor, "0", "0", NewZoneList(run.facts.CurrentZone) });
}

// The price and the item of "That'll be <money> for the <item>'." and its two other forms.
void takeQuote(RunState &run)
{
    struct Form
    {
        std::string_view phrase;
        std::string_view mark; // put before the item
    };
    static constexpr std::array<Form, 3> forms = { {
        { " for the ", "" },
        { " for ", "*" },
        { " per ", "" },
    } };
    const std::string_view q
        = FromCharacterView(run.LineText, ContainsWholeLine(run.ruleLine(), " tells you, ") + 24);
    for (const Form &form : forms) {
        const int f = PosWhole(form.phrase, q);
        if (f < 1)
            continue;
        run.QuotedPrice = MoneyToCopper(q.substr(0, static_cast<std::size_t>(f - 1)));
        const std::string_view rest = FromCharacterView(q, f + static_cast<int>(form.phrase.size()));
        // The game closes the quote after the full stop (".'"); the item ends at whichever of the
        // two marks comes first.
        const int apostropheFirst = PosWhole("'.", rest);
        const int stopFirst = PosWhole(".'", rest);
        const int e = apostropheFirst > 0 && (stopFirst < 1 || apostropheFirst < stopFirst) ? apostropheFirst
                                                                                             : stopFirst;
        if (e > 0)
            run.QuotedItem.assign(form.mark).append(rest.substr(0, static_cast<std::size_t>(e - 1)));
        break;
    }
    if (const int rent = PosWhole(", and the rent ", run.QuotedItem); rent > 0)
        run.QuotedItem.resize(static_cast<std::size_t>(rent - 1));
}

} // namespace

bool shopWelcomeTest(const RunState &run, const RuleLine &line)
{
    return (SoughtIn(line) & bit(Sought::ShopWelcome)) != 0
        && ContainsWholeLine(line, " says 'Welcome to my shop, " + run.facts.CharacterName) > 0;
}

void shopWelcome(RunState &run)
{
    run.QuotedItem.clear();
    writeCompatible(run);
    keepVendor(run, " says ");
}

void priceQuote(RunState &run)
{
    writeCompatible(run);
    keepVendor(run, " tells you, ");
    takeQuote(run);
}

bool offerTest(const RunState &, const RuleLine &line)
{
    return (SoughtIn(line) & (bit(Sought::Offer) | bit(Sought::OfferQuoted))) != 0;
}

void offer(RunState &run)
{
    writeCompatible(run);
    keepVendor(run, " tells you, ");
}

void arrowTell(RunState &run)
{
    const int p = ContainsUnquoted(run.ruleLine(), " -> ");
    const std::string sender = FirstCharacters(run.LineText, p - 1);
    const std::string after = FromCharacter(run.LineText, p + 4);
    // "Sender -> Recipient: text": the recipient ends at its blank, without the colon before it.
    std::string recipient = after.substr(0, after.find(' '));
    if (!recipient.empty() && recipient.back() == ':')
        recipient.pop_back();
    if (sender == run.facts.CharacterName || recipient == run.facts.CharacterName)
        writeChat(run, run.options.xTell);
}

} // namespace dravik::rules2
