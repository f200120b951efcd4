#include "platform/ui/message_boxes.h"

#include "platform/ui/message_box_factory.h"

#include <QPointer>

#include <optional>

namespace platform {

namespace {

MessageBoxes *installedBoxes = nullptr;

WidgetMessageBoxes &widgetBoxes()
{
    static WidgetMessageBoxes boxes;
    return boxes;
}

// Runs the box modally, with icon in place of its kind's when given; the button pressed, or -1 when
// the box went with its parent meanwhile.
int runBox(MessageKind kind, QWidget *parent, const QString &title, const QString &text,
    std::optional<QMessageBox::Icon> icon = std::nullopt)
{
    std::unique_ptr<QMessageBox> box = makeMessageBox(kind, parent, title, text);
    if (icon)
        box->setIcon(*icon);
    const QPointer<QMessageBox> alive(box.get());
    const int result = box->exec();
    if (!alive) {
        // The parent deleted its child during the nested event loop; it is not ours to delete.
        (void)box.release();
        return -1;
    }
    return result;
}

} // namespace

bool WidgetMessageBoxes::confirm(QWidget *parent, const QString &title, const QString &text)
{
    // Closing the box by its close button answers with the escape button, No.
    return runBox(MessageKind::Confirmation, parent, title, text) == QMessageBox::Yes;
}

bool WidgetMessageBoxes::askWarning(QWidget *parent, const QString &title, const QString &text)
{
    return runBox(MessageKind::WarningQuestion, parent, title, text) == QMessageBox::Yes;
}

bool MessageBoxes::askError(QWidget *parent, const QString &title, const QString &text)
{
    return runBox(MessageKind::WarningQuestion, parent, title, text, QMessageBox::Critical)
        == QMessageBox::Yes;
}

void WidgetMessageBoxes::warning(QWidget *parent, const QString &title, const QString &text)
{
    runBox(MessageKind::Warning, parent, title, text);
}

void WidgetMessageBoxes::error(QWidget *parent, const QString &title, const QString &text)
{
    runBox(MessageKind::Error, parent, title, text);
}

void WidgetMessageBoxes::information(QWidget *parent, const QString &title, const QString &text)
{
    runBox(MessageKind::Information, parent, title, text);
}

Answer MessageBoxes::confirmWithCancel(QWidget *parent, const QString &title, const QString &text)
{
    switch (runBox(MessageKind::ConfirmationWithCancel, parent, title, text)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

MessageBoxes &messageBoxes()
{
    return installedBoxes ? *installedBoxes : widgetBoxes();
}

void setMessageBoxes(MessageBoxes *boxes)
{
    installedBoxes = boxes;
}

} // namespace platform
