// The components of the main window and their places: a fixed client area of 632 by 453 pixels.

#include "dravik/ui/DXmain.h"

#include "dravik/ui/DXauto.h"
#include "dravik/ui/DXopts.h"
#include "platform/ui/form_font.h"
#include "platform/ui/form_parts.h"
#include "dravik/ui/stat_grid.h"

#include "common/ui/folder_dialog.h"
#include "common/ui/main_form.h"
#include "platform/files.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <vector>

namespace dravik {

namespace {

using platform::makeButton;
using platform::makeLabel;

constexpr int ClientWidth = 632;
constexpr int ClientHeight = 453;
// Every grid starts 26 pixels in from its page's left edge and is 560 wide, so it ends at 586
// inside the 624-wide notebook.
constexpr int GridLeft = 26;
constexpr int GridWidth = 560;
// The progress bar and the status bar share one strip of this height at the bottom of the window,
// from y 433 to 453, and only one of them is shown at a time.
constexpr int BarHeight = 20;
constexpr int NotebookHeight = 350;
// The bottom of a page's content, with and without a zone label under the grids.
constexpr int PageBottom = 318;
// Twenty pixels less than PageBottom: the 16-pixel zone label placed 3 below it spans 301 to 317
// and so still ends above 318.
constexpr int LabelledPageBottom = 298;
// The bevel, the log list and the buttons start 10 pixels under the notebook, at y 360; the
// bevel's 68 pixels end at 428, above the bottom strip.
constexpr int ControlsTop = NotebookHeight + 10;

// Pairs a table with the default column width its grid gets when created; createGridPages stores
// each grid under its id, so the order of GridDesigns does not decide where a grid lands.
struct GridDesign
{
    TableId id;
    int defaultWidth;
};

// The design default column widths.
constexpr std::array<GridDesign, TableCount> GridDesigns = { {
    { TableId::gSkills, 133 },
    { TableId::gAttempts, 178 },
    { TableId::gZones, 178 },
    { TableId::gFactions, 106 },
    { TableId::gCons, 178 },
    { TableId::gMobs, 133 },
    { TableId::gVendors, 133 },
    { TableId::gLoot, 88 },
    { TableId::gFocus, 266 },
    { TableId::gYAttacks, 133 },
    { TableId::gMAttacks, 133 },
    { TableId::gSpells, 178 },
    { TableId::gResults, 266 },
    { TableId::gActions, 266 },
    { TableId::gEvents, 266 },
    { TableId::gGuild, 106 },
} };

} // namespace

// The steps run in the order they depend on: the eleven tab pages must exist before createInfoPage
// and createGridPages look them up by index.
void TfMain::createComponents()
{
    kst::SetUpMainForm(this, m_caption, ClientWidth, ClientHeight);
    setFont(platform::formFont());

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    // Four pixels of margin on each side: 632 - 8 gives a notebook 624 wide.
    TabbedNotebook1->setGeometry(4, 4, ClientWidth - 8, NotebookHeight);
    TabbedNotebook1->setUsesScrollButtons(false);
    // Eleven tabs side by side in the window's width.
    QFont tabFont = font();
    // The smaller pixel size is set on the tab bar only, so the pages keep the form font.
    tabFont.setPixelSize(10);
    TabbedNotebook1->tabBar()->setFont(tabFont);
    const char *pages[] = { "&Info", "&Skills", "&Zones", "F&actions", "Mo&bs", "Ve&ndors", "&Items",
        "&Combat", "Sp&ells", "&Misc", "G&uild" };
    for (const char *caption : pages) {
        auto *page = new QWidget;
        // The ampersand marks the mnemonic in the tab caption but is dropped from the object name,
        // so "F&actions" gives a page named Factions.
        page->setObjectName(QString::fromLatin1(caption).remove(QLatin1Char('&')));
        TabbedNotebook1->addTab(page, QString::fromLatin1(caption));
    }
    // Page 0 is Info; createGridPages fills pages 1 to 10.
    createInfoPage(TabbedNotebook1->widget(0));
    createGridPages();
    createControls();

    dPath = kst::createGameFolderDialog(this);
}

void TfMain::createInfoPage(QWidget *page)
{
    // One row of the table below: where to store the edit, its object and label names, the label's
    // caption, and its column (0 left, 1 right) and row.
    struct Edit
    {
        // Points at the window's own pointer field, so the loop below fills eName and the rest
        // through it.
        QLineEdit **edit;
        const char *name;
        const char *label;
        const char *caption;
        int column;
        int row;
        // Only the three date fields are editable, and factsChanged overwrites what is typed there
        // when a run sets them.
        bool readOnly;
    };
    const Edit edits[] = {
        { &eName, "eName", "Label2", "Character's Name:", 0, 0, true },
        { &eClass, "eClass", "Label3", "Class:", 0, 1, true },
        { &eLevel, "eLevel", "Label4", "Level:", 0, 2, true },
        { &eRace, "eRace", "Label5", "Race:", 0, 3, true },
        { &eGuild, "eGuild", "Label6", "Guild:", 0, 4, true },
        { &eBound, "eBound", "Label7", "Bound in:", 1, 0, true },
        { &eZone, "eZone", "Label8", "Last Zone Entered:", 1, 1, true },
        { &ePlayed, "ePlayed", "Label9", "Total Time Played:", 1, 2, true },
        { &eAsOf, "eAsOf", "Label10", "as of:", 1, 3, false },
        { &eFrom, "eFrom", "Label11", "Log entries from:", 1, 4, false },
        { &eTo, "eTo", "Label16", "to:", 1, 5, false },
    };
    // Each column's labels are as wide as its widest caption needs with the font at hand (at least
    // the width the page was drawn with); the edits give way to the right, keeping their right edge.
    const int lefts[] = { 8, 308 };
    const int rights[] = { 294, 606 };
    // Minimum label width per column, raised by the loop to the widest sizeHint among that
    // column's captions.
    int labelWidths[] = { 104, 104 };
    std::vector<QLabel *> labels;
    // All labels are made before anything is placed, so that the second loop knows each column's
    // final label width.
    for (const Edit &e : edits) {
        labels.push_back(makeLabel(page, e.label, QString::fromLatin1(e.caption), QRect()));
        labelWidths[e.column] = std::max(labelWidths[e.column], labels.back()->sizeHint().width());
    }
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        const Edit &e = edits[i];
        const int left = lefts[e.column];
        // Rows are 24 apart from y 8: row 5 ("to:") starts at 128 and its 21-high edit ends at
        // 149, above the status list at 156.
        const int top = 8 + e.row * 24;
        // The label sits 3 pixels lower and is 16 high so its text lines up with the 21-high edit
        // beside it.
        labels[i]->setGeometry(left, top + 3, labelWidths[e.column], 16);
        auto *edit = new QLineEdit(QStringLiteral("unknown"), page);
        edit->setObjectName(QString::fromLatin1(e.name));
        // With the label at its 104 minimum, a left-column edit starts at 8 + 104 + 2 = 114 and is
        // 294 - 114 = 180 wide; a wider label narrows the edit while its right edge stays put.
        const int editLeft = left + labelWidths[e.column] + 2;
        edit->setGeometry(editLeft, top, rights[e.column] - editLeft, 21);
        edit->setReadOnly(e.readOnly);
        *e.edit = edit;
    }

