#pragma once

// fOpts, the options dialog. Its check boxes and radio buttons show the option states that the main
// window owns; a click goes to the states, whose rules (xChatClick, xReportsClick, the two file-type
// buttons) decide what else changes, and the dialog then shows the states again. OK accepts, Cancel,
// Esc and the close box reject; the caller keeps or puts back the states.

#include "dravik/core/option_states.h"

#include <QDialog>

#include <array>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace dravik {

class TfOpts : public QDialog
{
    Q_OBJECT
public:
    TfOpts(OptionStates &states, QWidget *parent = nullptr);

    // Shows the states as they are now (checked and enabled).
    void showStates();
    QAbstractButton *control(Option option) const { return m_controls[static_cast<std::size_t>(option)]; }

    QGroupBox *GroupBox1;
    QRadioButton *xTxt;
    QRadioButton *xLog;
    QCheckBox *xBackup;
    QCheckBox *xChat;
    QCheckBox *xTell;
    QCheckBox *xSay;
    QCheckBox *xGroup;
    QCheckBox *xGuild;
    QCheckBox *xShout;
    QCheckBox *xOOC;
    QCheckBox *xAuction;
    QCheckBox *xReports;
    QCheckBox *xSkills;
    QCheckBox *xZones;
    QCheckBox *xFactions;
    QCheckBox *xMobs;
    QCheckBox *xLoot;
    QCheckBox *xVendors;
    QCheckBox *xCombat;
    QCheckBox *xSpells;
    QCheckBox *xMisc;
    QCheckBox *xGuild2;
    QPushButton *bCan;
    QPushButton *bOK;

private:
    void FormCreate();
    void controlClicked(Option option, bool checked);

    OptionStates &m_states;
    std::array<QAbstractButton *, OptionCount> m_controls {};
};

} // namespace dravik
