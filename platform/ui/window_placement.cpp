#include "platform/ui/application.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

void centreFrame(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // move() places the frame's top-left corner, so the frame is what gets centred.
    window->move(frame.topLeft());
}

// The frame of a window is known only once the window system has it. A window centred before it
// was first shown is centred again as it is shown, unless it was moved elsewhere meanwhile.
class CentreWhenShown : public QObject
{
public:
    static constexpr const char *name = "platform_centre_when_shown";

    explicit CentreWhenShown(QWidget *window)
        : QObject(window)
    {
        setObjectName(name);
        window->installEventFilter(this);
    }

    void setPlacedAt(QPoint position) { m_placedAt = position; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            window->removeEventFilter(this);
            if (window->pos() == m_placedAt)
                centreFrame(window);
            deleteLater();
        }
        return false;
    }

private:
    QPoint m_placedAt;
};

} // namespace

void centreOnScreen(QWidget *window)
{
    if (!window)
        return;
    QWidget *top = window->window();
    // A window never resized by hand gets its size when first shown; take that size now, or the
    // centre would be that of the wrong rectangle.
    if (!top->isVisible() && !top->testAttribute(Qt::WA_Resized))
        top->adjustSize();
    centreFrame(top);
    if (top->isVisible())
        return;
    auto *pending = dynamic_cast<CentreWhenShown *>(
        top->findChild<QObject *>(CentreWhenShown::name, Qt::FindDirectChildrenOnly));
    if (!pending)
        pending = new CentreWhenShown(top);
    pending->setPlacedAt(top->pos());
}

} // namespace platform
