#include "shell/WindowPages.h"

#include "model/Trace.h"

#include <QWebEngineView>

namespace shell {

std::optional<platform::FileWriteFailure> writeWindowPage(const QString& path, const QString& html,
                                                          const QString& proc)
{
    auto failure = platform::writeFileWhole(path, html.toUtf8());
    if (failure)
        model::writeLog(proc, failure->forTrace());
    return failure;
}

QString pageNotWrittenText(const platform::FileWriteFailure& failure)
{
    return QStringLiteral("לא ניתן היה לכתוב את דף הדוח בתיקייה הזמנית, ולכן אין דוח להציג: ")
           + failure.reasonForUser() + QLatin1Char('.');
}

void showPageNotWritten(QWebEngineView* view, const platform::FileWriteFailure& failure)
{
    if (!view)
        return;
    view->setHtml(QStringLiteral("<!DOCTYPE html><html dir=\"rtl\"><head><meta charset=\"utf-8\"></head>"
                                 "<body><p id=\"notWritten\">")
                  + pageNotWrittenText(failure).toHtmlEscaped() + QStringLiteral("</p></body></html>"));
}

} // namespace shell
