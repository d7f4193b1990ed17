#pragma once
// What a script in a page gets when it reads an address: the text read, or "refused" when the
// read failed (a request the page may not make); and the text a page shows.
#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

namespace testsupport {

enum class PageRead { Fetch, Xhr };

inline QString readInPage(QWebEnginePage& page, const QString& url, PageRead how = PageRead::Fetch)
{
    const QString quoted = QLatin1Char('\'') + url + QLatin1Char('\'');
    const QString start = how == PageRead::Fetch
        ? QStringLiteral("window.readResult = undefined; fetch(%1).then(r => r.text())"
                         ".then(t => { window.readResult = t; }, () => { window.readResult = 'refused'; });")
              .arg(quoted)
        : QStringLiteral("window.readResult = undefined; var x = new XMLHttpRequest();"
                         " x.onload = () => { window.readResult = x.responseText; };"
                         " x.onerror = () => { window.readResult = 'refused'; };"
                         " try { x.open('GET', %1); x.send(); } catch (e) { window.readResult = 'refused'; }")
              .arg(quoted);
    bool started = false;
    page.runJavaScript(start, [&started](const QVariant&) { started = true; });
    [&] { WAIT_VERIFY(started); }();
    if (QTest::currentTestFailed())
        return QStringLiteral("unanswered");
    QString result;
    bool answered = false;
    auto ask = [&] {
        answered = false;
        page.runJavaScript(QStringLiteral("window.readResult"), [&](const QVariant& v) {
            if (v.isValid() && !v.isNull())
                result = v.toString();
            answered = true;
        });
        WAIT_VERIFY(answered);
    };
    // Asked again until the read has ended, within the tests' wait limit.
    for (QDeadlineTimer limit(testWaitLimit()); result.isNull() && !limit.hasExpired();) {
        ask();
        if (QTest::currentTestFailed())
            return QStringLiteral("unanswered");
        if (result.isNull())
            QTest::qWait(100);
    }
    return result;
}

// The text the page of a view shows now (its body's text), as a user reads it; empty when the page
// gave no answer within the tests' wait limit.
inline QString shownText(QWebEnginePage& page)
{
    QString text;
    bool answered = false;
    page.runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"), [&](const QVariant& v) {
        text = v.toString();
        answered = true;
    });
    (void)waitUntil([&] { return answered; });
    return text;
}

} // namespace testsupport
