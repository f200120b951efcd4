/*
 * Builds the auto-join channels dialog by hand and drives its two modes. While browsing,
 * cChannelsClick copies the selected entry into the disabled, read-only edit box. bEditClick,
 * reached from Edit, New and double clicks, opens the box for typing, and each change is written
 * straight into the selected entry. Undo puts back the text saved when editing began.
 * ChannelListBox sends keyboard selections to cChannelsClick, and an entry left blank is deleted
 * as soon as browsing resumes.
 */
#include "vantor/ui/RMjoin.h"

#include "platform/ui/form_font.h"

#include "platform/text.h"
#include "platform/ui/application.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <functional>

namespace vantor {

namespace {

// The button gets a standard style icon, a caption, a tool tip and a fixed place, and parent owns
// it as a Qt child.
QPushButton *makeButton(QWidget *parent, const char *name, QStyle::StandardPixmap picture,
    const char *caption, const char *hint, const QRect &place)
{
    auto *button
        = new QPushButton(parent->style()->standardIcon(picture), QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setGeometry(place);
    // The dialog has no default button: Enter never closes it.
    button->setAutoDefault(false);
    return button;
}

// The channel list reports a selection made with the keyboard (arrows, Home, End, a first letter)
// as a click, as the platform's list box does, so the entry box and the buttons follow it.
class ChannelListBox : public QListWidget
{
public:
    using QListWidget::QListWidget;

    // Called after a key has changed the selection; when empty, keys still move the list but the
    // dialog does not follow.
    std::function<void()> keyboardSelection;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The selection is kept from before the key, so the callback fires only when the key
        // really changed it.
        const QList<QListWidgetItem *> before = selectedItems();
        // With nothing selected, Down enters the list at its first entry and Up at its last, wherever
        // the list's current entry stands (it makes the first current as it takes the focus, and a
        // cleared selection leaves it where it was).
        if (before.isEmpty() && count() > 0 && event->modifiers() == Qt::NoModifier
            && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
            setCurrentRow(
                event->key() == Qt::Key_Down ? 0 : count() - 1, QItemSelectionModel::ClearAndSelect);
            event->accept();
            if (keyboardSelection)
                keyboardSelection();
            // Returning here stops the base handler from moving again from the row just chosen.
            return;
        }
        QListWidget::keyPressEvent(event);
        // The list makes an entry current when it takes the focus, without selecting it: a move
        // that stays on that entry (Home on the first one) selects it all the same.
        static constexpr int Moves[]
            = { Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown };
        if (selectedItems().isEmpty() && currentItem()
            && std::ranges::find(Moves, event->key()) != std::end(Moves))
            currentItem()->setSelected(true);
        // Keys that leave the selection as it was, such as Down on the last entry, do not call
        // back.
        if (keyboardSelection && selectedItems() != before)
            keyboardSelection();
    }
};

} // namespace

// Every widget sits at fixed coordinates in a fixed-size dialog. Edit, Remove, Accept and Undo
// start disabled, and the edit box starts disabled and read-only, which is the browsing state.
TfChannels::TfChannels(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fChannels"));
    setWindowTitle(QStringLiteral("Edit Auto Join Channel(s)"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    setFont(platform::formFont());
    setFixedSize(267, 201);
    move(446, 289);

    Label1 = new QLabel(QStringLiteral("&Channel(s):"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 8);
    Label1->adjustSize();

    auto *list = new ChannelListBox(this);
    // The lambda captures this; the list is a child of the dialog, so it cannot outlive it.
    list->keyboardSelection = [this] { cChannelsClick(); };
    cChannels = list;
    cChannels->setObjectName(QStringLiteral("cChannels"));
    cChannels->setGeometry(8, 24, 173, 101);
    // Sorting stays off, so entries keep the order given to setEntries, and entries() returns them
    // in that order.
    cChannels->setSortingEnabled(false);
    Label1->setBuddy(cChannels);

    bAdd = makeButton(
        this, "bAdd", QStyle::SP_FileDialogNewFolder, "&New", "Add New channel", QRect(184, 24, 75, 25));
    bEdit = makeButton(
        this, "bEdit", QStyle::SP_FileDialogDetailedView, "&Edit", "Edit channel", QRect(184, 60, 75, 25));
    bEdit->setEnabled(false);
    bDel
        = makeButton(this, "bDel", QStyle::SP_TrashIcon, "&Remove", "Remove channel", QRect(184, 96, 75, 25));
    bDel->setEnabled(false);

    eChannel = new QLineEdit(this);
    eChannel->setObjectName(QStringLiteral("eChannel"));
    eChannel->setGeometry(8, 132, 173, 21);
    eChannel->setEnabled(false);
    eChannel->setReadOnly(true);
    // The filter takes Enter and Esc in the edit box before the dialog's own key handler sees
    // them.
    eChannel->installEventFilter(this);

    bOK = makeButton(
        this, "bOK", QStyle::SP_DialogApplyButton, "&Accept", "Accept all changes", QRect(8, 168, 75, 25));
    bOK->setEnabled(false);
    bCancel = makeButton(this, "bCancel", QStyle::SP_DialogCancelButton, "&Cancel", "Cancel all changes",
        QRect(108, 168, 75, 25));
    bUndo = makeButton(this, "bUndo", QStyle::SP_ArrowBack, "", "Undo (ESC)", QRect(184, 132, 22, 22));
    bUndo->setEnabled(false);

    setTabOrder(cChannels, bAdd);
    setTabOrder(bAdd, bEdit);
    setTabOrder(bEdit, bDel);
    setTabOrder(bDel, eChannel);
    setTabOrder(eChannel, bOK);
    setTabOrder(bOK, bCancel);
    setTabOrder(bCancel, bUndo);

    connect(cChannels, &QListWidget::itemClicked, this, &TfChannels::cChannelsClick);
    connect(cChannels, &QListWidget::doubleClicked, this, &TfChannels::bEditClick);
    // A double click on the empty part of the list starts an editing of nothing, too.
    cChannels->viewport()->installEventFilter(this);
    connect(bAdd, &QPushButton::clicked, this, &TfChannels::bAddClick);
    connect(bEdit, &QPushButton::clicked, this, &TfChannels::bEditClick);
    connect(bDel, &QPushButton::clicked, this, &TfChannels::bDelClick);
    connect(eChannel, &QLineEdit::textChanged, this, &TfChannels::eChannelChange);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bUndo, &QPushButton::clicked, this, &TfChannels::bUndoClick);
    // Runs after the move to the fixed position, so its check sees that position.
    FormCreate();
}

void TfChannels::setEntries(const std::vector<std::string> &entries)
{
    // Replaces the whole list, one row per entry in the given order, each converted through
    // platform::fromLatin1.
    cChannels->clear();
    for (const std::string &entry : entries)
        cChannels->addItem(platform::fromLatin1(entry));
}

std::vector<std::string> TfChannels::entries() const
{
    std::vector<std::string> result;
    // Reads every row, including an entry still being edited and a blank one not yet removed by
    // browsing.
    for (int i = 0; i < cChannels->count(); ++i)
        result.push_back(platform::toLatin1(cChannels->item(i)->text()));
    return result;
}

int TfChannels::selectedRow() const
{
    // The entry chosen is the selected one: the list makes an entry current when it takes the
    // focus, without selecting it.
    const QList<QListWidgetItem *> selected = cChannels->selectedItems();
    return selected.isEmpty() ? -1 : cChannels->row(selected.front());
}

void TfChannels::selectRow(int row)
{
    // For -1 the current row is cleared as well as the selection, so no entry is marked. Any other
    // row becomes the only selected entry and the current one, with no range check here.
    if (row < 0) {
        cChannels->clearSelection();
        cChannels->setCurrentRow(-1);
        return;
    }
    cChannels->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void TfChannels::FormCreate()
{
    // Centres the dialog only when it stands at 0 on either axis; after the constructor's move to
    // (446, 289) it stays where it is.
    if (x() == 0 || y() == 0)
        platform::centreOnScreen(this);
}

// Each showing starts in browsing, with nothing selected, Accept disabled and no undo text,
// whatever the last showing left.
void TfChannels::FormActivate()
{
    bOK->setEnabled(false);
    selectRow(-1);
    // With no selection, this empties the edit box and disables Edit and Remove.
    cChannelsClick();
    cChannels->setFocus();
    UndoText.clear();
}

void TfChannels::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Returns to browsing and shows the selected entry. An entry whose text trims to nothing, such as
// a new entry never typed into or one cleared while editing, is deleted instead. bDelClick then
// selects a neighbour and calls back here, and the chain ends because each pass removes a row.
void TfChannels::cChannelsClick()
{
    const int i = selectedRow();
    bUndo->setEnabled(false);
    eChannel->setReadOnly(true);
    eChannel->setEnabled(false);
    bAdd->setEnabled(true);
    if (i < 0) {
        eChannel->setText(QString());
        bEdit->setEnabled(false);
        bDel->setEnabled(false);
    } else if (platform::trim(platform::toLatin1(cChannels->item(i)->text())).empty()) {
        bDelClick();
    } else {
        eChannel->setText(cChannels->item(i)->text());
        bEdit->setEnabled(true);
        bDel->setEnabled(true);
    }
    // Focus goes back to the list even when Enter ended the editing, so the arrow keys browse
    // again.
    cChannels->setFocus();
}

void TfChannels::bDelClick()
{
    // After the removal, the same index points at the following entry. If the last entry went, it
    // moves back one: with 3 entries, removing row 2 leaves count 2, so i becomes 1. On an emptied
    // list i becomes -1 and nothing is selected.
    int i = selectedRow();
    if (i < 0)
        return;
    delete cChannels->takeItem(i);
    if (i >= cChannels->count())
        i = cChannels->count() - 1;
    selectRow(i);
    cChannelsClick();
    // Accept is enabled even when the removed entry was a blank one dropped by cChannelsClick.
    bOK->setEnabled(true);
}

void TfChannels::bEditClick()
{
    // Saves the box's current text for Undo and disables the buttons that change the list until
    // browsing resumes. With nothing selected (a double click on empty space), typing changes no
    // entry, because eChannelChange needs a selected row.
    UndoText = eChannel->text();
    bUndo->setEnabled(true);
    bAdd->setEnabled(false);
    bEdit->setEnabled(false);
    bDel->setEnabled(false);
    eChannel->setEnabled(true);
    eChannel->setReadOnly(false);
    eChannel->setFocus();
    bOK->setEnabled(true);
}

void TfChannels::eChannelChange()
{
    // Undo also works through this: its setText fires textChanged, which writes the saved text
    // back into the entry.
    if (const int i = selectedRow(); i >= 0)
        cChannels->item(i)->setText(eChannel->text());
}

void TfChannels::bAddClick()
{
    // The blank entry is edited at once; if browsing resumes while it is still blank,
    // cChannelsClick deletes it.
    cChannels->addItem(QString());
    selectRow(cChannels->count() - 1);
    // Clearing the box before bEditClick leaves the undo text empty. Undo on a new entry therefore
    // leaves it blank, and cChannelsClick removes it.
    eChannel->setText(QString());
    bEditClick();
}

void TfChannels::bUndoClick()
{
    // While browsing, the box already holds the entry's text, so only the return to browsing has
    // any effect.
    eChannel->setText(UndoText);
    cChannelsClick();
}

void TfChannels::keyPressEvent(QKeyEvent *event)
{
    // Esc clicks Undo while an editing lasts and never closes the dialog; Enter does nothing here.
    if (event->key() == Qt::Key_Escape) {
        if (bUndo->isEnabled())
            bUndoClick();
        return;
    }
    // Enter is swallowed so QDialog's default-button handling cannot accept the dialog; Esc is
    // swallowed above, so QDialog's reject never runs from the keyboard.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool TfChannels::eventFilter(QObject *watched, QEvent *event)
{
    // Enter ends the editing and keeps the text, and Esc undoes it. Both are consumed, so the
    // dialog's key handler never sees them.
    if (watched == eChannel && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            cChannelsClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            bUndoClick();
            return true;
        }
    }
    if (watched == cChannels->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only double clicks that miss every entry are taken; one on an entry passes on to the
        // doubleClicked connection.
        if (!cChannels->itemAt(mouse->position().toPoint())) {
            bEditClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vantor
