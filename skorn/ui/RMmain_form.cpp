// The components of the main window and their places: a fixed client area of 632 by 453 pixels.

#include "skorn/ui/RMmain.h"
#include "skorn/ui/shown_name_delegate.h"

#include "platform/ui/form_parts.h"

#include "common/ui/folder_dialog.h"
#include "common/ui/main_form.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace skorn {

namespace {

using platform::makeButton;
using platform::makeLabel;

// Pixel sizes of the fixed client area; all geometry below lies within it.
constexpr int ClientWidth = 632;
constexpr int ClientHeight = 453;
// The progress bar on the status bar is 4 pixels lower, 15 in all.
constexpr int StatusHeight = 19;

// The layout was made for these pixel heights, whatever the screen's DPI.
QFont fontOfHeight(int pixels)
{
    // Only the size changes, so the application's font family is kept.
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    return font;
}

QListWidget *makeFileList(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    // Single selection: cListChange and bDelClick read only the first selected item.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false); // filled in the suite's order of names
    list->setUniformItemSizes(true); // one line each: a folder of 100,000 files is laid out at once
    return list;
}

} // namespace

void TfMain::createComponents()
{
    // The client area is fixed at ClientWidth by ClientHeight.
    kst::SetUpMainForm(this, m_caption, ClientWidth, ClientHeight);
    setFont(fontOfHeight(11));

    cFiles = makeFileList(this, "cFiles");
    // cFiles receives the option files from showCharacters but is never shown.
    cFiles->hide();

    cChar = new QComboBox(this);
    cChar->setObjectName(QStringLiteral("cChar"));
    cChar->setEditable(false);
    cChar->setGeometry(68, 12, 161, 21);
    Label1 = makeLabel(this, "Label1", "&Character:", QRect(8, 16, 57, 13));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setToolTip(QStringLiteral("Select character file"));
    // The buddy lets the label's mnemonic move the focus to cChar.
    Label1->setBuddy(cChar);

    bDel = makeButton(this, "bDel", "&Delete", "Delete file", QRect(68, 380, 75, 25));
    // Both delete buttons stay off until UpdateButtons finds a selection or a non-empty list.
    bDel->setEnabled(false);
    bDelAll = makeButton(this, "bDelAll", "Delete &All", "Delete all files", QRect(168, 380, 75, 25));
    bDelAll->setEnabled(false);
    bExit = makeButton(this, "bExit", "E&xit", "Exit programme", QRect(536, 404, 75, 25));

    cList = makeFileList(this, "cList");
    cList->setGeometry(68, 48, 240, 305);
    // A custom context menu sends its request signal, which connectHandlers ties to PopupMenu1.
    cList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Two long names that differ near their ends look different.
    cList->setItemDelegate(new ShownNameDelegate(cList));
    Label2 = makeLabel(this, "Label2", "&Files:", QRect(8, 48, 57, 13));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setToolTip(QStringLiteral("Friends List"));
    Label2->setBuddy(cList);
    // UpdateButtons replaces this text with the count, as "N files".
    Label5 = makeLabel(this, "Label5", "0 Files", QRect(68, 356, 237, 13));

    dPath = kst::createGameFolderDialog(this);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setGeometry(369, 48, 240, 305);
    // The label sits inside Panel1 with a margin of 7 to 9 pixels on each side: 9 + 224 leaves 7
    // of 240, and 9 + 288 leaves 8 of 305.
    Label3 = makeLabel(Panel1, "Label3", "", QRect(9, 9, 224, 288));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setFont(fontOfHeight(13));

    gStatus = new QStatusBar(this);
    gStatus->setObjectName(QStringLiteral("gStatus"));
    gStatus->setSizeGripEnabled(false);
    // The status bar fills the bottom 19 pixels, from y 434.
    gStatus->setGeometry(0, ClientHeight - StatusHeight, ClientWidth, StatusHeight);
    pDelete = new QProgressBar(gStatus);
    pDelete->setObjectName(QStringLiteral("pDelete"));
    pDelete->setFixedSize(200, StatusHeight - 4);
    pDelete->setTextVisible(false);
    // A permanent widget sits at the right of the status bar; it stays hidden until Delete All
    // runs.
    gStatus->addPermanentWidget(pDelete);
    pDelete->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Delete1 = PopupMenu1->addAction(QStringLiteral("&Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    Delete1->setEnabled(false);
    DeleteAll1 = PopupMenu1->addAction(QStringLiteral("Delete &All"));
    DeleteAll1->setObjectName(QStringLiteral("DeleteAll1"));
    // The menu actions follow bDel and bDelAll through UpdateButtons.
    DeleteAll1->setEnabled(false);

    bMerge = makeButton(this, "bMerge", "&Merge", "Execute Mendrel", QRect(368, 376, 75, 25));
    // Shown only while the cleaner reports mergeShown.
    bMerge->hide();
}

} // namespace skorn
