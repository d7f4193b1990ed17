#pragma once
// Draws each entry of a list on one line in the list's width: an entry too wide keeps its
// beginning and ends with "…" (fittedText, as the grid's cells), and a tooltip over it shows it
// whole. The list then has nothing to scroll sideways.
#include <QStyledItemDelegate>

namespace platform {

class FittedItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The entry's text as drawn in `option`'s rectangle on `device` (the painter's device).
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index, const QPaintDevice* device) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // No wider than the list's viewport.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace platform
