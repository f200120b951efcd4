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

// Widens caption to the width its text needs with the font at hand where that is more than the
// form was drawn with, and moves control's left edge clear of it (gap pixels apart), keeping the
// control's right edge, so that no caption is cut or runs into its control.
void fitCaption(QWidget *caption, QWidget *control, int gap = 4);

} // namespace platform
