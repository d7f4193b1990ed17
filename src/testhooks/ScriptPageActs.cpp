// The script's actions on web views: browse, page, js and waitpage.
#include "testhooks/TestScript.h"

#include "platform/PageScript.h"
#include "testhooks/ScriptDumps.h"
#include "testhooks/ScriptWindows.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace testhooks {

TestScript::Step TestScript::browsePage(const Action& a)
{
    if (a.rest.isEmpty())
        return Step::Refused;
    Step otherwise = Step::Wait;
    auto* view = qobject_cast<QWebEngineView*>(widgetNamed(a.first, script::Use::Show, otherwise));
    if (!view)
        return otherwise;
    if (!ready())
        return waitForReady();
    post([view = QPointer<QWebEngineView>(view), path = a.rest] {
        if (!view)
            return;
        view->load(QUrl::fromLocalFile(path));
        view->show();
        view->raise();
    });
    return Step::Done;
}

TestScript::Step TestScript::tryWebAction(const Action& a)
{
    const QString& verb = a.verb;
    const QString& name = a.first;
    const QString& rest = a.rest;
    if (rest.isEmpty())
        return Step::Refused;
    if (m_webAsked) {
        // A script whose click opens a modal dialog gets its answer only once the dialog has
        // closed: like a click, it is done when the dialog opens, so the next actions can act in it.
        if (verb == QLatin1String("js") && !m_webAnswered && QApplication::activeModalWidget()
            && QApplication::activeModalWidget() != m_modalAtAsk)
            return Step::Done;
        return m_webAnswered ? Step::Done
               : waitFor(verb == QLatin1String("waitpage")
                             ? QStringLiteral("the page of \"%1\" to hold \"%2\"").arg(name, rest)
                             : QStringLiteral("the page of \"%1\" to answer").arg(name));
    }
    // Reading a page is no input: a page of a disabled window is read too.
    Step otherwise = Step::Wait;
    auto* view = qobject_cast<QWebEngineView*>(
        widgetNamed(name, verb == QLatin1String("js") ? script::Use::Act : script::Use::Read, otherwise));
    if (!view)
        return otherwise;
    // A page is read once it has loaded and its window has settled.
    if (verb == QLatin1String("page") && view->page()->isLoading())
        return waitFor(QStringLiteral("the page of \"%1\" to load").arg(name));
    if (verb == QLatin1String("page") && !settled(*view))
        return Step::Wait;
    m_webAsked = true;
    m_modalAtAsk = QApplication::activeModalWidget();
    if (verb == QLatin1String("waitpage")) {
        platform::readPageHtml(view->page(), m_life, [this, text = rest](const QString& html) {
            if (html.contains(text))
                m_webAnswered = true;
            else
                m_webAsked = false;   // asked again at a later tick
        });
    } else if (verb == QLatin1String("page")) {
        platform::readPageHtml(view->page(), m_life, [this, path = rest](const QString& html) {
            if (script::writeWhole(path, html))
                m_webAnswered = true;
        });
    } else {
        // The answer of a script that was done when its dialog opened arrives during a later
        // action: it answers nothing then.
        platform::runPageScript(view->page(), rest, m_life, [this, serial = m_actionSerial](const QVariant&) {
            if (m_actionSerial == serial)
                m_webAnswered = true;
        });
    }
    return waitFor(verb == QLatin1String("waitpage")
                       ? QStringLiteral("the page of \"%1\" to hold \"%2\"").arg(name, rest)
                       : QStringLiteral("the page of \"%1\" to answer").arg(name));
}

} // namespace testhooks
