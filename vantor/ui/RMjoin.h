#pragma once

// fChannels, the auto-join channels dialog: one list entry per channel, edited one at a time in the
// edit box below the list. It is either browsing (the edit box disabled) or editing one entry.

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vantor {

class TfChannels : public QDialog
{
    Q_OBJECT
public:
    explicit TfChannels(QWidget *parent = nullptr);

    QLabel *Label1;
    QListWidget *cChannels;
    QPushButton *bAdd;
    QPushButton *bEdit;
    QPushButton *bDel;
    QLineEdit *eChannel;
    QPushButton *bOK;
    QPushButton *bCancel;
    QPushButton *bUndo;

    // The entry's text when its editing began; restored by Undo and Esc.
    QString UndoText;

    void setEntries(const std::vector<std::string> &entries);
    std::vector<std::string> entries() const;

    // The row of the selected entry, -1 when none; selecting -1 clears the selection.
    int selectedRow() const;
    void selectRow(int row);

    void FormCreate();
    void FormActivate();
    void cChannelsClick();
    void bDelClick();
    void bEditClick();
    void eChannelChange();
    void bAddClick();
    void bUndoClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vantor
