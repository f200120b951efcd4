// Rules 91-125: the character's own chat and melee, considers, melee by mobs, vendor talk and the
// chat of other players.

#include "dravik/core/line_rules_2_ops.h"

namespace dravik::rules2 {

namespace {

// The damage of a hit: the text after the first " for " of text, up to its first " points"; "0"
// when either is missing.
std::string damageOf(const std::string &text, const std::string &afterFor)
{
    const int f = kst::PosNoCaseUnquoted(afterFor, text);
    if (f < 1)
        return "0";
    const std::string rest = platform::copyFrom(text, f + std::int64_t(afterFor.size()));
    const int p = kst::PosNoCaseUnquoted(" points", rest);
    return p > 0 ? rest.substr(0, static_cast<std::size_t>(p - 1)) : std::string("0");
}

// A hit's damage replaces the maximum when it reads at least as high (text that is no number, "?"
// included, reads as 0).
void raiseMaximum(StatTable &attacks, int row, const std::string &damage)
{
    if (platform::strToIntDef(damage, 0) >= platform::strToIntDef(attacks.cell(row, 3), 0))
        attacks.setCell(row, 3, damage);
}

void countHit(StatTable &attacks, const std::string &name, const std::string &damage)
{
    if (const int row = FindRow(attacks, name)) {
        plusOne(attacks, row, 2);
        raiseMaximum(attacks, row, damage);
    } else {
        AppendRow(attacks, { name, "0", "1", damage });
    }
}

void countMiss(StatTable &attacks, const std::string &name)
{
    if (const int row = FindRow(attacks, name))
        plusOne(attacks, row, 1);
    else
        AppendRow(attacks, { name, "1", "0", "?" });
}

} // namespace

// ---- Rule 100: the character's own melee

void take100(const LineRuleII &, RunState &run)
{
    const std::string &text = run.LineText;
    std::string verb;
    std::string damage;
    bool hit = false;
    if (contains(run, " points of damage") && contains(run, " for ")) {
        hit = true;
        const std::string work = fromChar(text, 5);
        verb = cutAt(work, " ");
        damage = work.find(' ') != std::string::npos ? damageOf(work, " for ") : std::string("0");
    } else if (startsWith(run, "You try to ") && contains(run, ", but miss!")) {
        verb = cutAt(fromChar(text, 12), " ");
    } else {
        run.SpecialAttack.clear();
        return;
    }
    std::string name = Capitalize(verb);
    if (!run.SpecialAttack.empty())
        name += " (" + TitleCase(run.SpecialAttack) + ")";
    name = platform::trim(name);
    writeCompatible(run);
    StatTable &attacks = run.tables[TableId::gYAttacks];
    if (hit)
        countHit(attacks, name, damage);
    else
        countMiss(attacks, name);
    run.SpecialAttack.clear();
}

// ---- Considers (rules 101-110)

void takeConsider(RunState &run, const char *nameEnd, const std::string &word)
{
    if (!IsProperName(run.LineText))
        return;
    writeCompatible(run);
    const int p = kst::PosNoCaseUnquoted(nameEnd, run.LineText);
    const std::string npc = run.LineText.substr(0, static_cast<std::size_t>(p > 0 ? p - 1 : 0));
    StatTable &cons = run.tables[TableId::gCons];
    if (const int row = FindRow(cons, npc)) {
        cons.setCell(row, 0, npc);
        cons.setCell(row, 1, word);
        cons.setCell(row, 2, MergeZone(cons.cell(row, 2), run.facts.CurrentZone));
    } else {
        AppendRow(cons, { npc, word, MergeZone(std::string(), run.facts.CurrentZone) });
    }
}

// Rule 110: the word between "regards you " and the first "--" of the line.
std::string considerWord(const RunState &run)
{
    const std::string &text = run.LineText;
    const int p = kst::PosNoCaseUnquoted("regards you ", text);
    const std::size_t start = static_cast<std::size_t>(p - 1) + 12;
    const std::size_t dashes = text.find("--");
    if (p < 1 || dashes == std::string::npos || dashes < start)
        return std::string();
    return text.substr(start, dashes - start);
}

// ---- Melee by mobs (rules 111-113)

void take111(const LineRuleII &, RunState &run)
{
    run.SpecialAttack.clear();
    const int p = kst::PosNoCaseUnquoted("YOU, but YOU ", run.LineText);
    const std::string work = cutAt(cutAt(fromChar(run.LineText, p + 13), "."), "!");
    const std::string lower = platform::lowerCase(work);
    if (lower == "are protected" || lower == "are invulnerable" || lower == "are already invisible")
        return;
    writeCompatible(run);
    CountOne(run.tables[TableId::gActions], Capitalize(work));
}

void take112(const LineRuleII &, RunState &run)
{
    run.SpecialAttack.clear();
    if (!contains(run, " points of damage"))
        return;
    writeCompatible(run);
    const std::string &text = run.LineText;
    const int p = kst::PosNoCaseUnquoted(" YOU for ", text);
    std::string verb = Capitalize(LastWord(text.substr(0, static_cast<std::size_t>(p - 1))));
    const std::string rest = fromChar(text, p + 9);
    const int points = kst::PosNoCaseUnquoted(" points", rest);
    const std::string damage = points > 0 ? rest.substr(0, static_cast<std::size_t>(points - 1)) : "0";
    if (verb.size() >= 3 && verb.compare(verb.size() - 3, 3, "hes") == 0)
        verb.resize(verb.size() - 2);
    if (!verb.empty() && verb.back() == 's')
        verb.pop_back();
    if (platform::lowerCase(verb) == "healed") {
        CountOne(run.tables[TableId::gEvents], Capitalize(verb));
        return;
    }
    countHit(run.tables[TableId::gMAttacks], verb, damage);
}

void take113(const LineRuleII &, RunState &run)
{
    run.SpecialAttack.clear();
    if (!contains(run, " YOU, but misses"))
        return;
    writeCompatible(run);
    const int p = kst::PosNoCaseUnquoted(" tries to ", run.LineText);
    const std::string verb = Capitalize(cutAt(fromChar(run.LineText, p + 10), " YOU, but misses"));
    countMiss(run.tables[TableId::gMAttacks], verb);
}

// ---- Vendor talk (rules 114-116; the whole line is searched, quoted speech included)

namespace {

void keepVendor(RunState &run, const std::string &vendor)
{
    StatTable &vendors = run.tables[TableId::gVendors];
    if (const int row = FindRow(vendors, vendor))
        vendors.setCell(row, 3, MergeZone(vendors.cell(row, 3), run.facts.CurrentZone));
    else
        AppendRow(vendors, { vendor, "0", "0", MergeZone(std::string(), run.facts.CurrentZone) });
}

std::string textBefore(const std::string &text, const char *phrase)
{
    const int p = kst::PosNoCase(phrase, text);
    return text.substr(0, static_cast<std::size_t>(p > 0 ? p - 1 : 0));
}

// The price and item of "That'll be <money> for the <item>'." and its two other forms.
void takeQuote(RunState &run)
{
    const std::string q = fromChar(run.LineText, kst::PosNoCase(" tells you, ", run.LineText) + 24);
    struct Form
    {
        const char *phrase;
        int skip;
        const char *mark;
    };
    static const std::array<Form, 3> forms = { {
        { " for the ", 9, "" },
        { " for ", 5, "*" },
        { " per ", 5, "" },
    } };
    for (const Form &form : forms) {
        const int f = kst::PosNoCase(form.phrase, q);
        if (f < 1)
            continue;
        run.QuotedPrice = MoneyToCopper(q.substr(0, static_cast<std::size_t>(f - 1)));
        const std::string rest = fromChar(q, f + form.skip);
        if (const int e = kst::PosNoCase("'.", rest); e > 0)
            run.QuotedItem = form.mark + rest.substr(0, static_cast<std::size_t>(e - 1));
        break;
    }
    if (const int rent = kst::PosNoCase(", and the rent ", run.QuotedItem); rent > 0)
        run.QuotedItem.resize(static_cast<std::size_t>(rent - 1));
}

} // namespace

void take114(const LineRuleII &, RunState &run)
{
    run.QuotedItem.clear();
    writeCompatible(run);
    keepVendor(run, textBefore(run.LineText, " says "));
}

void take115(const LineRuleII &, RunState &run)
{
    writeCompatible(run);
    keepVendor(run, textBefore(run.LineText, " tells you, "));
    takeQuote(run);
}

void take116(const LineRuleII &, RunState &run)
{
    writeCompatible(run);
    keepVendor(run, textBefore(run.LineText, " tells you, "));
}

// ---- Rule 125: "sender -> recipient" tells

void take125(const LineRuleII &, RunState &run)
{
    const std::string &text = run.LineText;
    const int p = kst::PosNoCaseUnquoted(" -> ", text);
    const std::string sender = text.substr(0, static_cast<std::size_t>(p - 1));
    const std::string recipient = kst::TextBefore(fromChar(text, p + 4), ' ');
    if (sender == run.facts.CharacterName || recipient == run.facts.CharacterName)
        writeChat(run, run.options.xTell);
}

} // namespace dravik::rules2
