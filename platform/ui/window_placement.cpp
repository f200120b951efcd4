#include "platform/ui/application.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <functional>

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

// The screen that shows most of the frame; for a frame on none of them (a screen since removed or
// made smaller), the one whose available area lies nearest to its top-left corner.
QScreen *screenOf(const QRect &frame)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    qint64 bestDistance = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect common = area.intersected(frame);
        const qint64 shared = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        const qint64 dx = std::max({ 0, area.left() - frame.left(), frame.left() - area.right() });
        const qint64 dy = std::max({ 0, area.top() - frame.top(), frame.top() - area.bottom() });
        const qint64 distance = dx * dx + dy * dy;
        if (!best || shared > bestArea || (shared == 0 && bestArea == 0 && distance < bestDistance)) {
            best = screen;
            bestArea = shared;
            bestDistance = distance;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

void keepFrameOnScreen(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    QScreen *screen = screenOf(frame);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The right and bottom edges are pulled in first, so that a frame larger than the area keeps
    // its top-left corner, with the title bar, on the screen.
    const int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(left, top) != frame.topLeft())
        window->move(left, top);
}

// The frame of a window is known only once the window system has it. A window placed before it was
// first shown is placed again as it is shown, unless it was moved elsewhere meanwhile.
class PlaceWhenShown : public QObject
{
public:
    PlaceWhenShown(QWidget *window, const char *name, std::function<void(QWidget *)> place)
        : QObject(window)
        , m_place(std::move(place))
    {
        setObjectName(QString::fromLatin1(name));
        window->installEventFilter(this);
    }

    // The one of that name waiting on the window, made when there is none.
    static PlaceWhenShown *on(QWidget *window, const char *name, const std::function<void(QWidget *)> &place)
    {
        auto *pending = dynamic_cast<PlaceWhenShown *>(
            window->findChild<QObject *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
        return pending ? pending : new PlaceWhenShown(window, name, place);
    }

    void setPlacedAt(QPoint position) { m_placedAt = position; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            window->removeEventFilter(this);
            if (window->pos() == m_placedAt)
                m_place(window);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(QWidget *)> m_place;
    QPoint m_placedAt;
};

// A window never resized by hand gets its size when first shown; take that size now, or the place
// would be worked out for the wrong rectangle.
QWidget *sizedWindow(QWidget *window)
{
    QWidget *top = window->window();
    if (!top->isVisible() && !top->testAttribute(Qt::WA_Resized))
        top->adjustSize();
    return top;
}

} // namespace

void centreOnScreen(QWidget *window)
{
    if (!window)
        return;
    QWidget *top = sizedWindow(window);
    centreFrame(top);
    if (top->isVisible())
        return;
    PlaceWhenShown::on(top, "platform_centre_when_shown", centreFrame)->setPlacedAt(top->pos());
}

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    QWidget *top = sizedWindow(window);
    keepFrameOnScreen(top);
    if (top->isVisible())
        return;
    PlaceWhenShown::on(top, "platform_keep_on_screen_when_shown", keepFrameOnScreen)->setPlacedAt(top->pos());
}

} // namespace platform
