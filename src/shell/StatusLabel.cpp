#include "shell/StatusLabel.h"

#include <algorithm>

namespace shell {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The menu bar that holds it is disabled while a file loads; the progress stays readable.
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
    setPalette(p);
    // The first letter keeps clear of the window's edge.
    setContentsMargins(6, 0, 6, 0);
}

QSize StatusLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    // What the label adds around its text (frame, margins, indent) stays the same for every text.
    const QFontMetrics fm = fontMetrics();
    const int around = hint.width() - fm.horizontalAdvance(text());
    for (const QString& t : status::all)
        hint.setWidth(std::max(hint.width(), fm.horizontalAdvance(t) + around));
    return hint;
}

QSize StatusLabel::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace shell