#pragma once

// An editor over a private game folder and a private program folder, both filled from the fixture
// files of tests/data/vantor, and the golden files its saves are compared with.

#include "vantor/core/editor.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

namespace vantor_tests {

using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

inline std::string fixture(const std::string &name)
{
    return readFile(std::string(KESTRUM_TEST_DATA) + "/vantor/" + name);
}

// Compares a written file with tests/data/vantor/golden/<name>. With KESTRUM_REGENERATE_GOLDEN set
// the golden file is rewritten instead (review the change with git diff before committing it).
inline void expectGolden(const std::string &actual, const std::string &name)
{
    const std::string path = std::string(KESTRUM_TEST_DATA) + "/vantor/golden/" + name;
    if (std::getenv("KESTRUM_REGENERATE_GOLDEN")) {
        writeFile(path, actual);
        return;
    }
    EXPECT_TRUE(actual == readFile(path)) << "differs from golden/" << name;
}

class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
    {
        writeFile(game.file("EverQuest.exe"), "");
        writeFile(game.file("eqclient.ini"), fixture("eqclient.ini"));
        writeFile(program.file("Vantor.ini"), fixture("Vantor.ini"));
    }

    std::string client() const { return readFile(game.file("eqclient.ini")); }
    std::string vantorIni() const { return readFile(program.file("Vantor.ini")); }

    // A loaded editor.
    vantor::Editor &load()
    {
        editor.setGameFolder(game.folder());
        lastLoadFailure = editor.LoadSettings();
        return editor;
    }

    testing_support::ScopedStore store;
    // Refused writes are tried as an unprivileged user, who must reach both folders.
    TempFolder game { testing_support::Reach::OtherUsers };
    TempFolder program { testing_support::Reach::OtherUsers };
    vantor::Editor editor { program.folder() };
    std::string lastLoadFailure;
};

// Answers the scheme questions from what the test set.
class ScriptedQuestions : public vantor::SchemeQuestions
{
public:
    bool nameGiven = true;
    std::string name;
    std::deque<bool> answers;
    std::vector<std::string> errors;
    std::vector<std::string> questions;

    bool askSchemeName(std::string &typed) override
    {
        typed = name;
        return nameGiven;
    }
    void schemeError(const std::string &text) override { errors.push_back(text); }
    bool confirmScheme(const std::string &text) override
    {
        questions.push_back(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace vantor_tests
