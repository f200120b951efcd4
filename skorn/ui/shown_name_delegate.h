#pragma once

// Draws the shown names of a list cut in their middle to the list's width, as ElideShownName cuts
// them: the head and the tail stay, where names that look alike usually differ, and no escape or
// character is split.

#include <QStyledItemDelegate>

class QAbstractItemView;
class QFontMetrics;

namespace skorn {

class ShownNameDelegate : public QStyledItemDelegate
{
public:
    explicit ShownNameDelegate(QAbstractItemView *view);

    // The text of a row as drawn in the view as it is now.
    QString displayText(const QVariant &value, const QLocale &locale) const override;

    // shown (a shown name) cut in its middle to at most width pixels in metrics; as it is when it
    // fits.
    static QString fitted(const QString &shown, const QFontMetrics &metrics, int width);

private:
    QAbstractItemView *m_view;
};

} // namespace skorn
