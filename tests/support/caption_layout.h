#pragma once

// Whether the captions of a form show whole with the font at hand: a label's or a check box's text
// fits in its width, and no other widget beside it (nor another caption's text) covers it.

#include <QCheckBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace testing_support {

// Where a widget's caption is drawn: a label's or a check box's text as wide as it needs, from the
// side it is aligned to; any other widget's whole place.
inline QRect captionPlace(const QWidget *widget)
{
    QRect place = widget->geometry();
    const bool captioned = qobject_cast<const QLabel *>(widget) || qobject_cast<const QCheckBox *>(widget);
    if (!captioned)
        return place;
    const int needs = widget->sizeHint().width();
    const auto *label = qobject_cast<const QLabel *>(widget);
    if (label && (label->alignment() & Qt::AlignRight))
        place.setLeft(place.right() + 1 - needs);
    else
        place.setWidth(needs);
    return place;
}

// The problems of the given captions, each as "<name> is cut" or "<name> / <other name>".
inline QStringList captionProblems(const QList<const QWidget *> &captions)
{
    QStringList problems;
    for (const QWidget *caption : captions) {
        const QString name = caption->objectName();
        if (caption->sizeHint().width() > caption->width())
            problems << name + QStringLiteral(" is cut");
        const QRect text = captionPlace(caption);
        for (const QWidget *other :
            caption->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != caption && !other->isHidden() && captionPlace(other).intersects(text))
                problems << name + QStringLiteral(" / ") + other->objectName();
        }
    }
    return problems;
}

} // namespace testing_support
