// Saves compared with golden files: each starts from a game file and an editor file with comments,
// CR LF line ends and foreign sections, and must change only the lines its edit concerns.

#include "editor_fixture.h"

#include "vantor/core/channel_list.h"

#include <functional>

using namespace vantor_tests;
using vantor::Editor;

namespace {

// Runs one parameterized gtest per entry of the case table. Each case edits the editor returned by
// load(), which may pre-set the scripted questions, and the test then checks that no errors were
// raised. A file the case marks as changed must match the golden file named after the case; an
// unmarked file must still equal its untouched fixture.
struct GoldenCase
{
    // Also serves as the test name suffix and the golden file prefix: "colour_changed" is compared
    // with colour_changed.eqclient.ini and colour_changed.Vantor.ini.
    const char *name;
    std::function<void(Editor &, ScriptedQuestions &)> edit;
    // These two flags cover eqclient.ini and Vantor.ini in turn: true means a golden comparison,
    // and false means the file must still equal the untouched fixture.
    bool clientChanges;
    bool vantorChanges;
};

const GoldenCase GoldenCases[] = {
    { "unchanged", [](Editor &e, ScriptedQuestions &) { e.Save(); }, false, false },
    { "switch_ticked",
        [](Editor &e, ScriptedQuestions &) {
            e.setSwitch(vantor::Switch::Log, true);
            e.Save();
        },
        true, false },
    // Line 1 at scroll position 4 is chat type 6; the colours stop being the scheme "Soft Tones".
    { "colour_changed",
        [](Editor &e, ScriptedQuestions &) {
            e.setScrollPosition(4);
            e.setLineColour(1, 0x102030);
            e.Save();
        },
        true, true },
    { "reset_saved",
        [](Editor &e, ScriptedQuestions &) {
            e.Reset();
            e.Save();
        },
        true, true },
    { "scheme_saved",
        [](Editor &e, ScriptedQuestions &q) {
            e.setLineColour(0, 0x0000FF);
            q.name = "Evening Blue";
            e.SaveScheme(q);
        },
        false, true },
    { "scheme_replaced",
        [](Editor &e, ScriptedQuestions &q) {
            e.setLineColour(2, 0x00FF00);
            q.name = "night hunter";
            // Holds the yes/no replies the scheme save may ask for. One true is given because this
            // name differs only in case from the scheme applied as "Night Hunter".
            q.answers = { true };
            e.SaveScheme(q);
        },
        false, true },
    { "scheme_applied",
        [](Editor &e, ScriptedQuestions &) {
            e.ApplyScheme(1); // Night Hunter
            e.Save();
        },
        true, true },
    { "scheme_deleted",
        [](Editor &e, ScriptedQuestions &q) {
            e.ApplyScheme(2); // Soft Tones
            q.answers = { true };
            e.DeleteScheme(q);
        },
        false, true },
    { "channels_edited",
        [](Editor &e, ScriptedQuestions &) {
            // Drops the first channel, appends one, and hands the joined text to acceptChannels
            // before saving, so only eqclient.ini may change.
            std::vector<std::string> channels = vantor::SplitChannels(e.autoJoin);
            channels.erase(channels.begin());
            channels.push_back("guildraid");
            e.acceptChannels(vantor::JoinChannels(channels));
            e.Save();
        },
        true, false },
};

class GoldenTest : public EditorFixture, public ::testing::WithParamInterface<GoldenCase>
{
};

} // namespace

TEST_P(GoldenTest, writesOnlyWhatTheEditChanged)
{
    const GoldenCase &c = GetParam();
    ScriptedQuestions questions;
    c.edit(load(), questions);
    // Any error reported through the questions object fails the case, even when both files match.
    EXPECT_TRUE(questions.errors.empty());
    if (c.clientChanges)
        expectGolden(client(), std::string(c.name) + ".eqclient.ini");
    else
        EXPECT_TRUE(client() == fixture("eqclient.ini")) << "eqclient.ini changed";
    if (c.vantorChanges)
        expectGolden(vantorIni(), std::string(c.name) + ".Vantor.ini");
    else
        EXPECT_TRUE(vantorIni() == fixture("Vantor.ini")) << "Vantor.ini changed";
}

// Names each instance after its case, for example
// Saves/GoldenTest.writesOnlyWhatTheEditChanged/unchanged. Case names must therefore be unique and
// contain only characters gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(Saves, GoldenTest, ::testing::ValuesIn(GoldenCases),
    [](const ::testing::TestParamInfo<GoldenCase> &caseInfo) { return std::string(caseInfo.param.name); });
