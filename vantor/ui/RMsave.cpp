/*
 * Builds the fixed-size dialog that asks for a colour scheme's name: a caption, the name field, OK
 * and Cancel. Each change of the text runs eSchemeChange, which enables OK only while the field is
 * non-empty. OK accepts and Cancel rejects, which is what WidgetDialogs::runSaveScheme reports
 * from exec. The dialog is centred when constructed if x or y is zero, and each time it is shown
 * the name field gets focus.
 */
#include "vantor/ui/RMsave.h"

#include "platform/ui/form_font.h"

#include "platform/ui/application.h"
#include "platform/ui/form_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace vantor {

TfSaveS::TfSaveS(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fSaveS"));
    setWindowTitle(QStringLiteral("Save Colour Scheme"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    setFont(platform::formFont());
    setFixedSize(264, 114);

    Label13 = new QLabel(QStringLiteral("Colour Scheme:"), this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setTextFormat(Qt::PlainText);
    Label13->move(15, 28);
    Label13->adjustSize();

    eScheme = new QLineEdit(this);
    eScheme->setObjectName(QStringLiteral("eScheme"));
    eScheme->setGeometry(100, 24, 145, 21);
    platform::fitCaption(Label13, eScheme);

    bOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setGeometry(47, 68, 75, 25);
    bOK->setEnabled(false);
    // As the default button, OK is the one Enter presses once it is enabled.
    bOK->setDefault(true);

    bCancel = new QPushButton(
        style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setGeometry(143, 68, 75, 25);
    // Without auto-default, Enter does not go to Cancel when Cancel has focus.
    bCancel->setAutoDefault(false);

    setTabOrder(eScheme, bOK);
    setTabOrder(bOK, bCancel);

    connect(eScheme, &QLineEdit::textChanged, this, &TfSaveS::eSchemeChange);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TfSaveS::eSchemeChange()
{
    // A name of blanks is not empty here; the main window judges the name.
    bOK->setEnabled(!eScheme->text().isEmpty());
}

void TfSaveS::FormCreate()
{
    // Either coordinate being zero is enough: a dialog at (0, 50) is centred as well.
    if (x() == 0 || y() == 0)
        platform::centreOnScreen(this);
}

void TfSaveS::FormActivate()
{
    eScheme->setFocus();
}

void TfSaveS::showEvent(QShowEvent *event)
{
    // The base class handles the show first; focus is then given to the name field on every
    // showing, not only the first.
    QDialog::showEvent(event);
    FormActivate();
}

} // namespace vantor
