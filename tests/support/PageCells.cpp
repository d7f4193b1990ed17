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

} // namespace testsupport
