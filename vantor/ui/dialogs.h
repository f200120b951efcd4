#pragma once

// The three modal dialogs of the main window run through this interface, so that tests can answer
// them in place of a user (and still drive the dialogs' own handlers).

#include <QColor>

#include <optional>

class QWidget;

namespace vantor {

class TfChannels;
class TfSaveS;

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // The colour dialog, any colour allowed; nothing when cancelled.
    virtual std::optional<QColor> chooseColour(QWidget *parent, const QColor &initial) = 0;
    // Shows the dialog modally; true when it closed with OK (Accept).
    virtual bool runSaveScheme(TfSaveS &dialog) = 0;
    virtual bool runChannels(TfChannels &dialog) = 0;
};

// The real dialogs.
class WidgetDialogs : public Dialogs
{
public:
    std::optional<QColor> chooseColour(QWidget *parent, const QColor &initial) override;
    bool runSaveScheme(TfSaveS &dialog) override;
    bool runChannels(TfChannels &dialog) override;
};

} // namespace vantor