    cStatus = new QListWidget(page);
    cStatus->setObjectName(QStringLiteral("cStatus"));
    // Fills the page from 156 down to PageBottom, 162 pixels.
    cStatus->setGeometry(8, 156, 600, PageBottom - 156);
    cStatus->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long lines are cut, not shortened with an ellipsis; the scroll bar shows the rest. Its range
    // comes from the widest line; uniform item sizes would take it from a single sample line.
    cStatus->setTextElideMode(Qt::ElideNone);
    cStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Makes one grid per entry of GridDesigns, then takes named pointers to them and parents them to
// their pages; m_grids and the named fields point to the same objects.
void TfMain::createGridPages()
{
    for (const GridDesign &design : GridDesigns) {
        // Made without a parent; place gives it its page below.
        auto *grid = new StatGrid(tables[design.id]);
        grid->setDefaultColumnWidth(design.defaultWidth);
        m_grids[static_cast<std::size_t>(design.id)] = grid;
    }
    gSkills = grid(TableId::gSkills);
    gAttempts = grid(TableId::gAttempts);
    gZones = grid(TableId::gZones);
    gFactions = grid(TableId::gFactions);
    gCons = grid(TableId::gCons);
    gMobs = grid(TableId::gMobs);
    gVendors = grid(TableId::gVendors);
    gLoot = grid(TableId::gLoot);
    gFocus = grid(TableId::gFocus);
    gYAttacks = grid(TableId::gYAttacks);
    gMAttacks = grid(TableId::gMAttacks);
    gSpells = grid(TableId::gSpells);
    gResults = grid(TableId::gResults);
    gActions = grid(TableId::gActions);
    gEvents = grid(TableId::gEvents);
    gGuild = grid(TableId::gGuild);

    // Two grids over each other, one filling the page, or one or two over a zone label.
    const auto place
        = [this](int page, StatGrid *upper, StatGrid *lower, QLabel **label, const char *labelName) {
              QWidget *sheet = TabbedNotebook1->widget(page);
              const int bottom = label ? LabelledPageBottom : PageBottom;
              if (lower) {
                  // Two grids without a label get (318 - 8) / 2 = 155 each, the upper from 4 to
                  // 159 and the lower from 163 to 318; with a label the height is (298 - 8) / 2 =
                  // 145.
                  const int height = (bottom - 4 - 4) / 2;
                  upper->setParent(sheet);
                  upper->setGeometry(GridLeft, 4, GridWidth, height);
                  lower->setParent(sheet);
                  lower->setGeometry(GridLeft, 8 + height, GridWidth, height);
              } else {
                  upper->setParent(sheet);
                  upper->setGeometry(GridLeft, 4, GridWidth, bottom - 4);
              }
              // The label's text stays empty until showZone fills it when a row is selected.
              if (label) {
                  *label = makeLabel(sheet, labelName, QString(), QRect(GridLeft, bottom + 3, GridWidth, 16));
              }
          };
    // Pages 1 to 10 in tab order; Factions, Mobs, Vendors and Items are the pages with a zone
    // label.
    place(1, gSkills, gAttempts, nullptr, nullptr);
    place(2, gZones, nullptr, nullptr, nullptr);
    place(3, gFactions, gCons, &Label13, "Label13");
    place(4, gMobs, nullptr, &Label12, "Label12");
    place(5, gVendors, nullptr, &Label15, "Label15");
    place(6, gLoot, gFocus, &Label14, "Label14");
    place(7, gYAttacks, gMAttacks, nullptr, nullptr);
    place(8, gSpells, gResults, nullptr, nullptr);
    place(9, gActions, gEvents, nullptr, nullptr);
    place(10, gGuild, nullptr, nullptr, nullptr);
}

void TfMain::createControls()
{
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Bevel1->setFrameShadow(QFrame::Sunken);
    // A sunken panel 232 by 68 holding the three mode radio buttons, which share it as their
    // parent.
    Bevel1->setGeometry(4, ControlsTop, 232, 68);
    const auto radio = [this](const char *name, const char *caption, const char *hint, int top) {
        auto *button = new QRadioButton(QString::fromLatin1(caption), Bevel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(QString::fromLatin1(hint));
        button->setGeometry(8, top, 218, 20);
        return button;
    };
    xReadOnly = radio("xReadOnly", "&Don't Shrink Log File (Read Only)", "Read log file without writing", 3);
    xCompatible = radio("xCompatible", "S&hrink Log File (Compatible)",
        "Write log file that is compatible with other software", 24);
    xSmallest = radio("xSmallest", "Shrin&k Log File (Smallest)", "Write smallest possible log file", 45);
    // Read-only is the starting mode; the two writing modes start disabled.
    xReadOnly->setChecked(true);
    xCompatible->setEnabled(false);
    xSmallest->setEnabled(false);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Lo&g File:"), QRect(246, ControlsTop, 120, 16));
    Label1->setToolTip(QStringLiteral("Select log file"));
    cLogs = new QComboBox(this);
    cLogs->setObjectName(QStringLiteral("cLogs"));
    cLogs->setGeometry(246, ControlsTop + 16, 204, 22);
    cLogs->setEditable(false);
    // The buddy makes the label's Alt+G mnemonic move the focus to the log list.
    Label1->setBuddy(cLogs);

    const auto speedButton = [this](const char *name, const char *caption, const char *hint, int left) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QString::fromLatin1(caption));
        button->setToolTip(QString::fromLatin1(hint));
        button->setCheckable(true);
        // At y 404 and 24 high, the sort buttons end at 428 with the bevel; 246 to 346 and 350 to
        // 450 line up under the 204-wide log list.
        button->setGeometry(left, ControlsTop + 44, 100, 24);
        return button;
    };
    bText = speedButton("bText", "Sort by &Text", "Sort all tables alphabetically", 246);
    bValue = speedButton("bValue", "Sort by &Vaue", "Sort all tables numerically", 350);
    auto *sortGroup = new QButtonGroup(this);
    // The group keeps exactly one sort button checked, bText at the start.
    sortGroup->setExclusive(true);
    sortGroup->addButton(bText);
    sortGroup->addButton(bValue);
    bText->setChecked(true);

