// The components of the main window and their places: a fixed client area of 632 by 453 pixels.

#include "vantor/ui/RMmain.h"

#include "vantor/ui/chat_label.h"
#include "platform/ui/form_font.h"
#include "platform/ui/form_parts.h"
#include "vantor/ui/scene_picture.h"

#include "common/ui/folder_dialog.h"
#include "common/ui/main_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>
#include <initializer_list>

namespace vantor {

namespace {

using platform::makeButton;

// The fixed client size handed to SetUpMainForm; the status bar takes the bottom StatusHeight
// pixels of it, so its top is 453 - 19 = 434.
constexpr int ClientWidth = 632;
constexpr int ClientHeight = 453;
constexpr int StatusHeight = 19;
// The panel's own colour, under the picture, and the bar behind a line being edited without it.
const QColor PanelColour(191, 181, 157);

// The label is owned by its parent and is not placed here, so every caller sets its geometry or
// position. Strings are read as Latin-1, and an & in the caption becomes a mnemonic once the label
// has a buddy.
QLabel *makeLabel(QWidget *parent, const char *name, const char *caption, const char *hint)
{
    auto *label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(QString::fromLatin1(hint));
    return label;
}

// The box is owned by the group and put at its place on the form as drawn. fitSwitches may later
// widen it or move it to the right.
QCheckBox *makeSwitch(
    QGroupBox *group, const char *name, const char *caption, const char *hint, const QRect &place)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), group);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(QString::fromLatin1(hint));
    box->setGeometry(place);
    return box;
}

// The room kept between a caption and the control beside it.
constexpr int CaptionGap = 4;

// Each column of switches is as wide as its widest caption needs with the font at hand (at least
// the widths the form was drawn with); the second column and the group give way to the right, the
// group keeping its margin.
void fitSwitches(std::initializer_list<QCheckBox *> first, std::initializer_list<QCheckBox *> second)
{
    // The group is taken from the first switch of the first column, so both lists must be
    // non-empty and every switch must share that parent.
    QWidget *group = (*first.begin())->parentWidget();
    // The right edge of the second column before anything moves. Together with the group's width
    // it gives the right margin to keep: xLights at x 159 and 140 wide ends at 299, which leaves
    // 309 - 299 = 10.
    int designRight = 0;
    for (const QCheckBox *box : second)
        designRight = std::max(designRight, box->geometry().right() + 1);
    int captionsRight = 0;
    for (QCheckBox *box : first) {
        // The farthest point any first-column caption reaches at its preferred width. Boxes only
        // ever grow here, never shrink.
        captionsRight = std::max(captionsRight, box->x() + box->sizeHint().width());
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    }
    // The second column moves only when the first column needs the room. If a caption ends at 171,
    // the column moves from 159 to max(159, 171 + 4) = 175.
    const int secondLeft = std::max((*second.begin())->x(), captionsRight + CaptionGap);
    int right = 0;
    for (QCheckBox *box : second) {
        box->setGeometry(
            secondLeft, box->y(), std::max(box->width(), box->sizeHint().width()), box->height());
        right = std::max(right, box->geometry().right() + 1);
    }
    // The new width is the second column's new right edge plus the old margin, and never less than
    // the design width. A column ending at 315 gives 315 + 10 = 325.
    group->resize(std::max(group->width(), right + group->width() - designRight), group->height());
}

} // namespace

