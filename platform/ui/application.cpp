#include "platform/ui/application.h"

#include "platform/ui/message_boxes.h"

#include <stdexcept>

namespace platform {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_title(applicationName())
{ }

void Application::setTitle(const QString &title)
{
    m_title = title;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        showException(std::runtime_error("Unknown error"));
    }
    // The event counts as handled, so nothing else acts on it half-done.
    return true;
}

void Application::showException(const std::exception &error)
{
    // Platform messages carry file names, so they are decoded as file names are.
    messageBoxes().error(activeWindow(), m_title, QString::fromLocal8Bit(error.what()));
}

} // namespace platform
