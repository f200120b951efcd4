#pragma once

// The error box after a delete that failed, made to fit a small screen, and names cut to fit one.

#include <string>

namespace skorn {

// The widest a name is shown in the box, in characters (an escape such as "\xFF" counts as its
// four characters).
constexpr int ShownNameWidth = 60;
// The widest a folder is shown; it is named once, so it may take a little more room than a name.
constexpr int ShownFolderWidth = 80;

// name (a shown name) cut in its middle to at most width characters: its head and its tail, where
// names that look alike usually differ, joined by an ellipsis; never inside an escape or a
// character. A name that fits is returned as it is.
std::string ElideShownName(const std::string &name, int width = ShownNameWidth);

// The shown form of path, a folder and a name: each of them cut in its middle as ElideShownName
// does, so that the end of the name shows whatever the length of both.
std::string ElideShownPath(const std::string &path);

// The box's text for message, a failure report of deleting in gameFolder (DeleteFailure's text, or
// DeleteAllMessages' box text): each "Unable to delete" line names its file relative to the game
// folder, which is named once at the top, and every name or other long word is elided in its
// middle. Counts and reasons stay as they are; a message that names no file in the folder keeps
// its lines.
std::string FailureBoxText(const std::string &gameFolder, const std::string &message);

} // namespace skorn
