#pragma once

#include <QLabel>

namespace vantor {

// A chat line of the colour view: a transparent label that reports double clicks.
class ChatLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace vantor
