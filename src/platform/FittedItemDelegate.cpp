/*
 * Cuts each entry's text to the room the style leaves for it, then lets the style draw the result.
 * Painting and the tooltip both go through shownText, so the tooltip judges by the same cut that
 * is painted. The size hint is capped separately, at the viewport's width.
 */
#include "platform/FittedItemDelegate.h"

#include "platform/FittedText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace platform {

namespace {

QStyle* styleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

QString FittedItemDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index,
                                      const QPaintDevice* device) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = styleOf(opt);
    // The style draws an entry's text this far inside the text's rectangle on each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    // A text rectangle 100 wide with a margin of 3 leaves 94 for the text.
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).width() - 2 * margin;
    return fittedText(oneLine(opt.text), QFontMetrics(opt.font, device), room, opt.direction);
}

void FittedItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text = shownText(option, index, painter->device());
    // The text is already cut; the style must not shorten it a second time.
    opt.textElideMode = Qt::ElideNone;
    styleOf(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

QSize FittedItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        hint.setWidth(std::min(hint.width(), view->viewport()->width()));
    return hint;
}

bool FittedItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // An entry with a tooltip of its own in the model keeps it through the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString whole = index.data(Qt::DisplayRole).toString();
    // Compared with the one-line form, so that a line break alone does not count as a cut. The
    // tooltip gets the text with its breaks, converted so that characters such as "<" are not
    // taken for markup.
    if (shownText(option, index, view->viewport()) != oneLine(whole))
        QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(whole), view->viewport(), option.rect);
    else
        QToolTip::hideText();
    return true;
}

} // namespace platform
