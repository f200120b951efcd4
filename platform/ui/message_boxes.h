#pragma once

// The message boxes the programs show. Windows ask through this interface so that tests can
// answer in place of a user. Texts are shown as plain text, never as rich text.

#include <QString>

class QWidget;

namespace platform {

enum class Answer { Yes, No, Cancel };

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // Yes/No question, Yes the default button, Esc meaning No. True for Yes.
    virtual bool confirm(QWidget *parent, const QString &title, const QString &text) = 0;
    // The same Yes/No question with the warning icon.
    virtual bool askWarning(QWidget *parent, const QString &title, const QString &text) = 0;
    // The same Yes/No question with the error icon, for the strongest warnings. Not pure, so boxes
    // made for programs that never ask it need not answer it.
    virtual bool askError(QWidget *parent, const QString &title, const QString &text);
    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void error(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    // Yes/No/Cancel question, Yes the default button; Esc and the close box answer Cancel. Not
    // pure, so boxes made for other programs need not answer it; those that answer the others
    // should answer this one too.
    virtual Answer confirmWithCancel(QWidget *parent, const QString &title, const QString &text);
};

// Real boxes (QMessageBox).
class WidgetMessageBoxes : public MessageBoxes
{
public:
    bool confirm(QWidget *parent, const QString &title, const QString &text) override;
    bool askWarning(QWidget *parent, const QString &title, const QString &text) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void error(QWidget *parent, const QString &title, const QString &text) override;
    void information(QWidget *parent, const QString &title, const QString &text) override;
};

// The boxes in use: the real ones unless a test installed others. Never null.
MessageBoxes &messageBoxes();
// Installs boxes (not owned); nullptr restores the real ones.
void setMessageBoxes(MessageBoxes *boxes);

} // namespace platform
