/*
 * Builds the argument list of a detail copy and turns a page title into a file name.
 */
#include "compare/CompareDrill.h"

#include "reports/ReportEngine.h"

namespace compare {

QStringList detailArguments(const DetailRequest& r)
{
    QStringList args;
    // For a merged file this word shifts the later arguments by one place.
    if (r.merged)
        args << QStringLiteral("mrg");
    args << QStringLiteral("detail") << r.replyHandle << QString::number(r.style) << reports::formatTheDate(r.from)
         << reports::formatTheDate(r.to) << r.code << r.filePath;
    return args;
}

QString suggestedSaveName(const QString& titleText)
{
    QString name = titleText;
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    name.replace(QLatin1Char('/'), QLatin1Char('.'));
    // Replaced before the lone "\n", so that a "\r\n" pair gives one blank.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name;
}

} // namespace compare
