// The main window's handlers: loading, saving and resetting, the switches and channels, the
// colour schemes and the chat colour view. Each hands over to the editor's core and then shows
// its state.

#include "vantor/ui/RMmain.h"

#include "vantor/core/channel_list.h"
#include "vantor/ui/RMjoin.h"
#include "vantor/ui/RMsave.h"
#include "vantor/ui/chat_label.h"
#include "vantor/ui/dialogs.h"

#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

namespace vantor {

namespace {

// Unpacks a Colour into red, green and blue. EditLineColour packs them back as red + green * 256 +
// blue * 65536.
QColor toQColor(Colour colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

} // namespace

QString plainHint(const QString &hint)
{
    // A hint that looks like markup would be shown as rich text: texts from the files (chat line
    // descriptions, channel names, folders) are shown as they stand instead.
    if (!Qt::mightBeRichText(hint))
        return hint;
    // The text is escaped, so tags show as written, and white-space:pre keeps runs of blanks. A
    // hint of "<b>x</b>" is displayed literally rather than as bold.
    return QStringLiteral("<p style=\"white-space:pre\">") + hint.toHtmlEscaped() + QStringLiteral("</p>");
}

void TfMain::connectHandlers()
{
    connect(bExit, &QPushButton::clicked, this, &TfMain::bExitClick);
    connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
    connect(bCancel, &QPushButton::clicked, this, &TfMain::bCancelClick);
    connect(bReset, &QPushButton::clicked, this, &TfMain::bResetClick);
    connect(bEdit, &QPushButton::clicked, this, &TfMain::bEditClick);
    connect(bSaveS, &QPushButton::clicked, this, &TfMain::bSaveSClick);
    connect(bDeleteS, &QPushButton::clicked, this, &TfMain::bDeleteSClick);
    // Only a pick by the user runs the scheme handler; a selection made in code does not.
    connect(cScheme, &QComboBox::activated, this, &TfMain::cSchemeChange);
    connect(zScroll, &QScrollBar::valueChanged, this, &TfMain::zScrollChange);
    connect(eAutoJoin, &QLineEdit::textChanged, this, &TfMain::eAutoJoinChange);
    const auto boxes = switchBoxes();
    // Switch i is the i-th entry of switchBoxes; xLogClick casts the index to Switch, so that
    // order must match the enum.
    for (int i = 0; i < SwitchCount; ++i)
        connect(boxes[std::size_t(i)], &QCheckBox::toggled, this, [this, i] { xLogClick(i); });
    for (ChatLabel *label : chatLabels)
        connect(label, &ChatLabel::doubleClicked, this,
            [this, label] { Label1DblClick(label->property("Tag").toInt()); });
}

// Any std::exception from the operation becomes an error box and a false result. showState runs
// either way, so the window shows whatever state the editor was left in. Exceptions of other types
// pass straight through and skip the refresh.
bool TfMain::runEdit(const std::function<void()> &operation)
{
    bool done = true;
    try {
        operation();
    } catch (const std::exception &error) {
        showError(platform::fromMessage(error.what()));
        done = false;
    }
    showState();
    return done;
}

// This covers only the switches, Edit, Reset and the chat panel. The channel field keeps its
// state, and the scheme controls, Save and Cancel are left to showButtons.
void TfMain::enableEditing(bool enabled)
{
    for (QCheckBox *box : switchBoxes())
        box->setEnabled(enabled);
    bEdit->setEnabled(enabled);
    bReset->setEnabled(enabled);
    gPanel->setEnabled(enabled);
}

void TfMain::showButtons()
{
    const ButtonStates b = editor->buttons();
    bSave->setEnabled(b.save);
    bCancel->setEnabled(b.cancel);
    // Reset needs both a loaded file and the editor's permission.
    bReset->setEnabled(editor->loaded() && b.reset);
    cScheme->setEnabled(b.schemeList);
    bSaveS->setEnabled(b.saveScheme);
    bDeleteS->setEnabled(b.deleteScheme);
}

void TfMain::showState()
{
    if (!editor->loaded()) {
        // When nothing is loaded the widgets keep their last values and are only disabled.
        enableEditing(false);
        showButtons();
        return;
    }
    // setChecked, setText and setValue below emit toggled, textChanged and valueChanged. While
    // m_showing is set each handler returns at once, so filling the window never writes back into
    // the editor or changes its button states.
    m_showing = true;
    enableEditing(true);
    const auto boxes = switchBoxes();
    for (std::size_t i = 0; i < SwitchCount; ++i)
        boxes[i]->setChecked(editor->switches[i]);
    const QString channels = platform::fromLatin1(editor->autoJoin);
    if (eAutoJoin->text() != channels) {
        eAutoJoin->setText(channels);
        // A list longer than the edit is shown from its start.
        eAutoJoin->setCursorPosition(0);
    }
    eAutoJoin->setToolTip(plainHint(channels));

    QStringList names;
    for (const std::string &name : editor->schemes)
        names << platform::fromLatin1(name);
    QStringList shown;
    for (int i = 0; i < cScheme->count(); ++i)
        shown << cScheme->itemText(i);
    // The list is rebuilt only when the names differ. The index is then always set from the
    // editor, where -1 shows no selection.
    if (shown != names) {
        cScheme->clear();
        cScheme->addItems(names);
    }
    cScheme->setCurrentIndex(editor->schemeIndex);

    // The maximum is set before the value because setValue clamps to the current range. With an
    // old maximum of 20 and a stored position of 25, setting the value first would leave 20.
    zScroll->setMaximum(editor->scrollMaximum());
    zScroll->setValue(editor->scrollPosition());
    m_showing = false;
    ShowChatLines();
    showButtons();
}

void TfMain::ShowChatLines()
{
    for (int k = 0; k < VisibleLines; ++k) {
        ChatLabel *label = Lines[std::size_t(k)];
        // Stops at the first missing label and leaves the rows after it untouched.
        if (!label)
            return;
        const ChatLine line = editor->lineAt(k);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, toQColor(line.colour));
        label->setPalette(palette);
        label->setText(platform::fromLatin1(line.caption));
        label->setToolTip(plainHint(platform::fromLatin1(line.hint)));
    }
}

void TfMain::LoadSettings()
{
    std::string failure;
    // Exceptions are reported by runEdit; a returned failure text is a second, separate report
    // after the refresh.
    runEdit([&] { failure = editor->LoadSettings(); });
    // Each load that cannot bring "Vantor.ini" up to date says so.
    if (!failure.empty())
        showError(platform::fromMessage(failure));
}

bool TfMain::bSaveClick()
{
    return runEdit([this] { editor->Save(); });
}

void TfMain::bCancelClick()
{
    // Cancel reloads from the files, discarding every unsaved edit.
    LoadSettings();
}

void TfMain::bResetClick()
{
    runEdit([this] { editor->Reset(); });
}

void TfMain::xLogClick(int which)
{
    if (m_showing)
        return;
    editor->setSwitch(static_cast<Switch>(which), switchBoxes()[std::size_t(which)]->isChecked());
    showButtons();
}

void TfMain::eAutoJoinChange()
{
    if (m_showing)
        return;
    editor->setAutoJoin(platform::toLatin1(eAutoJoin->text()));
    showButtons();
}

void TfMain::bEditClick()
{
    if (!editor->loaded())
        return;
    // The dialog starts from the current list split into entries. Only on OK is the joined list
    // handed to the editor; Cancel leaves the editor untouched.
    fChannels->setEntries(SplitChannels(editor->autoJoin));
    if (!dialogs().runChannels(*fChannels))
        return;
    runEdit([this] { editor->acceptChannels(JoinChannels(fChannels->entries())); });
}

void TfMain::cSchemeChange(int index)
{
    if (m_showing)
        return;
    runEdit([this, index] { editor->ApplyScheme(index); });
}

void TfMain::bSaveSClick()
{
    runEdit([this] { editor->SaveScheme(*this); });
}

void TfMain::bDeleteSClick()
{
    runEdit([this] { editor->DeleteScheme(*this); });
}

bool TfMain::askSchemeName(std::string &name)
{
    if (!dialogs().runSaveScheme(*fSaveS))
        return false;
    // On Cancel the name is left as it was; on OK the typed text is taken as Latin-1.
    name = platform::toLatin1(fSaveS->eScheme->text());
    return true;
}

void TfMain::schemeError(const std::string &text)
{
    showError(platform::fromLatin1(text));
}

bool TfMain::confirmScheme(const std::string &text)
{
    return platform::messageBoxes().confirm(this, applicationTitle(), platform::fromLatin1(text));
}

void TfMain::zScrollChange(int position)
{
    if (m_showing)
        return;
    editor->setScrollPosition(position);
    ShowChatLines();
}

void TfMain::Label1DblClick(int tag)
{
    // Tags outside 0 to VisibleLines - 1 and clicks before a load are ignored.
    if (!editor->loaded() || tag < 0 || tag >= VisibleLines)
        return;
    ChatLabel *label = chatLabels[std::size_t(tag)];
    QPalette palette = label->palette();
    // The clicked row gets a solid background while the colour dialog is open: black in overlay
    // view, otherwise a light tone. Fill is turned on so that background shows.
    palette.setColor(QPalette::Window, OverlayView ? QColor(Qt::black) : QColor(208, 201, 183));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    EditLineColour(tag);
    palette = label->palette();
    // The background is set back to the panel's colour and fill is turned off, so the row is
    // transparent again.
    palette.setColor(QPalette::Window, gPanel->palette().color(QPalette::Window));
    label->setPalette(palette);
    label->setAutoFillBackground(false);
}

void TfMain::EditLineColour(int line)
{
    // The colour slot is the scroll position plus the row: at position 5, row 2 edits Colours[7].
    const std::size_t slot = std::size_t(editor->scrollPosition() + line);
    const std::optional<QColor> chosen = dialogs().chooseColour(this, toQColor(editor->Colours[slot]));
    if (!chosen)
        return;
    // Packs as red + green * 256 + blue * 65536, so (10, 20, 30) gives 10 + 5120 + 1966080 =
    // 1971210.
    const Colour colour = chosen->red() + chosen->green() * 256 + chosen->blue() * 65536;
    editor->setLineColour(line, colour);
    // Only the recoloured line is drawn again.
    ChatLabel *label = Lines[std::size_t(line)];
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(editor->DisplayColour(colour)));
    label->setPalette(palette);
    m_showing = true;
    // The scheme list then shows no selection. The guard is raised around the call, as in
    // showState.
    cScheme->setCurrentIndex(-1);
    m_showing = false;
    showButtons();
}

} // namespace vantor
