/*
 * Reduces report cells from HTML to plain text and finds a row by the text of its name cell.
 */
#include "support/PageCells.h"

#include <QRegularExpression>

namespace testsupport {

QString pageCellText(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString t = html;
    t.remove(tag);
    t.replace(QStringLiteral("&nbsp;"), QString());
    return t.trimmed();
}

QStringList pageRowCells(const QVector<reports::PageRow>& rows, const QString& name, int first, int count)
{
    for (const reports::PageRow& row : rows) {
        // The first row with this name wins.
        if (pageCellText(row.nameCell) != name)
            continue;
        QStringList cells;
        // A column beyond the row's cells gives an empty text, so the answer has count entries.
        for (int c = first; c < first + count; ++c)
            cells << pageCellText(row.cells.value(c));
        return cells;
    }
    return {QStringLiteral("no row ") + name};
}

} // namespace testsupport
