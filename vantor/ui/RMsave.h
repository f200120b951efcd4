#pragma once

// fSaveS, the dialog that asks for a colour scheme's name. It keeps the name typed and the state
// of OK from one use to the next.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantor {

class TfSaveS : public QDialog
{
    Q_OBJECT
public:
    explicit TfSaveS(QWidget *parent = nullptr);

    QLabel *Label13;
    QLineEdit *eScheme;
    QPushButton *bOK;
    QPushButton *bCancel;

    void eSchemeChange();
    void FormCreate();
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace vantor
