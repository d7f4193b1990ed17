/*
 * Draws a label's plain text itself, forcing its direction to the widget's layout direction
 * instead of deriving it from the characters.
 */
#include "platform/FigureLabel.h"

#include <QPainter>
#include <QStyle>

namespace platform {

FigureLabel::FigureLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void FigureLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    const QRect inside = contentsRect().adjusted(m, m, -m, -m);
    const Qt::LayoutDirection direction = layoutDirection();
    // visualAlignment mirrors left and right in a right-to-left widget; the force flag settles the
    // order of the characters.
    const int flags = int(QStyle::visualAlignment(direction, alignment()))
                      | (direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, inside, flags, palette(), isEnabled(), text(), foregroundRole());
}

} // namespace platform
