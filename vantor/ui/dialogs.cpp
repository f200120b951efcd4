/*
 * Runs the real modal dialogs. The colour picker gives no value when it returns an invalid colour,
 * which happens on cancel, and the other two report whether exec ended with Accept.
 */
#include "vantor/ui/dialogs.h"

#include "vantor/ui/RMjoin.h"
#include "vantor/ui/RMsave.h"

#include <QColorDialog>

namespace vantor {

std::optional<QColor> WidgetDialogs::chooseColour(QWidget *parent, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

bool WidgetDialogs::runSaveScheme(TfSaveS &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDialogs::runChannels(TfChannels &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vantor
