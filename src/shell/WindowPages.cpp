#include "shell/WindowPages.h"

#include "model/Trace.h"
#include "platform/PageScript.h"

#include <QTimer>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace shell {

namespace {

// How long a view may take to show the text before the window goes on without it.
constexpr int kNoticeWaitMs = 10000;

QString noticeHtml(const platform::FileWriteFailure& failure)
{
    return QStringLiteral("<!DOCTYPE html><html dir=\"rtl\"><head><meta charset=\"utf-8\"></head>"
                          "<body><p id=\"notWritten\">")
           + pageNotWrittenText(failure).toHtmlEscaped() + QStringLiteral("</p></body></html>");
}

// The views still to show the text, and what follows once none is left.
struct NoticeWait {
    int remaining = 0;
    std::function<void()> shown;
    QList<QMetaObject::Connection> loads;
};

} // namespace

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

void showPageNotWritten(const QList<QWebEngineView*>& views, const platform::FileWriteFailure& failure,
                        const platform::Lifetime& life, std::function<void()> shown)
{
    auto wait = std::make_shared<NoticeWait>();
    wait->shown = std::move(shown);
    QObject* holder = life.holder();
    const std::function<void()> finish = life.guard([wait, holder] {
        for (const QMetaObject::Connection& load : std::as_const(wait->loads))
            QObject::disconnect(load);
        wait->loads.clear();
        if (auto next = std::exchange(wait->shown, {}))
            QTimer::singleShot(0, holder, std::move(next));
    });
    const QString html = noticeHtml(failure);
    for (QWebEngineView* view : views) {
        if (!view)
            continue;
        ++wait->remaining;
        // Counted once the view shows the text itself: the end of a load of an earlier page,
        // given up or still on its way, says nothing of it.
        auto counted = std::make_shared<bool>(false);
        const auto check = life.guard([view, &life, wait, counted, finish] {
            platform::runPageScript(view->page(), QStringLiteral("document.getElementById('notWritten')!==null"),
                                    life, [wait, counted, finish](const QVariant& there) {
                                        if (!there.toBool() || *counted)
                                            return;
                                        *counted = true;
                                        if (--wait->remaining == 0)
                                            finish();
                                    });
        });
        wait->loads << QObject::connect(view, &QWebEngineView::loadFinished, holder, [check](bool) { check(); });
        view->stop();
        view->setHtml(html);
    }
    if (wait->remaining == 0)
        finish();
    else
        QTimer::singleShot(kNoticeWaitMs, holder, finish);
}

} // namespace shell
