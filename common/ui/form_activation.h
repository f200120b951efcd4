#pragma once

// A main window's activation handler (FormActivate), run as the system the programs come from runs
// it: once the window first stands on the screen, also where no window manager activates it, and
// again whenever the program comes back from another program, not from one of its own dialogs.
// The handler's one-time set-up runs its steps in order, each also when an earlier one failed, so
// that the set-up is done once and only once.

#include <QObject>

#include <exception>
#include <functional>
#include <initializer_list>

class QWidget;

namespace kst {

class FormActivation : public QObject
{
public:
    using ShowFailure = std::function<void(const std::exception &error)>;

    // activate: the window's activation handler; showFailure shows a step that failed.
    FormActivation(QWidget *window, std::function<void()> activate, ShowFailure showFailure);

    // True while the set-up runs: a dialog of one of its steps may let the window be activated
    // again meanwhile, and that activation does nothing.
    bool settingUp() const { return m_settingUp; }
    // While firstActivate is true: each step, then firstActivate cleared.
    void runSetUp(bool &firstActivate, std::initializer_list<std::function<void()>> steps);
    // A step whose failure is shown, after which the caller goes on.
    void runStep(const std::function<void()> &step) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void()> m_activate;
    ShowFailure m_showFailure;
    bool m_scheduled = false;
    bool m_settingUp = false;
};

} // namespace kst
