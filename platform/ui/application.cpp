#include "platform/ui/application.h"

#include "platform/ui/message_boxes.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <stdexcept>

namespace platform {

namespace {

// Shows every widget's hint as plain text. A widget without a hint of its own lets the request
// pass on to its parent, as the toolkit does.
class PlainHints : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QString hint = widget->toolTip();
        if (hint.isEmpty())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), plainHintMarkup(hint), widget, QRect(), widget->toolTipDuration());
        return true;
    }
};

} // namespace

QString plainHintMarkup(const QString &hint)
{
    return QStringLiteral("<p style='white-space:pre'>") + hint.toHtmlEscaped() + QStringLiteral("</p>");
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_title(applicationName())
{
    installEventFilter(new PlainHints(this));
}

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
    messageBoxes().error(activeWindow(), m_title, fromMessage(error.what()));
}

} // namespace platform
