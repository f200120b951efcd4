#pragma once

// Builds the real message boxes. Kept apart from showing them so that tests can look at a box
// (buttons, icon, text format) without running it.

#include <QMessageBox>

#include <memory>

namespace platform {

enum class MessageKind { Confirmation, WarningQuestion, Warning, Error, Information };

// A box of the given kind: a confirmation (question icon) and a warning question (warning icon)
// have Yes and No, Yes the default and No the escape button; the others have OK alone. The text is always plain text.
std::unique_ptr<QMessageBox> makeMessageBox(
    MessageKind kind, QWidget *parent, const QString &title, const QString &text);

} // namespace platform
