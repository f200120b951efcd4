#pragma once

// The error box after a delete that failed, made to fit a small screen.

#include <string>

namespace skorn {

// The widest a name is shown in the box, in characters (an escape such as "\xFF" counts as its
// four characters).
constexpr int ShownNameWidth = 60;

// name (a shown name) cut in its middle to at most width characters: its head and its tail, where
// names that look alike usually differ, joined by an ellipsis; never inside an escape or a
// character. A name that fits is returned as it is.
std::string ElideShownName(const std::string &name, int width = ShownNameWidth);

// The box's text for message, a failure report of deleting in gameFolder (DeleteFailure's text, or
// DeleteAllMessages' box text): each "Unable to delete" line names its file relative to the game
// folder, which is named once at the top, and every name or other long word is elided in its
// middle. Counts and reasons stay as they are; a message that names no file in the folder keeps
// its lines.
std::string FailureBoxText(const std::string &gameFolder, const std::string &message);

} // namespace skorn
