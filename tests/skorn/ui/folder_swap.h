#pragma once

// Moving the game folder away (and putting a link to another folder at its path) while the window
// has it listed, and putting it back after the test.

#include "fake_message_boxes.h"
#include "test_support.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace skorn_ui_tests {

// Answers as the fake does, after doing something while the question is open.
class BoxesWithAStep : public testing_support::FakeMessageBoxes
{
public:
    std::function<void()> whileAsked;

    bool confirm(QWidget *parent, const QString &title, const QString &text) override
    {
        step();
        return FakeMessageBoxes::confirm(parent, title, text);
    }
    bool askWarning(QWidget *parent, const QString &title, const QString &text) override
    {
        step();
        return FakeMessageBoxes::askWarning(parent, title, text);
    }
    bool askError(QWidget *parent, const QString &title, const QString &text) override
    {
        step();
        return FakeMessageBoxes::askError(parent, title, text);
    }

private:
    void step()
    {
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
    }
};

inline std::map<std::string, std::string> folderSnapshot(const std::string &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = testing_support::readFile(entry.path().string());
    return files;
}

// Puts the game folder back at its path at the end, whatever the test did to it.
struct FolderPutBack
{
    std::string path;
    std::string moved;
    // Moves the folder away; a link to linkTo is put at its path unless that is empty.
    void swap(const std::string &linkTo) const
    {
        std::filesystem::rename(path, moved);
        if (!linkTo.empty())
            std::filesystem::create_directory_symlink(linkTo, path);
    }
    ~FolderPutBack()
    {
        std::error_code error;
        if (std::filesystem::is_symlink(path, error))
            std::filesystem::remove(path, error);
        if (!std::filesystem::exists(path, error) && std::filesystem::exists(moved, error))
            std::filesystem::rename(moved, path, error);
    }
};

} // namespace skorn_ui_tests
