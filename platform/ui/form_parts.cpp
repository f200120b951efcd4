/*
 * Builds labels and buttons for the fixed-pixel forms, and moves a control clear of a caption
 * whose text needs more room than the form drew. makeLabel and makeButton give each widget its
 * parent, object name and geometry. fitCaption measures the caption's size hint, so it must run
 * after the caption's text and font are final.
 */
#include "platform/ui/form_parts.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace platform {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text shows a caption containing "<" as it is typed instead of reading it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

QPushButton *makeButton(
    QWidget *parent, const char *name, const char *caption, const char *hint, const QRect &place)
{
    auto *button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setGeometry(place);
    button->setAutoDefault(true);
    return button;
}

void fitCaption(QWidget *caption, QWidget *control, int gap)
{
    // The caption is never narrowed. A caption 40 pixels wide whose text needs 55 is widened to
    // 55.
    const int needs = caption->sizeHint().width();
    caption->resize(std::max(caption->width(), needs), caption->height());
    // A caption aligned to the left ends where its text does.
    const auto *label = qobject_cast<const QLabel *>(caption);
    const bool toTheRight = label && (label->alignment() & Qt::AlignRight);
    // Example: a caption at x 10 that needs 55 pixels, with gap 4, gives 69 when aligned left. If
    // aligned right and 80 pixels wide, it gives 10 + 80 + 4 = 94.
    const int left = (toTheRight ? caption->geometry().right() + 1 : caption->x() + needs) + gap;
    const QRect place = control->geometry();
    // The control only ever loses width on its left side; a control already clear of the caption
    // is left untouched.
    if (left > place.left())
        control->setGeometry(QRect(QPoint(left, place.top()), place.bottomRight()));
}

} // namespace platform