    bOpts = makeButton(this, "bOpts", "&Options...", "Define Options", QRect(462, ControlsTop + 2, 80, 25));
    bProc = makeButton(
        this, "bProc", "&Process", "Process selected log file", QRect(548, ControlsTop + 2, 80, 25));
    // Stop takes Process's exact place: runStarted hides Process and shows Stop, and runEnded
    // swaps them back.
    bStop = makeButton(this, "bStop", "Stop", "Stop processing", QRect(548, ControlsTop + 2, 80, 25));
    bStop->hide();
    bStop->setEnabled(false);
    bReport = makeButton(this, "bReport", "&Report",
        "View/Print generated report for processed log file (html)", QRect(462, ControlsTop + 34, 80, 25));
    // Report stays disabled until a run's outcome enables it.
    bReport->setEnabled(false);
    bExit = makeButton(this, "bExit", "E&xit", "Exit programme", QRect(548, ControlsTop + 34, 80, 25));

    gGraph = new QProgressBar(this);
    gGraph->setObjectName(QStringLiteral("gGraph"));
    // The progress bar lies over the status bar in the same strip; showProgressBar shows one and
    // hides the other.
    gGraph->setGeometry(0, ClientHeight - BarHeight, ClientWidth, BarHeight);
    // A starting range only; showRunDisplay sets the range from the run's own position and
    // maximum.
    gGraph->setRange(0, 100);
    gGraph->setValue(0);
    gGraph->setTextVisible(false);
    gGraph->hide();

