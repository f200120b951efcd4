#pragma once

// The explanation of one file of a character: an ordered table of file-name rules, each with a
// test, an advice level and a text. The first rule whose test holds explains the file.

#include <array>
#include <string>

namespace skorn {

// How safe it is to delete a file.
constexpr int AdviceKeep = 0;
constexpr int AdviceCaution = 1;
constexpr int AdviceMayDelete = 2;

// The lower-cased names the rules compare: the file name, the character's name, its server key
// and that key's older form in file names (empty when it has none).
struct RuleNames
{
    std::string fn;
    std::string n;
    std::string s;
    std::string a;
};

struct FileRule
{
    int number;
    bool (*test)(const RuleNames &names);
    int level;
    int text; // number of the text in FileRuleTexts
};

constexpr int FileRuleCount = 34;

// The rules in the order they are tried; the last takes any name.
const std::array<FileRule, FileRuleCount> &FileRules();

// The texts, FileRuleTexts()[k - 1] being text k. "{file}", "{name}" and "{server}" stand for the
// file as listed, the character's name and the server's display name.
const std::array<const char *, FileRuleCount> &FileRuleTexts();

struct FileExplanation
{
    int rule = 0;
    int level = AdviceKeep;
    std::string text;
};

// Lower-cases the values (A to Z only) into the names the rules compare.
RuleNames MakeRuleNames(
    const std::string &file, const std::string &name, const std::string &serverKey, const std::string &alias);

// The first rule that takes file, its level, and its text filled in.
FileExplanation ExplainFile(
    const std::string &file, const std::string &name, const std::string &server, const RuleNames &names);

// Fills "{file}", "{name}" and "{server}" of a text in one pass, so that a value which itself holds
// such a marker is shown as it stands.
std::string FillRuleText(
    const std::string &text, const std::string &file, const std::string &name, const std::string &server);

// The text shown while no file of a non-empty list is selected. numericServer: the server key is an
// integer text; oldLogs: Mendrel is offered.
std::string OverviewText(
    const std::string &name, const std::string &server, bool numericServer, bool oldLogs);

// The extension of a file name from its last ".", the dot included; empty without a dot.
std::string FileExtension(const std::string &fileName);

} // namespace skorn
