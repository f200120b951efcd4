/*
 * Gives a main form its fixed frame, and takes the title that boxes carry from the suite's
 * application object.
 */
#include "common/ui/main_form.h"

#include <QWidget>

namespace kst {

void SetUpMainForm(QWidget *form, const QString &caption, int clientWidth, int clientHeight)
{
    form->setObjectName(QStringLiteral("fMain"));
    form->setWindowTitle(caption);
    form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    form->setFixedSize(clientWidth, clientHeight);
}

QString applicationTitle(const QString &programName)
{
    // Null when the running application is of another type or none exists, hence the fallback.
    if (auto *app = qobject_cast<platform::Application *>(QCoreApplication::instance()))
        return app->title();
    return programName;
}

} // namespace kst
