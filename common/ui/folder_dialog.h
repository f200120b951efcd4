#pragma once

#include "common/folder_dialog_interface.h"

#include <QFileDialog>
#include <QFlags>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace kst {

enum TBrowseForFolderDialogOption : unsigned char {
    bfoDriveServerOnly = 0x01,
    bfoDriveOnly = 0x02,
    bfoDontGoBelowDomain = 0x04,
    bfoComputerOnly = 0x08,
    bfoPrinterOnly = 0x10,
    bfoStatusText = 0x20,
};
Q_DECLARE_FLAGS(TBrowseForFolderDialogOptions, TBrowseForFolderDialogOption)

inline constexpr char GameFolderDialogTitle[] = "Please Select the Folder where EverQuest is Installed:";

// The folder picker that every main form holds as dPath. It is owned by its form through the
// QObject parent; Execute shows the chooser modally over the owner when the owner is a widget.
// Directory and DisplayName keep the result of the last Execute, both empty when nothing was
// chosen.
class TBrowseForFolderDialog : public QObject, public FolderDialogInterface
{
    Q_OBJECT
public:
    // Shows the folder chooser and returns the chosen folder, empty when cancelled.
    using Chooser = std::function<QString(QWidget *owner, const QString &title, QFileDialog::Options options)>;

    explicit TBrowseForFolderDialog(QObject *owner = nullptr);

    const std::string &Title() const { return m_title; }
    void setTitle(const std::string &title);
    TBrowseForFolderDialogOptions Options() const { return m_options; }
    void setOptions(TBrowseForFolderDialogOptions options);

    std::string Directory() const override { return m_directory; }
    const std::string &DisplayName() const { return m_displayName; }

    void Execute() override;

    // The browse flags of the system the suite comes from: the OR of each option's flag, 0 when
    // there are none.
    unsigned shellFlags() const;

    // Replaces the chooser of every dialog (tests); an empty function restores Qt's own.
    static void setChooser(Chooser chooser);

private:
    std::string m_directory;
    std::string m_displayName;
    std::string m_title;
    TBrowseForFolderDialogOptions m_options;
};

// A dialog as the main forms hold it: named dPath, with the game-folder title and [bfoDriveOnly].
TBrowseForFolderDialog *createGameFolderDialog(QObject *form);

} // namespace kst

Q_DECLARE_OPERATORS_FOR_FLAGS(kst::TBrowseForFolderDialogOptions)
