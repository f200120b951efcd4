/*
 * Puts the suite's folder picker on Qt: Execute passes the title and options to one process-wide
 * chooser, Qt's directory dialog unless setChooser replaced it, and keeps the chosen path with a
 * short display name; shellFlags maps the options to numeric browse flags, and
 * createGameFolderDialog builds the picker the main forms hold.
 */
#include "common/ui/folder_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace kst {

namespace {

QString defaultChooser(QWidget *owner, const QString &title, QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(owner, title, QString(), options);
}

TBrowseForFolderDialog::Chooser &currentChooser()
{
    // Made on first use and shared by every dialog; setChooser assigns to this same object.
    static TBrowseForFolderDialog::Chooser chooser = defaultChooser;
    return chooser;
}

} // namespace

TBrowseForFolderDialog::TBrowseForFolderDialog(QObject *owner)
    : QObject(owner)
{
}

void TBrowseForFolderDialog::setTitle(const std::string &title)
{
    m_title = title;
}

void TBrowseForFolderDialog::setOptions(TBrowseForFolderDialogOptions options)
{
    m_options = options;
}

void TBrowseForFolderDialog::Execute()
{
    QFileDialog::Options chooserOptions;
    // Only bfoDriveOnly reaches Qt, as ShowDirsOnly; the other options matter to shellFlags alone.
    if (m_options.testFlag(bfoDriveOnly))
        chooserOptions |= QFileDialog::ShowDirsOnly;
    // A parent that is not a widget gives null as the owner.
    QWidget *ownerWidget = qobject_cast<QWidget *>(parent());
    const QString chosen = currentChooser()(ownerWidget, QString::fromLatin1(m_title), chooserOptions);

    // A cancelled chooser returns an empty string, which empties Directory and clears the display
    // name below.
    m_directory = QFile::encodeName(chosen).toStdString();
    if (m_directory.empty()) {
        m_displayName.clear();
        return;
    }
    const QString name = QFileInfo(chosen).fileName();
    // The root has no name of its own; show its path as the shell shows a drive.
    m_displayName = name.isEmpty() ? m_directory : QFile::encodeName(name).toStdString();
}

unsigned TBrowseForFolderDialog::shellFlags() const
{
    struct FlagOf {
        TBrowseForFolderDialogOption option;
        unsigned flag;
    };
    static constexpr FlagOf flags[] = {
        {bfoDriveServerOnly, 0x0008}, // BIF_RETURNFSANCESTORS
        {bfoDriveOnly, 0x0001}, // BIF_RETURNONLYFSDIRS
        {bfoDontGoBelowDomain, 0x0002}, // BIF_DONTGOBELOWDOMAIN
        {bfoComputerOnly, 0x1000}, // BIF_BROWSEFORCOMPUTER
        {bfoPrinterOnly, 0x2000}, // BIF_BROWSEFORPRINTER
        {bfoStatusText, 0x0004}, // BIF_STATUSTEXT
    };
    unsigned result = 0;
    for (const FlagOf &entry : flags) {
        if (m_options.testFlag(entry.option))
            result |= entry.flag;
    }
    return result;
}

void TBrowseForFolderDialog::setChooser(Chooser chooser)
{
    // Calling an empty std::function throws, so an empty one restores the default chooser instead.
    currentChooser() = chooser ? std::move(chooser) : Chooser(defaultChooser);
}

TBrowseForFolderDialog *createGameFolderDialog(QObject *form)
{
    auto *dialog = new TBrowseForFolderDialog(form);
    dialog->setObjectName(QStringLiteral("dPath"));
    dialog->setTitle(GameFolderDialogTitle);
    dialog->setOptions(bfoDriveOnly);
    return dialog;
}

} // namespace kst
