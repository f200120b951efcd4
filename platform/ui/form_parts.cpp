#include "platform/ui/form_parts.h"

#include <QLabel>
#include <QPushButton>

namespace platform {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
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

} // namespace platform
