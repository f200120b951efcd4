#pragma once

// fAuto: the question whether Dravik should switch on the game's automatic logging. Closed with
// "&Yes" it returns Yes; "&No" returns No; any other way of closing returns Rejected.

#include "dravik/core/auto_log_check.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace dravik {

class TfAuto : public QDialog
{
    Q_OBJECT
public:
    // The result codes of exec(); closing without an answer gives QDialog::Rejected.
    enum Answer { Yes = 6, No = 7 };

    explicit TfAuto(QWidget *parent = nullptr);

    // Shows the dialog modally; what the auto-log check needs of it.
    AutoLogReply ask();

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QCheckBox *CheckBox1;
    QPushButton *Button1;
    QPushButton *Button2;
};

} // namespace dravik
