/*
 * Runs a window's activation handler from Qt events: the filter on the window queues it once at
 * the first Show, and each later return of the application to the active state calls it again
 * while the window is visible and no modal widget is open; runStep hands a failing step's
 * exception to the failure function.
 */
#include "common/ui/form_activation.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kst {

FormActivation::FormActivation(QWidget *window, std::function<void()> activate, ShowFailure showFailure)
    : m_window(window)
    , m_activate(std::move(activate))
    , m_showFailure(std::move(showFailure))
{
    window->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_scheduled && m_window->isVisible()
            && !QApplication::activeModalWidget())
            m_activate();
    });
}

bool FormActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_scheduled) {
        m_scheduled = true;
        // A zero-delay timer runs the handler from the event loop, after the Show has been
        // handled.
        QTimer::singleShot(0, this, [this] { m_activate(); });
    }
    return false;
}

void FormActivation::runSetUp(bool &firstActivate, std::initializer_list<std::function<void()>> steps)
{
    if (m_settingUp || !firstActivate)
        return;
    m_settingUp = true;
    for (const std::function<void()> &step : steps)
        runStep(step);
    firstActivate = false;
    m_settingUp = false;
}

void FormActivation::runStep(const std::function<void()> &step) const
{
    try {
        step();
    } catch (const std::exception &error) {
        m_showFailure(error);
    }
}

} // namespace kst
