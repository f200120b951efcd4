#include "platform/ini_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using platform::IniDocument;

namespace {

struct Edit
{
    enum class Op { Set, Delete, Erase } op;
    const char *section;
    const char *key = "";
    const char *value = "";
};

// Everything a read finds in doc is what a read of its bytes, parsed afresh, finds: the index kept
// up to date by the edits agrees with one built from scratch. names: the names the edits used.
void expectIndexAgreesWithTheBytes(
    const IniDocument &doc, const std::set<std::string> &sectionNames, const std::set<std::string> &keyNames)
{
    const std::string bytes = doc.bytes();
    const IniDocument fresh = IniDocument::parse(bytes);
    SCOPED_TRACE(testing::PrintToString(bytes));
    ASSERT_EQ(doc.sectionNames(), fresh.sectionNames());
    std::set<std::string> sections = sectionNames;
    std::set<std::string> keys = keyNames;
    for (const std::string &section : fresh.sectionNames()) {
        sections.insert(section);
        for (const std::string &key : fresh.keyNames(section))
            keys.insert(key);
    }
    for (const std::string &section : sections) {
        EXPECT_EQ(doc.keyNames(section), fresh.keyNames(section)) << section;
        EXPECT_EQ(doc.keyValueLines(section), fresh.keyValueLines(section)) << section;
        for (const std::string &key : keys)
            EXPECT_EQ(doc.value(section, key), fresh.value(section, key)) << section << " / " << key;
    }
}

struct IndexCase
{
    const char *name;
    const char *before;
    std::vector<Edit> edits;
    const char *after;
    // Reads after the edits: section, key, value (nullptr: no such key).
    std::vector<std::array<const char *, 3>> reads;
};

class IniIndexTest : public testing::TestWithParam<IndexCase>
{
};

TEST_P(IniIndexTest, EditsKeepTheIndexRight)
{
    const IndexCase &c = GetParam();
    IniDocument doc = IniDocument::parse(c.before);
    std::set<std::string> sections;
    std::set<std::string> keys;
    for (const Edit &edit : c.edits) {
        switch (edit.op) {
        case Edit::Op::Set:
            doc.setValue(edit.section, edit.key, edit.value);
            break;
        case Edit::Op::Delete:
            doc.deleteKey(edit.section, edit.key);
            break;
        case Edit::Op::Erase:
            doc.eraseSection(edit.section);
            break;
        }
        sections.insert(edit.section);
        keys.insert(edit.key);
        expectIndexAgreesWithTheBytes(doc, sections, keys);
    }
    EXPECT_EQ(doc.bytes(), c.after);
    for (const auto &[section, key, value] : c.reads) {
        EXPECT_EQ(doc.value(section, key), value ? std::optional<std::string>(value) : std::nullopt)
            << section << " / " << key;
    }
}

using Op = Edit::Op;

const IndexCase indexCases[] = {
    { "duplicateKeysFirstWins", "[A]\r\nk=1\r\nK=2\r\nj=0\r\n",
        { { Op::Set, "A", "k", "10" }, { Op::Delete, "A", "K" }, { Op::Set, "a", "k", "20" },
            { Op::Delete, "A", "k" }, { Op::Set, "A", "k", "3" } },
        "[A]\r\nj=0\r\nk=3\r\n", { { "A", "k", "3" }, { "A", "j", "0" } } },
    { "deleteThenSetGoesAfterTheLastKey", "[A]\r\na=1\r\nb=2\r\n;note\r\n\r\n[B]\r\nx=1\r\n",
        { { Op::Delete, "A", "b" }, { Op::Set, "A", "c", "3" }, { Op::Delete, "A", "c" },
            { Op::Delete, "A", "a" }, { Op::Set, "A", "d", "4" } },
        "[A]\r\nd=4\r\n;note\r\n\r\n[B]\r\nx=1\r\n",
        { { "A", "a", nullptr }, { "A", "d", "4" }, { "B", "x", "1" } } },
    { "eraseSectionThenSet", "[A]\r\nk=1\r\n;keep\r\n[B]\r\nj=1\r\n[a]\r\nk=2\r\n",
        { { Op::Erase, "A" }, { Op::Set, "A", "n", "5" }, { Op::Erase, "a" }, { Op::Set, "A", "k", "6" } },
        ";keep\r\n[B]\r\nj=1\r\n[A]\r\nk=6\r\n",
        { { "A", "k", "6" }, { "A", "n", nullptr }, { "B", "j", "1" } } },
    { "erasedSectionShowsTheNextOfItsName", "[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n",
        { { Op::Erase, "a" }, { Op::Set, "A", "m", "4" } }, "[a]\r\nk=2\r\nj=3\r\nm=4\r\n",
        { { "A", "k", "2" }, { "A", "m", "4" } } },
    { "namesIgnoreCaseAndSpaces", "[ Main ]\r\n\t Key \t= 1\r\n",
        { { Op::Set, " main ", "KEY ", "2" }, { Op::Set, "MAIN", "other", "3" },
            { Op::Delete, "main", " key" }, { Op::Set, "Main", "\tkey", "4" } },
        "[ Main ]\r\nother=3\r\n\tkey=4\r\n", { { "main", "KEY", "4" }, { "Main", "OTHER", "3" } } },
    { "keyThatReadsAsAHeaderSplitsTheSection", "[A]\r\nk=1\r\n;c\r\n[B]\r\nj=1\r\n",
        { { Op::Set, "A", "[X", "1" }, { Op::Set, "A", "m", "2" }, { Op::Set, "X=1", "y", "3" },
            { Op::Set, "B", "j", "2" } },
        "[A]\r\nk=1\r\nm=2\r\n[X=1\r\ny=3\r\n;c\r\n[B]\r\nj=2\r\n",
        { { "X=1", "y", "3" }, { "A", "m", "2" } } },
    { "newSectionWhereAnotherOfItsNameWasErased", "[S]\r\nk=1\r\n[T]\r\n",
        { { Op::Erase, "S" }, { Op::Set, "S", "k", "2" }, { Op::Set, "T", "k", "3" },
            { Op::Set, "S", "j", "4" } },
        "[T]\r\nk=3\r\n[S]\r\nk=2\r\nj=4\r\n", { { "S", "k", "2" }, { "T", "k", "3" } } },
};

INSTANTIATE_TEST_SUITE_P(Cases, IniIndexTest, testing::ValuesIn(indexCases),
    [](const testing::TestParamInfo<IndexCase> &param) { return std::string(param.param.name); });

// Many edits in a row over a few names that repeat in other letters, as sections, keys and both
// (among them a comment and a header in a key's place): the index never strays from the bytes.
TEST(IniIndexTest, RandomEditsKeepTheIndexRight)
{
    const std::vector<std::string> sections = { "A", "a", " A ", "B", "C", "X=1" };
    const std::vector<std::string> keys = { "k", "K", " k ", "j", "m", "[X", ";c", "" };
    IniDocument doc
        = IniDocument::parse("; head\r\n[A]\r\nk=0\r\nK=1\r\n\r\n[B]\r\nj=1\r\n;c\r\n[a]\r\nk=2\r\n");
    const std::set<std::string> sectionSet(sections.begin(), sections.end());
    const std::set<std::string> keySet(keys.begin(), keys.end());
    std::mt19937 random(16);
    for (int i = 0; i < 1500 && !testing::Test::HasFailure(); ++i) {
        const std::string &section = sections[random() % sections.size()];
        const std::string &key = keys[random() % keys.size()];
        const unsigned pick = random() % 20;
        SCOPED_TRACE("edit " + std::to_string(i) + ": " + std::to_string(pick) + " " + section + " / " + key);
        if (pick < 12)
            doc.setValue(section, key, std::to_string(i));
        else if (pick < 18)
            doc.deleteKey(section, key);
        else
            doc.eraseSection(section);
        expectIndexAgreesWithTheBytes(doc, sectionSet, keySet);
    }
}

// A key written over and over (as a writer that keeps a document from commit to commit does)
// leaves the bytes of its earlier lines behind, which are dropped now and then: every other line
// stays as it was, the last line without its line end too.
TEST(IniIndexTest, RewrittenLinesLeaveTheOthersAlone)
{
    IniDocument doc = IniDocument::parse("; head\r\n[A]\r\nk=0\r\n\r\n[B]\nj=1\rlast");
    std::string value;
    for (int i = 0; i < 20000; ++i) {
        value = std::string(static_cast<std::size_t>(i % 50), 'x') + std::to_string(i);
        doc.setValue("A", "k", value);
        if (i % 7 == 0)
            doc.setValue("B", "n" + std::to_string(i % 3), value);
        if (i % 11 == 0)
            doc.deleteKey("B", "n" + std::to_string(i % 3));
        if (i % 997 == 0) {
            ASSERT_EQ(doc.value("A", "k"), value);
            ASSERT_EQ(doc.value("B", "j"), "1");
        }
    }
    EXPECT_EQ(doc.bytes(),
        "; head\r\n[A]\r\nk=" + value + "\r\n\r\n[B]\nj=1\rlast\r\nn2=" + std::string(35, 'x')
            + "19985\r\nn1=" + value + "\r\n");
}

// A UTF-8 byte-order mark (as a common text editor writes one) is no part of the first line.
TEST(IniIndexTest, ByteOrderMarkIsNoPartOfTheFirstLine)
{
    const struct
    {
        const char *name;
        const char *bytes;
        const char *section;
        std::optional<std::string> value; // of key "k" in section
    } cases[] = {
        { "beforeAHeader", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "1" },
        { "beforeAKey", "\xEF\xBB\xBFk=1\r\n[S]\r\n", "S", std::nullopt },
        { "aloneInTheFile", "\xEF\xBB\xBF", "S", std::nullopt },
        { "notAtTheStart", "[T]\r\n\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", std::nullopt },
        { "onlyPartOfIt", "\xEF\xBB[S]\r\nk=1\r\n", "S", std::nullopt },
    };
    for (const auto &c : cases) {
        const IniDocument doc = IniDocument::parse(c.bytes);
        EXPECT_EQ(doc.value(c.section, "k"), c.value) << c.name;
        EXPECT_EQ(doc.bytes(), c.bytes) << c.name;
    }
    EXPECT_EQ(IniDocument::parse("\xEF\xBB\xBF[S]\r\n[T]\r\n").sectionNames(),
        (std::vector<std::string> { "S", "T" }));
}

} // namespace
