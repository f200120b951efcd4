/*
 * Builds the options dialog on top of an OptionStates it is given by reference: two file type
 * radio buttons in a group box and twenty check boxes in two columns, each made by makeButton and
 * named after its Option. Every control's clicked signal goes to controlClicked, which writes the
 * click into the states and then lets showStates redraw all controls, so the states, not the
 * widgets, decide what is enabled and checked. Because a click lands in the states at once, a
 * caller that wants Cancel to undo it must keep its own copy, as bOptsClick does with a snapshot.
 * The constructor ends by showing the states and centring the dialog when it has no position.
 */
#include "dravik/ui/DXopts.h"

#include "platform/ui/form_font.h"

#include "platform/ui/application.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace dravik {

namespace {

// Height of every option control and the spacing between rows of check boxes.
constexpr int RowStep = 20;

// Makes a radio button or check box RowStep high, with the name optionName gives its option as
// object name.
template<typename Button>
Button *makeButton(
    QWidget *parent, Option option, const char *caption, const char *hint, int x, int y, int width)
{
    auto *button = new Button(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(optionName(option)));
    button->setToolTip(QString::fromLatin1(hint));
    button->setGeometry(x, y, width, RowStep);
    return button;
}

} // namespace

TfOpts::TfOpts(OptionStates &states, QWidget *parent)
    : QDialog(parent)
    , m_states(states)
{
    setObjectName(QStringLiteral("fOpts"));
    setWindowTitle(QStringLiteral("Define Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(platform::formFont());
    setFixedSize(348, 320);

    GroupBox1 = new QGroupBox(QStringLiteral(" Parse File Type "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 6, 164, 64);
    xTxt = makeButton<QRadioButton>(
        GroupBox1, Option::xTxt, "Standard (.t&xt)", "Parse .txt file (recommended)", 10, 18, 148);
    xLog = makeButton<QRadioButton>(GroupBox1, Option::xLog, "Alter&nate (.log)",
        "Parse .log file (required for compatibility with some real-time parsers)", 10, 38, 148);

    // The check boxes: the backup and the chat switch with the seven chat kinds indented under it on
    // the left, the report switch with its ten sections on the right.
    struct Box
    {
        // The field of the dialog that receives the box, filled through this pointer in the loop
        // below.
        QCheckBox *TfOpts::*member;
        Option option;
        const char *caption;
        const char *hint;
        int left;
        // Rows are RowStep apart from y 92, and negative rows lift the right column: row -4 gives
        // 12, beside the file type group, and row 6 ends at 232, while the left column's row 8
        // ends at 272, above the buttons at 284.
        int row;
    };
    constexpr int Left = 8;
    constexpr int Indent = 26;
    constexpr int Right = 184;
    constexpr int RightIndent = 202;
    const Box boxes[] = {
        { &TfOpts::xBackup, Option::xBackup, "Create &Backup Log File",
            "Create a Backup of Log File (OLDLOG_eqlog_*.txt)", Left, 0 },
        { &TfOpts::xChat, Option::xChat, "Save &Chat Information",
            "Save Chat Information File (CHAT_eqlog_*.txt)", Left, 1 },
        { &TfOpts::xTell, Option::xTell, "Save /&tell Text", "Include /tell Text in Chat File", Indent, 2 },
        { &TfOpts::xSay, Option::xSay, "Save /&say Text", "Include /say Text in Chat File", Indent, 3 },
        { &TfOpts::xGroup, Option::xGroup, "Save /&groupsay Text", "Include /groupsay Text in Chat File",
            Indent, 4 },
        { &TfOpts::xGuild, Option::xGuild, "Save /g&uildsay Text", "Include /guildsay Text in Chat File",
            Indent, 5 },
        { &TfOpts::xShout, Option::xShout, "Save /s&hout Text", "Include /shout Text in Chat File", Indent,
            6 },
        { &TfOpts::xOOC, Option::xOOC, "Save /&ooc Text", "Include /ooc Text in Chat File", Indent, 7 },
        { &TfOpts::xAuction, Option::xAuction, "Save /&auction Text", "Include /auction Text in Chat File",
            Indent, 8 },
        { &TfOpts::xReports, Option::xReports, "Generate &Report (.html)", "Generate Report (eqlog_*.html)",
            Right, -4 },
        { &TfOpts::xSkills, Option::xSkills, "S&kills", "Include Skills in Report", RightIndent, -3 },
        { &TfOpts::xZones, Option::xZones, "&Zones", "Include Zones in Report", RightIndent, -2 },
        { &TfOpts::xFactions, Option::xFactions, "&Factions", "Include Factions in Report", RightIndent, -1 },
        { &TfOpts::xMobs, Option::xMobs, "&Mobs", "Include Mobs in Report", RightIndent, 0 },
        { &TfOpts::xLoot, Option::xLoot, "It&ems", "Include Loot in Report", RightIndent, 1 },
        { &TfOpts::xVendors, Option::xVendors, "&Vendors", "Include Vendors in Report", RightIndent, 2 },
        { &TfOpts::xCombat, Option::xCombat, "&Combat", "Include Combat in Report", RightIndent, 3 },
        { &TfOpts::xSpells, Option::xSpells, "S&pells", "Include Spells in Report", RightIndent, 4 },
        { &TfOpts::xMisc, Option::xMisc, "M&isc", "Include Misc info in Report", RightIndent, 5 },
        { &TfOpts::xGuild2, Option::xGuild2, "Guil&d", "Include Guild in Report", RightIndent, 6 },
    };
    for (const Box &box : boxes) {
        // Both columns keep a common right edge: 8 + 156 and 26 + 138 both end at 164, and 184 +
        // 156 and 202 + 138 both end at 340, inside the 348-wide dialog.
        const int width = box.left == Left || box.left == Right ? 156 : 138;
        this->*box.member = makeButton<QCheckBox>(
            this, box.option, box.caption, box.hint, box.left, 92 + box.row * RowStep, width);
    }

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setToolTip(QStringLiteral("Accept Changes"));
    bOK->setGeometry(184, 284, 75, 25);
    // Enter in the dialog presses OK.
    bOK->setDefault(true);
    bCan = new QPushButton(QStringLiteral("Cancel"), this);
    bCan->setObjectName(QStringLiteral("bCan"));
    bCan->setToolTip(QStringLiteral("Cancel Changes"));
    bCan->setGeometry(265, 284, 75, 25);

#define DRAVIK_OPTION_CONTROL(name, design) name,
    // m_controls[i] has to be the control of Option i, since the loop below and showStates cast
    // the index to Option; the list takes its order from DRAVIK_OPTIONS.
    m_controls = { DRAVIK_OPTIONS(DRAVIK_OPTION_CONTROL, DRAVIK_OPTION_CONTROL) };
#undef DRAVIK_OPTION_CONTROL
    for (std::size_t i = 0; i < OptionCount; ++i) {
        const auto option = static_cast<Option>(i);
        // clicked fires on a user's click, not on setChecked, so the redrawing in showStates does
        // not call back here.
        connect(m_controls[i], &QAbstractButton::clicked, this,
            [this, option](bool checked) { controlClicked(option, checked); });
    }
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCan, &QPushButton::clicked, this, &QDialog::reject);

    showStates();
    FormCreate();
}

void TfOpts::FormCreate()
{
    // A zero coordinate is taken as no position yet, and the dialog is centred.
    if (x() == 0 || y() == 0)
        platform::centreOnScreen(this);
}

void TfOpts::showStates()
{
    // Each control is enabled or disabled from the states with its signals blocked; the two radio
    // buttons are checked separately below.
    for (std::size_t i = 0; i < OptionCount; ++i) {
        const auto option = static_cast<Option>(i);
        QAbstractButton *button = m_controls[i];
        const QSignalBlocker blocker(button);
        button->setEnabled(m_states.enabled(option));
        if (button == xTxt || button == xLog)
            continue;
        button->setChecked(m_states.checked(option));
    }
    // An exclusive radio button cannot be unchecked by itself: check the one that is on, or
    // clear both with the exclusivity off for a moment.
    const bool txt = m_states.checked(Option::xTxt);
    const bool log = m_states.checked(Option::xLog);
    const QSignalBlocker txtBlocker(xTxt);
    const QSignalBlocker logBlocker(xLog);
    xTxt->setAutoExclusive(false);
    xLog->setAutoExclusive(false);
    xTxt->setChecked(txt);
    xLog->setChecked(log);
    xTxt->setAutoExclusive(true);
    xLog->setAutoExclusive(true);
}

void TfOpts::controlClicked(Option option, bool checked)
{
    m_states.setChecked(option, checked);
    // All controls are redrawn, so any change setChecked makes to other options in the states
    // shows at once.
    showStates();
}

} // namespace dravik
