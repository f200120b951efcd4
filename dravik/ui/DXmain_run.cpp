// The main window around a processing run: starting and stopping it, and what the run asks of the
// window while it lasts (events, title, progress, the controls of idle and busy).

#include "dravik/ui/DXmain.h"

#include "dravik/core/process_run.h"
#include "dravik/ui/DXauto.h"
#include "dravik/ui/stat_grid.h"

#include "common/kstlib.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <climits>

namespace dravik {

namespace {

constexpr std::chrono::milliseconds DisplayInterval(100);

platform::Application *application()
{
    return qobject_cast<platform::Application *>(QCoreApplication::instance());
}

} // namespace

void TfMain::bProcClick()
{
    ProcessRun run(options.processOptions(), facts, tables, status, *this);
    RunInput input;
    input.LogsFolder = LogsFolder;
    input.GameFolder = GameFolder;
    input.ProgramFolder = ProgramFolder;
    input.SelectedEntry = cLogsText();
    input.Languages = languages;
    const RunOutcome outcome = run.ProcessLog(input);
    LogName = outcome.LogName;
    LogNameTxt = outcome.LogNameTxt;
    const std::string entry = cLogsText();
    bReport->setToolTip(platform::fromLatin1("View/Print generated report for " + kst::ValuePart(entry)
        + " on " + kst::ServerDisplayName(entry) + " (html)"));
}

void TfMain::bStopClick()
{
    StopRequested = true;
    status.error(StopLine);
}

void TfMain::processEvents()
{
    // Input is handled at every round; what the run changed is shown a few times a second, which
    // is as often as anyone can read it and costs the run far less than a paint per round.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastDisplay >= DisplayInterval) {
        m_lastDisplay = now;
        showRunDisplay();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TfMain::showRunDisplay()
{
    refreshGrids(true);
    showFacts(false);
    if (m_progressChanged) {
        m_progressChanged = false;
        std::int64_t position = m_progressPosition;
        std::int64_t maximum = m_progressMaximum;
        if (maximum <= 0) {
            // A log shorter than one unit: an empty bar rather than a busy indicator.
            position = 0;
            maximum = 1;
        }
        while (maximum > INT_MAX) {
            maximum /= 2;
            position /= 2;
        }
        gGraph->setRange(0, int(maximum));
        gGraph->setValue(int(std::min(position, maximum)));
    }
    if (m_titleChanged) {
        m_titleChanged = false;
        setWindowTitle(m_runTitle);
    }
}

std::chrono::nanoseconds TfMain::eventInterval() const
{
    return m_eventInterval;
}

void TfMain::setTitle(const std::string &title)
{
    const QString text = platform::fromLatin1(title);
    if (platform::Application *app = application())
        app->setTitle(text);
    // The taskbar shows the window's title here, so the progress goes there while a run lasts; the
    // idle application title brings the window's own caption back. The window shows it at its next
    // event round: a title per percent costs more than the reading of the lines between.
    m_runTitle = title == "Dravik" ? m_caption : text;
    m_titleChanged = true;
}

void TfMain::runStarted()
{
    m_lastDisplay = {};
    if (!m_busyCursor) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    }
    Processing = true;
    StopRequested = false;
    CloseWhenDone = false;
    cLogs->setEnabled(false);
    bProc->setEnabled(false);
    bProc->hide();
    bOpts->setEnabled(false);
    bStop->setEnabled(true);
    bStop->show();
    bReport->setEnabled(false);
    bExit->setEnabled(false);
    xReadOnly->setEnabled(false);
    xCompatible->setEnabled(false);
    xSmallest->setEnabled(false);
    bText->setEnabled(false);
    bValue->setEnabled(false);
    TabbedNotebook1->setCurrentIndex(0);
    bText->setChecked(true);
}

void TfMain::factsChanged()
{
    // What the user typed into eFrom, eTo or eAsOf goes when the run sets the texts.
    showFacts(true);
}

void TfMain::showFacts(bool force)
{
    const struct
    {
        QLineEdit *edit;
        std::string CharacterFacts::*text;
    } edits[] = {
        { eName, &CharacterFacts::eName },
        { eClass, &CharacterFacts::eClass },
        { eLevel, &CharacterFacts::eLevel },
        { eRace, &CharacterFacts::eRace },
        { eGuild, &CharacterFacts::eGuild },
        { eBound, &CharacterFacts::eBound },
        { eZone, &CharacterFacts::eZone },
        { ePlayed, &CharacterFacts::ePlayed },
        { eAsOf, &CharacterFacts::eAsOf },
        { eFrom, &CharacterFacts::eFrom },
        { eTo, &CharacterFacts::eTo },
    };
    for (const auto &e : edits) {
        const std::string &text = facts.*e.text;
        std::string &shown = m_shownFacts.*e.text;
        if (force || text != shown) {
            e.edit->setText(platform::fromLatin1(text));
            shown = text;
        }
    }
}

void TfMain::repaintStatus()
{
    cStatus->repaint();
}

void TfMain::showProgressBar(bool shown)
{
    showRunDisplay();
    gStatus->setVisible(!shown);
    gGraph->setVisible(shown);
}

void TfMain::setProgress(std::int64_t position, std::int64_t maximum)
{
    // Painted at the next event round, as the title. Reading never takes the bar to its end, so a
    // full bar is the end of a run: it is painted at once, or the reset that follows would come
    // before anyone saw it.
    m_progressPosition = position;
    m_progressMaximum = maximum;
    m_progressChanged = true;
    if (position >= maximum && maximum > 0 && gGraph->isVisible()) {
        showRunDisplay();
        gGraph->repaint();
    }
}

void TfMain::runEnded(const RunOutcome &outcome)
{
    showRunDisplay();
    refreshGrids(false);
    if (cStatus->count() > 0) {
        cStatus->setCurrentRow(cStatus->count() - 1);
        cStatus->scrollToItem(cStatus->item(cStatus->count() - 1));
        cStatus->setCurrentRow(-1);
        cStatus->clearSelection();
    }
    bValue->setEnabled(true);
    bText->setEnabled(true);
    xReadOnly->setEnabled(true);
    bOpts->setEnabled(true);
    bStop->setEnabled(false);
    bStop->hide();
    bProc->setEnabled(true);
    bProc->show();
    bReport->setEnabled(outcome.reportEnabled);
    bExit->setEnabled(true);
    cLogs->setEnabled(true);
    Processing = false;
    if (m_busyCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    if (!outcome.ioError.empty())
        showError(platform::fromMessage(outcome.ioError));
    if (CloseWhenDone)
        close();
}

void TfMain::statusCleared()
{
    cStatus->clear();
}

void TfMain::statusLineAdded(const std::string &line)
{
    cStatus->addItem(platform::fromLatin1(line));
}

AutoLogReply TfMain::askAutoLog()
{
    return fAuto->ask();
}

bool TfMain::askRunMendrel(const std::string &message)
{
    return platform::messageBoxes().askWarning(this,
        application() ? application()->title() : QStringLiteral("Dravik"), platform::fromLatin1(message));
}

} // namespace dravik
