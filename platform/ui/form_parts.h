#pragma once

// Controls of the forms, made the way every form of the suite makes them: named for the tests,
// placed at fixed pixel positions, texts plain.

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace platform {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, const QRect &place);

// Enter presses the focused button, as on the system the programs come from.
QPushButton *makeButton(
    QWidget *parent, const char *name, const char *caption, const char *hint, const QRect &place);

} // namespace platform