void TfMain::createComponents()
{
    kst::SetUpMainForm(this, m_caption, ClientWidth, ClientHeight);
    // The font is set before any child is made, so every child inherits it, and the size hints
    // used by fitSwitches and adjustSize are measured with it.
    setFont(platform::formFont());

    GroupBox1 = new QGroupBox(QStringLiteral(" &Game Settings "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 309, 125);
    xLog = makeSwitch(GroupBox1, "xLog", "&Logging Enabled",
        "Checking this option will turn /log on in every EQ session", QRect(11, 20, 150, 17));
    xRun = makeSwitch(GroupBox1, "xRun", "R&un Mode Enabled",
        "Checking this option will cause your characters to \"run\" by default", QRect(11, 40, 150, 17));
    xInspectMsg = makeSwitch(GroupBox1, "xInspectMsg", "Show Inspect &Messages",
        "Checking this option will display a message when others inspect your character",
        QRect(11, 60, 150, 17));
    xInspect = makeSwitch(GroupBox1, "xInspect", "&Inspect Others",
        "Checking this option will allow you to inspect others by right-clicking", QRect(11, 80, 109, 17));
    xAttack = makeSwitch(GroupBox1, "xAttack", "A&ttack on Assist",
        "Checking this option will cause your character to AutoAttack whenever you /assist",
        QRect(11, 100, 109, 17));
    xLights = makeSwitch(GroupBox1, "xLights", "Show D&ynamic Lights",
        "Un-checking this option will turn off dynamic lights, which may reduce lag",
        QRect(159, 20, 140, 17));
    xEffects = makeSwitch(GroupBox1, "xEffects", "Show S&pell Effects",
        "Un-checking this option will turn off the display of spell particle effects, which may reduce lag",
        QRect(159, 40, 140, 17));
    xFilter = makeSwitch(GroupBox1, "xFilter", "Server &Filter Enabled",
        "Checking this option will enable the server-side chat filter, which may reduce lag",
        QRect(159, 60, 140, 17));
    // This must run after all eight switches exist and before Label15 is moved, because that move
    // reads the group's final width. The left list holds the switches at x 11 and the right list
    // those at x 159.
    fitSwitches({ xLog, xRun, xInspectMsg, xInspect, xAttack }, { xLights, xEffects, xFilter });

    Label15 = makeLabel(this, "Label15",
        "Auto &Join Channel(s):", "Channel(s) that will be automatically joined when entering EQ");
    Label15->setGeometry(324, 24, 105, 13);
    Label15->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eAutoJoin = new QLineEdit(this);
    eAutoJoin->setObjectName(QStringLiteral("eAutoJoin"));
    eAutoJoin->setGeometry(436, 20, 133, 21);
    // The channel list is changed only through the Edit dialog, so the field is read-only. Its
    // text is painted in the palette's disabled text colour while the widget itself stays enabled.
    eAutoJoin->setReadOnly(true);
    QPalette grey = eAutoJoin->palette();
    grey.setColor(QPalette::Text, grey.color(QPalette::Disabled, QPalette::Text));
    eAutoJoin->setPalette(grey);
    // The buddy lets the Alt mnemonic in the caption move focus to the channel field.
    Label15->setBuddy(eAutoJoin);
    // The captions were laid out for a narrower font than most systems have: a pixel less keeps
    // them nearer their places.
    QFont narrow = font();
    narrow.setPixelSize(10);
    Label15->setFont(narrow);
    // The label follows the group, however wide the switches made it.
    Label15->move(std::max(Label15->x(), GroupBox1->geometry().right() + 1 + CaptionGap), Label15->y());
    // This is called only after the narrow font and the move are set, so it works with the label's
    // final font and left edge.
    platform::fitCaption(Label15, eAutoJoin, CaptionGap);
    bEdit = makeButton(this, "bEdit", "&Edit...", "Edit Auto Join Channel(s)", QRect(572, 20, 38, 20));

    Label13 = makeLabel(this, "Label13", "Colo&ur Scheme:", "Select Colour Scheme");
    Label13->move(383, 72);
    Label13->setFont(narrow);
    // adjustSize comes after setFont, so the label fits the narrow font and not the form's font.
    Label13->adjustSize();
    cScheme = new QComboBox(this);
    cScheme->setObjectName(QStringLiteral("cScheme"));
    cScheme->setGeometry(465, 68, 145, 21);
    cScheme->setEditable(false);
    // The list starts disabled; showButtons enables it and both scheme buttons when the editor's
    // ButtonStates allow.
    cScheme->setEnabled(false);
    Label13->setBuddy(cScheme);
    platform::fitCaption(Label13, cScheme, CaptionGap);
    bSaveS = makeButton(this, "bSaveS", "Save &As...", "Save Colour Scheme", QRect(486, 93, 60, 20));
    bSaveS->setEnabled(false);
    bDeleteS = makeButton(this, "bDeleteS", "&Delete", "Delete Colour Scheme", QRect(550, 93, 60, 20));
    bDeleteS->setEnabled(false);

    Label12 = makeLabel(this, "Label12", "Colour settings: (double-click chat lines to change)", "");
    Label12->setGeometry(11, 136, 253, 13);
    Label12->setFont(narrow);
    // The label only grows: if the narrow font still needs more than 253 pixels it widens to its
    // size hint, otherwise it keeps its width.
    Label12->resize(std::max(Label12->width(), Label12->sizeHint().width()), Label12->height());

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    gPanel = panel;
    gPanel->setObjectName(QStringLiteral("gPanel"));
    gPanel->setGeometry(8, 152, 616, 241);
    // The panel fills itself with PanelColour, which is what shows wherever the picture is hidden.
    gPanel->setAutoFillBackground(true);
    QPalette panelPalette = gPanel->palette();
    panelPalette.setColor(QPalette::Window, PanelColour);
    gPanel->setPalette(panelPalette);

    iBack = new QLabel(gPanel);
    iBack->setObjectName(QStringLiteral("iBack"));
    // The picture fills the panel inside its one-pixel frame, up to the scroll bar at x 602. Its
    // size matches ScenePictureWidth by ScenePictureHeight, and scaled contents would stretch a
    // picture of any other size to fit.
    iBack->setGeometry(1, 1, 601, 239);
    iBack->setScaledContents(true);
    iBack->setPixmap(QPixmap::fromImage(DrawOutdoorScene()));
    iBack->setVisible(false);

    zScroll = new QScrollBar(Qt::Vertical, gPanel);
    zScroll->setObjectName(QStringLiteral("zScroll"));
    zScroll->setGeometry(602, 1, 13, 239);
    // The range set here is only the starting one: showState replaces the maximum with the
    // editor's scrollMaximum. One page is one screen of chat lines.
    zScroll->setRange(0, 20);
    zScroll->setSingleStep(1);
    zScroll->setPageStep(VisibleLines);
    // Strong focus lets the scroll bar take tab focus and arrow keys; it has a place in the tab
    // order below.
    zScroll->setFocusPolicy(Qt::StrongFocus);

    QFont lineFont = font();
    lineFont.setFamily(QStringLiteral("MS Sans Serif"));
    lineFont.setPixelSize(13);
    lineFont.setBold(true);
    // The rows are 20 pixels apart from y 12, so row k spans 12 + 20k to 27 + 20k; row 2, for
    // example, sits at y 52.
    for (int k = 0; k < VisibleLines; ++k) {
        auto *label = new ChatLabel(QStringLiteral("-unused-"), gPanel);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        label->setGeometry(12, 12 + 20 * k, 580, 16);
        label->setFont(lineFont);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        // The row index is stored as a property; the double-click connection reads it back to tell
        // Label1DblClick which row was hit.
        label->setProperty("Tag", k);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Window, PanelColour);
        label->setPalette(palette);
        // With fill off the label is transparent over the panel or the picture. Label1DblClick
        // turns fill on only while that row's colour is being chosen.
        label->setAutoFillBackground(false);
        chatLabels[std::size_t(k)] = label;
    }

    bSave = makeButton(this, "bSave", "&Save", "Save changes to eqclient.ini file", QRect(9, 404, 75, 25));
    bSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Save and Cancel start disabled; showButtons enables them from the editor's state.
    bSave->setEnabled(false);
    bCancel = makeButton(this, "bCancel", "Cancel", "Cancel changes", QRect(99, 404, 75, 25));
    bCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    bCancel->setEnabled(false);
    bReset = makeButton(this, "bReset", "&Reset", "Reset all settings to defaults", QRect(271, 404, 75, 25));
    bReset->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    bExit = makeButton(this, "bExit", "E&xit", "Exit programme", QRect(549, 404, 75, 25));
    bExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    gStatus = new QStatusBar(this);
    gStatus->setObjectName(QStringLiteral("gStatus"));
    gStatus->setSizeGripEnabled(false);
    // The status bar is placed by hand at the bottom across the full width, from y 434 down to
    // 453.
    gStatus->setGeometry(0, ClientHeight - StatusHeight, ClientWidth, StatusHeight);
    gStatus->showMessage(QStringLiteral(" Ready"));

    setTabOrder(GroupBox1, xLog);
    // Tab goes through the switches column by column, then the channel field, the scroll bar, the
    // scheme controls and the bottom buttons. bEdit comes last even though it sits beside the
    // channel field. The loop links each neighbouring pair, so the 18 widgets take 17 calls.
    QWidget *order[] = { xLog, xRun, xInspectMsg, xInspect, xAttack, xLights, xEffects, xFilter, eAutoJoin,
        zScroll, cScheme, bSaveS, bDeleteS, bSave, bCancel, bReset, bExit, bEdit };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The folder dialog is made once, as a child of the main window.
    dPath = kst::createGameFolderDialog(this);
}

} // namespace vantor
