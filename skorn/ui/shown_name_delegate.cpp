#include "skorn/ui/shown_name_delegate.h"

#include "skorn/core/failure_box.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyle>

namespace skorn {

ShownNameDelegate::ShownNameDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    // Should the style give the text less room than reckoned here, it too cuts in the middle.
    view->setTextElideMode(Qt::ElideMiddle);
}

QString ShownNameDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // The room the style gives the text of a row: the viewport less a margin at either side.
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    return fitted(QStyledItemDelegate::displayText(value, locale), QFontMetrics(m_view->font()),
        m_view->viewport()->width() - 2 * margin);
}

QString ShownNameDelegate::fitted(const QString &shown, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(shown) <= width)
        return shown;
    const std::string name = shown.toStdString();
    const auto cut = [&](int characters) { return QString::fromStdString(ElideShownName(name, characters)); };
    // The most characters that fit, as ElideShownName counts them: at most one per UTF-16 unit.
    int fits = 1;
    for (int tooMany = int(shown.size()); tooMany - fits > 1;) {
        const int middle = fits + (tooMany - fits) / 2;
        if (metrics.horizontalAdvance(cut(middle)) <= width)
            fits = middle;
        else
            tooMany = middle;
    }
    return cut(fits);
}

} // namespace skorn