    gStatus = new QStatusBar(this);
    gStatus->setObjectName(QStringLiteral("gStatus"));
    gStatus->setGeometry(0, ClientHeight - BarHeight, ClientWidth, BarHeight);
    gStatus->setSizeGripEnabled(false);
}

// Sets every grid's column widths from one slack value: the width of gSkills less 26 and less its
// measured columns. Each grid's first column gets this slack plus its own fixed width, so all
// first columns grow or shrink by the same amount.
void TfMain::setColumnWidths()
{
    int slack = 0;
    // Whether Dravik.ini exists in ProgramFolder picks the gSkills layout: four columns with 1 to
    // 3 at 118, or three columns at 272 + slack, 77 and 188.
    if (platform::fileExists(ProgramFolder + "Dravik.ini")) {
        slack = gSkills->width() - 26;
        for (int column = 0; column <= 3; ++column)
            slack -= gSkills->columnWidth(column);
        gSkills->setColumnWidth(0, slack + 182);
        for (int column = 1; column <= 3; ++column)
            gSkills->setColumnWidth(column, 118);
    } else {
        // If a 560-wide gSkills then measures 178 for each of columns 0 to 2, slack is 560 - 26 -
        // 534 = 0 and column 0 becomes 272.
        gSkills->setDefaultColumnWidth(178);
        slack = gSkills->width() - 26;
        for (int column = 0; column <= 2; ++column)
            slack -= gSkills->columnWidth(column);
        gSkills->setColumnWidth(0, slack + 272);
        gSkills->setColumnWidth(1, 77);
        gSkills->setColumnWidth(2, 188);
    }
    // Column 0 gets slack plus first, then the listed widths go to columns 1, 2 and so on; an
    // empty list sets only column 0, and a negative slack narrows the first columns.
    const auto widths = [slack](StatGrid *grid, int first, std::initializer_list<int> others) {
        grid->setColumnWidth(0, slack + first);
        int column = 1;
        for (const int width : others)
            grid->setColumnWidth(column++, width);
    };
    widths(gAttempts, 181, {});
    // The last column set for Factions, Mobs, Items and Vendors (4, 3, 5 and 3) is the one
    // showZone reads for the zone label.
    widths(gFactions, 167, { 60, 60, 35, 213 });
    widths(gCons, 167, { 156, 213 });
    widths(gZones, 272, { 188, 77 });
    widths(gMobs, 167, { 78, 78, 213 });
    widths(gLoot, 167, { 39, 39, 28, 48, 213 });
    widths(gFocus, 460, { 77 });
    widths(gVendors, 167, { 78, 78, 213 });
    widths(gSpells, 181, {});
    widths(gResults, 272, {});
    widths(gYAttacks, 182, { 118, 118, 118 });
    widths(gMAttacks, 182, { 118, 118, 118 });
    widths(gActions, 272, {});
    widths(gEvents, 272, {});
    widths(gGuild, 146, { 43, 106, 86, 154 });
}

} // namespace dravik
