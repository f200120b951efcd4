/*
 * Only a left double click is accepted and emits doubleClicked; other buttons get QLabel's own
 * handling.
 */
#include "vantor/ui/chat_label.h"

#include <QMouseEvent>

namespace vantor {

void ChatLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace vantor
