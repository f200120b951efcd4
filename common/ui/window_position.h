#pragma once

// Where each program's window stands, kept under the program's own key of the suite in
// HKEY_CURRENT_USER. Store failures other than a key that cannot be opened throw the store's error.

#include <string>

class QWidget;

namespace kst {

// "Left" first: missing, not a number or not positive centres the window and "Top" is not read;
// otherwise the left edge is applied and "Top" read by the same rule; a stored position then moves
// as little as needed for the whole window to stay on the screen. False, leaving the window where
// the platform put it, when the key cannot be opened.
bool RestoreWindowPosition(QWidget *window, const std::string &programKey);

// "Left" and "Top" as decimal text, each at least 1. Nothing when the key cannot be opened.
void StoreWindowPosition(const QWidget *window, const std::string &programKey);

} // namespace kst
