/*
 * Stateless arithmetic on the caller's figures; redLineGeometry calls vertScrollBarIsVisible so
 * that the line's placement follows the scroll bar.
 */
#include "model/GridSetup.h"

#include <algorithm>

namespace model {

int mainGridCols(qint32 progMode)
{
    // Indexes start at 0, so colBalance (9) used as a count leaves out just the last column.
    return progMode == 4 ? colBalance : colBalance + 1;
}

QString mainHeading(int col, qint32 progMode)
{
    switch (col) {
    case colKind: return QStringLiteral("סיווג");
    case colDate: return QStringLiteral("תאריך");
    case colConfirm: return QStringLiteral("אסמכתא");
    case colDetail: return QStringLiteral("פירוט");
    case colIn: return QStringLiteral("הכנסה");
    case colOut: return QStringLiteral("הוצאה");
    case colType: return QStringLiteral("סוג");
    case colBalance: return progMode == 4 ? QString() : QStringLiteral("יתרה");
    default: return {};
    }
}

int clipRow(int row, int rows)
{
    // The upper bound is applied last, so with rows 1 the result is 0, not 1.
    return std::min(std::max(row, 1), rows - 1);
}

bool vertScrollBarIsVisible(const GridMetrics& g)
{
    return g.height < g.row1Height * g.rows + 45;
}

RedLineGeometry redLineGeometry(const GridMetrics& g)
{
    RedLineGeometry r;
    if (!g.rowIsVisible)
        return r;
    const bool bar = vertScrollBarIsVisible(g);
    // Without the bar the left edge moves 285 left and the width grows by 285, so the right edge
    // stays at g.left + g.width - 30.
    r.left = g.left + 280 - (bar ? 0 : 285);
    r.width = g.width - 310 + (bar ? 0 : 285);
    r.top = g.top + g.rowPos + g.rowHeight;
    r.visible = g.top + g.height > r.top;
    return r;
}

} // namespace model
