#pragma once

// What a processing run needs from the window that runs it. The run works on the window's thread;
// it lets the window handle its events now and then, and asks afterwards whether Stop was pressed
// (or a close confirmed). Everything else is shown from the core values that the run fills.

#include "dravik/core/run_outcome.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace dravik {

class RunHost
{
public:
    virtual ~RunHost() = default;

    // Handles pending window events. Called where the run lets the window work: before and after
    // each line. A window that pumps on a time budget says so through eventInterval().
    virtual void processEvents() = 0;
    // The least time between two calls of processEvents; zero means at every such place. Above
    // zero the run looks at the clock only every few hundred lines, so a line costs no call.
    virtual std::chrono::nanoseconds eventInterval() const { return std::chrono::nanoseconds::zero(); }
    // The run's clock: for the event budget and for the player list's writes, which are due a
    // while after its last write.
    virtual std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
    // Stop pressed or a close confirmed since the run started.
    virtual bool stopRequested() const = 0;

    // The application title: "Dravik (Processing N%)" while lines are read, "Dravik" at the end.
    // The run sets it only when the text changes.
    virtual void setTitle(const std::string &title) = 0;

    // The run has started: busy cursor, Processing set, Stop and the close question reset, the
    // controls that could start work or change the run's inputs disabled, the Info page shown,
    // the text sort put down.
    virtual void runStarted() { }
    // Stores the selected log and the processing mode (the settings' SaveLogSettings).
    virtual void saveLogSettings() { }
    // The character facts or the Info page texts changed.
    virtual void factsChanged() { }
    // The status list should be repainted at once.
    virtual void repaintStatus() { }
    // The progress bar in place of the status bar (shown) or the status bar back.
    virtual void showProgressBar(bool shown) { (void)shown; }
    // Progress position out of maximum; called when the shown percentage may change.
    virtual void setProgress(std::int64_t position, std::int64_t maximum)
    {
        (void)position;
        (void)maximum;
    }
    // The run is back to idle: controls restored (bReport as the outcome says), the last status
    // line scrolled into view, Processing cleared, the cursor restored, the window closed when a
    // close was confirmed; an outcome with an ioError shows it in an error box.
    virtual void runEnded(const RunOutcome &outcome) { (void)outcome; }
};

} // namespace dravik
