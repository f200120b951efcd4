/*
 * Builds a parented QMessageBox for one MessageKind without showing it, and hands ownership to the
 * caller, who runs or inspects it. The title and plain-text body are set the same way for every
 * kind; the switch chooses the icon and buttons.
 */
#include "platform/ui/message_box_factory.h"

namespace platform {

std::unique_ptr<QMessageBox> makeMessageBox(
    MessageKind kind, QWidget *parent, const QString &title, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(title);
    // Texts carry names and lines that other players typed: never let markup in them take effect.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    switch (kind) {
    case MessageKind::Confirmation:
    case MessageKind::WarningQuestion:
        // Both question kinds share the Yes/No setup and differ only in their icon.
        box->setIcon(kind == MessageKind::Confirmation ? QMessageBox::Question : QMessageBox::Warning);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
        // Returning here skips the OK default and escape settings below, which name a button this
        // box does not have.
        return box;
    case MessageKind::Warning:
        box->setIcon(QMessageBox::Warning);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::Error:
        box->setIcon(QMessageBox::Critical);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::Information:
        box->setIcon(QMessageBox::Information);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    }
    // For the three OK-only kinds, Enter, Esc and the close button all answer OK.
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

} // namespace platform
