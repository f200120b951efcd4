/*
 * Explains a file of a character's listing by the first rule its lowered names match, and builds
 * the listing's overview text. Rules and Texts are parallel tables: each rule has a number, a test
 * on RuleNames, an advice level and the 1-based number of its text. ExplainFile tries Rules in
 * order, so exact joined names (rules 1 to 21) win over prefix and "log" patterns (22 to 28),
 * which win over bare extensions (29 to 33), then rule 34, which takes every name. FillRuleText
 * fills the chosen text's markers with the names as given.
 */
#include "skorn/core/file_rules.h"

#include "common/text_helpers.h"
#include "platform/text.h"

#include <string_view>

namespace skorn {

namespace {

using N = RuleNames;

// "starts with": the file name begins with prefix, quoted speech not counted.
bool startsWith(const N &x, const char *prefix)
{
    // Going by the comment above, a position of 1 means prefix begins the name; "old_eqlog_a.txt"
    // finds "eqlog_" later, so it fails here and reaches rule 25 through its "log".
    return kst::PosNoCaseUnquoted(prefix, x.fn) == 1;
}

// Any position above 0 counts, so "log" anywhere outside quoted speech matches, as in
// "mylogs.txt", which rule 25 takes.
bool containsLog(const N &x)
{
    return kst::PosNoCaseUnquoted("log", x.fn) > 0;
}

// The rules pass lowercase literals and the comparison keeps case, so an unlowered "EQLOG_A.TXT"
// fails every extension test and only rule 34 takes it.
bool extensionIs(const N &x, const char *extension)
{
    return FileExtension(x.fn) == extension;
}

// The file name is exactly the joined parts.
bool is(const N &x, const std::string &joined)
{
    // An exact, case-sensitive comparison; the joined parts come from the same RuleNames as x.fn,
    // so MakeRuleNames lowers both sides together.
    return x.fn == joined;
}

// The same for a form with the server's older name, which exists only when there is one.
bool isAlias(const N &x, const std::string &joined)
{
    // An empty x.a makes every alias form fail; otherwise rule 3, for example, would match any
    // x.fn equal to x.n followed by "_.ini".
    return !x.a.empty() && x.fn == joined;
}

// clang-format off
const std::array<FileRule, FileRuleCount> Rules = { {
    { 1, [](const N &x) { return is(x, x.n + "_" + x.s + ".opt") || isAlias(x, x.n + "_" + x.a + ".opt"); }, AdviceCaution, 1 },
    { 2, [](const N &x) { return is(x, x.n + "_" + x.s + ".ini"); }, AdviceKeep, 2 },
    { 3, [](const N &x) { return isAlias(x, x.n + "_" + x.a + ".ini"); }, AdviceCaution, 3 },
    { 4, [](const N &x) { return is(x, "ui_" + x.n + "_" + x.s + ".ini"); }, AdviceKeep, 4 },
    { 5, [](const N &x) { return isAlias(x, "ui_" + x.n + "_" + x.a + ".ini"); }, AdviceCaution, 5 },
    { 6, [](const N &x) { return is(x, "bzr_" + x.n + "_" + x.s + ".ini"); }, AdviceKeep, 6 },
    { 7, [](const N &x) { return isAlias(x, "bzr_" + x.n + "_" + x.a + ".ini"); }, AdviceCaution, 7 },
    { 8, [](const N &x) { return is(x, "eqlog_" + x.n + "_" + x.s + ".txt"); }, AdviceCaution, 8 },
    { 9, [](const N &x) { return is(x, "bzrlog_" + x.s + "_" + x.n + ".txt"); }, AdviceCaution, 9 },
    { 10, [](const N &x) { return isAlias(x, "bzrlog_" + x.a + "_" + x.n + ".txt"); }, AdviceCaution, 10 },
    { 11, [](const N &x) { return isAlias(x, "eqlog_" + x.a + "_" + x.n + ".txt"); }, AdviceCaution, 11 },
    { 12, [](const N &x) { return isAlias(x, "eqlog_" + x.n + "_" + x.a + ".txt"); }, AdviceCaution, 12 },
    { 13, [](const N &x) { return is(x, "eqlog_" + x.s + "_" + x.n + ".log") || isAlias(x, "eqlog_" + x.a + "_" + x.n + ".log"); }, AdviceCaution, 13 },
    { 14, [](const N &x) { return is(x, "eqlog_" + x.n + "_" + x.s + ".log"); }, AdviceCaution, 13 },
    { 15, [](const N &x) { return is(x, "eqlog_" + x.n + "_" + x.s + ".html"); }, AdviceMayDelete, 15 },
    { 16, [](const N &x) { return is(x, "eqlog_" + x.s + "_" + x.n + ".html"); }, AdviceMayDelete, 16 },
    { 17, [](const N &x) { return isAlias(x, "eqlog_" + x.n + "_" + x.a + ".html"); }, AdviceMayDelete, 17 },
    { 18, [](const N &x) { return is(x, "chat_eqlog_" + x.n + "_" + x.s + ".txt"); }, AdviceMayDelete, 18 },
    { 19, [](const N &x) { return isAlias(x, "chat_eqlog_" + x.a + "_" + x.n + ".txt"); }, AdviceMayDelete, 19 },
    { 20, [](const N &x) { return isAlias(x, "chat_eqlog_" + x.n + "_" + x.a + ".txt"); }, AdviceMayDelete, 20 },
    { 21, [](const N &x) { return is(x, "oldlog_eqlog_" + x.s + "_" + x.n + ".txt") || isAlias(x, "oldlog_eqlog_" + x.a + "_" + x.n + ".txt"); }, AdviceMayDelete, 21 },
    { 22, [](const N &x) { return startsWith(x, "bzrlog_"); }, AdviceMayDelete, 22 },
    { 23, [](const N &x) { return startsWith(x, "eqlog_") && extensionIs(x, ".txt"); }, AdviceMayDelete, 23 },
    { 24, [](const N &x) { return startsWith(x, "eqlog_") && extensionIs(x, ".log"); }, AdviceMayDelete, 24 },
    { 25, [](const N &x) { return containsLog(x) && extensionIs(x, ".txt"); }, AdviceMayDelete, 25 },
    { 26, [](const N &x) { return containsLog(x) && extensionIs(x, ".log"); }, AdviceMayDelete, 26 },
    { 27, [](const N &x) { return startsWith(x, "eqlog_") && extensionIs(x, ".html"); }, AdviceMayDelete, 27 },
    { 28, [](const N &x) { return containsLog(x) && extensionIs(x, ".html"); }, AdviceMayDelete, 28 },
    { 29, [](const N &x) { return extensionIs(x, ".txt"); }, AdviceMayDelete, 29 },
    { 30, [](const N &x) { return extensionIs(x, ".log"); }, AdviceMayDelete, 30 },
    { 31, [](const N &x) { return extensionIs(x, ".html"); }, AdviceMayDelete, 31 },
    { 32, [](const N &x) { return extensionIs(x, ".opt"); }, AdviceCaution, 32 },
    { 33, [](const N &x) { return extensionIs(x, ".ini"); }, AdviceCaution, 33 },
    { 34, [](const N &) { return true; }, AdviceCaution, 34 },
} };
// clang-format on

const std::array<const char *, FileRuleCount> Texts = {
    // 1
    "{file} may contain character information and options for the character {name} on "
    "{server}.\n\n"
    "Since this information is now contained in the character's .ini file, this file is "
    "probably obsolete. However, it is not known for sure if deleting this file would have any "
    "adverse consequences, so caution is advised.",
    // 2
    "{file} contains character information and options for the character {name} on "
    "{server}.\n\n"
    "Deleting this file for an active character will remove all of that character's "
    "configuration information and hot-keys.\n\n"
    "If you are 100% certain that the character {name} has been deleted on {server}, and you "
    "wish to remove this file, it is recommended that you Delete All files for this character "
    "instead.",
    // 3
    "{file} contains character information and options for the character {name} on "
    "{server}.\n\n"
    "This form of this configuration file is now obsolete.\n\n"
    "It is recommended that you log into EQ with this character so that it will be converted "
    "to the new file that is now used to store character information.",
    // 4
    "{file} contains User Interface information and options for the character {name} on "
    "{server}.\n\n"
    "Deleting this file for an active character will remove all of that character's window "
    "positions and other UI information.\n\n"
    "If you are 100% certain that the character {name} has been deleted on {server}, and you "
    "wish to remove this file, it is recommended that you Delete All files for this character "
    "instead.",
    // 5
    "{file} contains User Interface information and options for the character {name} on "
    "{server}.\n\n"
    "This form of this configuration file is now obsolete.\n\n"
    "It is recommended that you log into EQ with this character so that it will be converted "
    "to the new file that is now used to store character information.",
    // 6
    "{file} contains Bazaar pricing information for the character {name} on {server}.\n\n"
    "Deleting this file for an active character will remove all trade items and prices for "
    "that character.\n\n"
    "If you are 100% certain that the character {name} has been deleted on {server}, and you "
    "wish to remove this file, it is recommended that you Delete All files for this character "
    "instead.",
    // 7
    "{file} contains Bazaar pricing information for the character {name} on {server}.\n\n"
    "This form of this configuration file is now obsolete.\n\n"
    "It is recommended that you log into EQ with this character so that it will be converted "
    "to the new file that is now used to store character information.",
    // 8
    "{file} contains the primary log file for the character {name} on {server}.\n\n"
    "Deleting this file will lose all of the previously logged information for this character, "
    "including information used by the Dravik utility.",
    // 9
    "{file} contains the Bazaar log file for the character {name} on {server}.\n\n"
    "Deleting this file will lose all of the previously logged trader information for this "
    "character, including information used by the Tallyglass utility.",
    // 10
    "{file} contains an older Bazaar log file for the character {name} on {server}.\n\n"
    "Deleting this file will lose all of the previously logged information for this character, "
    "including information that may be used by the Tallyglass utility.\n\n"
    "It is recommended that you run the Mendrel to merge the old and new log files.",
    // 11
    "{file} contains a much older primary log file for the character {name} on {server}.\n\n"
    "Deleting this file will lose all of the previously logged information for this character, "
    "including information that may be used by the Dravik utility.\n\n"
    "It is recommended that you run the Mendrel to merge the old and new log files.",
    // 12
    "{file} contains an older primary log file for the character {name} on {server}.\n\n"
    "Deleting this file will lose all of the previously logged information for this character, "
    "including information that may be used by the Dravik utility.\n\n"
    "It is recommended that you run the Mendrel to merge the old and new log files.",
    // 13 (rules 13 and 14)
    "{file} appears to contain a copy of the primary log file for the character {name} on "
    "{server} (as written by some real-time log parsers).\n\n"
    "Deleting this file may lose all of the previously logged information for this character, "
    "including information used by the Dravik utility.",
    // 14 (not used: rule 14 shows text 13)
    "{file} appears to contain a copy of the primary log file for the character {name} on "
    "{server} (as written by some real-time log parsers).\n\n"
    "Deleting this file may lose all of the previously logged information for this character, "
    "including information used by the Dravik utility.",
    // 15
    "{file} contains the html log report for the character {name} on {server}.\n\n"
    "This file may be safely deleted.\n\n"
    "It can be regenerated at any time by running the Dravik utility, as long as the primary "
    "log file for this character exists.",
    // 16
    "{file} contains a much older html log report for the character {name} on {server}.\n\n"
    "This file may be safely deleted.\n\n"
    "It can be regenerated at any time by running the Dravik utility, as long as the primary "
    "log file for this character exists.",
    // 17
    "{file} contains an older html log report for the character {name} on {server}.\n\n"
    "This file may be safely deleted.\n\n"
    "It can be regenerated at any time by running the Dravik utility, as long as the primary "
    "log file for this character exists.",
    // 18
    "{file} contains the chat log for the character {name} on {server}, which is created by "
    "the Dravik utility when shrinking a Log file.\n\n"
    "If you do not wish to keep a log of chat messages for this character, this file may be "
    "deleted.\n\n",
    // 19
    "{file} contains a much older chat log for the character {name} on {server}, which was "
    "created by the Dravik utility when shrinking a Log file.\n\n"
    "If you do not wish to keep a log of chat messages for this character, this file may be "
    "deleted.\n\n",
    // 20
    "{file} contains an older chat log for the character {name} on {server}, which was created "
    "by the Dravik utility when shrinking a Log file.\n\n"
    "If you do not wish to keep a log of chat messages for this character, this file may be "
    "deleted.\n\n",
    // 21
    "{file} contains a backup log file for the character {name} on {server}, which is created "
    "by the Dravik utility when shrinking a Log file.\n\n"
    "If you do not wish to keep a backup of this character's original log file, this file may "
    "be deleted.\n\n",
    // 22
    "{file} appears to be a Bazaar log file for the character {name} on {server}.\n\n"
    "This is not the primary Bazaar log file for this character, but may contain a backup of "
    "an earlier log file.\n\n"
    "Delete at your own discretion.",
    // 23
    "{file} appears to be a log file for the character {name} on {server}.\n\n"
    "This is not the primary log file for this character, but may contain a backup of an "
    "earlier log file.\n\n"
    "Delete at your own discretion.",
    // 24
    "{file} appears to be a log file for the character {name} on {server} (as written by some "
    "real-time log parsers).\n\n"
    "This is not the primary log file for this character, but may contain a backup of an "
    "earlier log file.\n\n"
    "Delete at your own discretion.",
    // 25
    "{file} appears to be a log file.\n\n"
    "This is not a primary log file, but may contain a backup of an earlier log file.\n\n"
    "Delete at your own discretion.",
    // 26
    "{file} appears to be a log file (as written by some real-time log parsers).\n\n"
    "This is not a primary log file, but may contain a backup of an earlier log file.\n\n"
    "Delete at your own discretion.",
    // 27
    "{file} appears to be an html log report for the character {name} on {server}, as "
    "generated by the Dravik.\n\n"
    "This file may contain a backup of an earlier log report.\n\n"
    "Delete at your own discretion.",
    // 28
    "{file} appears to be an html report, as generated by the Dravik.This file may contain a "
    "backup of an earlier log report.\n\n"
    "Delete at your own discretion.",
    // 29
    "{file} is an unknown text file.\n\n"
    "Delete at your own discretion.",
    // 30
    "{file} is an unknown log file.\n\n"
    "Delete at your own discretion.",
    // 31
    "{file} is an unknown html hypertext document.\n\n"
    "Delete at your own discretion.",
    // 32
    "{file} is an unknown options file.\n\n"
    "Although this is not the primary information and options file for this character, it may "
    "contain important information.\n\n"
    "It is not recommended that you delete this file.",
    // 33
    "{file} is an unknown configuration file.\n\n"
    "Although this is not the primary information and options file for this character, it may "
    "contain important information.\n\n"
    "It is not recommended that you delete this file.",
    // 34
    "{file} is an unknown type of file.\n\n"
    "It is not recommended that you delete this file.",
};

} // namespace

// Returned by reference to a namespace-scope constant, so the reference stays valid for the whole
// run. Rules 1, 13 and 21 accept both of their forms in one test, and rules 13 and 14 share text
// 13.
const std::array<FileRule, FileRuleCount> &FileRules()
{
    return Rules;
}

// A text is found at its number minus one; text 14 stays, though no rule names it, so that every
// later text keeps its place.
const std::array<const char *, FileRuleCount> &FileRuleTexts()
{
    return Texts;
}

std::string FileExtension(const std::string &fileName)
{
    // The last dot starts the extension and is part of it: "a.tar.txt" gives ".txt", "notes" gives
    // "", "name." gives "." and ".ini" is all extension.
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

RuleNames MakeRuleNames(
    const std::string &file, const std::string &name, const std::string &serverKey, const std::string &alias)
{
    // Each of the four parts is lowered as given; an empty alias stays empty, which isAlias reads
    // as there being none.
    return { platform::lowerCase(file), platform::lowerCase(name), platform::lowerCase(serverKey),
        platform::lowerCase(alias) };
}

std::string FillRuleText(
    const std::string &text, const std::string &file, const std::string &name, const std::string &server)
{
    // Each marker refers to its value without copying it, which is sound because the markers live
    // only within this call.
    struct Marker
    {
        std::string_view marker;
        const std::string &value;
    };
    const Marker markers[] = { { "{file}", file }, { "{name}", name }, { "{server}", server } };
    std::string result;
    // Only a capacity estimate, for the file named twice and the name and server up to four times
    // each; more uses just grow the string.
    result.reserve(text.size() + 2 * file.size() + 4 * (name.size() + server.size()));
    const std::string_view rest(text);
    std::size_t at = 0;
    // at advances past a whole marker or past one byte, so the loop takes at most text.size()
    // steps.
    while (at < rest.size()) {
        bool replaced = false;
        // A '{' that begins no marker, as in "{x}" or a "{nam" cut by the end, is copied as it is;
        // substr returns the shorter rest there.
        if (rest[at] == '{') {
            for (const Marker &m : markers) {
                // None of the markers is a prefix of another, so at most one can match at a given
                // '{'.
                if (rest.substr(at, m.marker.size()) == m.marker) {
                    // The value is appended without being scanned again, so a file named
                    // "{name}.txt" shows as it is.
                    result += m.value;
                    at += m.marker.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += rest[at++];
    }
    return result;
}

// The rule is chosen from names alone; file, name and server only fill the text, and nothing
// checks that they belong to the same file.
FileExplanation ExplainFile(
    const std::string &file, const std::string &name, const std::string &server, const RuleNames &names)
{
    // The first match wins: a name that matches rule 8's exact form never reaches rule 23, though
    // it also starts with "eqlog_" and ends in ".txt".
    for (const FileRule &rule : Rules) {
        // The tests get the lowered names, while the text is filled from file, name and server as
        // passed, so the shown text keeps their case.
        if (rule.test(names))
            return { rule.number, rule.level,
                FillRuleText(Texts[std::size_t(rule.text - 1)], file, name, server) };
    }
    return {}; // not reached: the last rule takes any name
}

// numericServer takes precedence: oldLogs adds its paragraph only when numericServer is false, and
// with both false the text ends after the click hint.
std::string OverviewText(const std::string &name, const std::string &server, bool numericServer, bool oldLogs)
{
    std::string text = "This list contains files associated with the character " + name + " on " + server
        + ".\n\nClick on any file for more information.";
    if (numericServer) {
        // The added paragraphs start after three newlines, one more than the base text's own
        // paragraph break; this one names the character and server again.
        text += "\n\n\nThis server number for this character appears to be obsolete.\n\n"
                "It is recommended that you log into EQ with this character so that its files will be "
                "converted to the formats.\n\n"
                "If you are 100% certain that the character "
            + name + " has been deleted on " + server
            + ", you may want to Delete All files for this character.";
    } else if (oldLogs) {
        text += "\n\n\nThis character appears to have one or more old log files.\n\n"
                " It is recommended that you run the Mendrel in order to  merge the older information with "
                "the character's current data.";
    }
    return text;
}

} // namespace skorn
