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

namespace {

// The js action's script runs inside this one, in the page's own script world: a fault it throws
// comes back as "failed <the page's words>", else "links <n>", the number of "javascript:" links
// it clicked. The browser runs such a link's script later, as a task of its own: each link clicked
// has that script start by counting itself on the document (the link's address is put back at once),
// so that the act can wait until the page has run them all.
const char kScriptAround[] = R"JS((function () {
  var links = 0;
  var mark = function (e) {
    var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    var href = a ? a.getAttribute('href') : '';
    var code = /^\s*javascript:/i;
    if (e.defaultPrevented || !code.test(href))
      return;
    ++links;
    document.dunmarLinksClicked = (document.dunmarLinksClicked || 0) + 1;
    a.setAttribute('href', 'javascript:void(document.dunmarLinksRun=(document.dunmarLinksRun||0)+1);'
                           + href.replace(code, ''));
    Promise.resolve().then(function () { a.setAttribute('href', href); });
  };
  window.addEventListener('click', mark);
  try {
%1
  } catch (e) {
    return 'failed ' + e;
  } finally {
    window.removeEventListener('click', mark);
  }
  return 'links ' + links;
})())JS";

// True once every "javascript:" link clicked in the document has run its script (a document
// loaded since has none to run).
const char kLinksRan[] = "(document.dunmarLinksRun || 0) >= (document.dunmarLinksClicked || 0)";

} // namespace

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
        if (!m_webFailure.isEmpty())
            return refuse(m_webFailure);
        if (m_webLinksPending && m_webLinksPage) {
            askWhetherLinksRan();
            return waitFor(QStringLiteral("the links that the script clicked in \"%1\" to run their scripts").arg(name));
        }
        if (m_webLinksPending)
            return Step::Done;   // the page went, and its links with it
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
        runScriptInPage(view->page(), rest);
    }
    return waitFor(verb == QLatin1String("waitpage")
                       ? QStringLiteral("the page of \"%1\" to hold \"%2\"").arg(name, rest)
                       : QStringLiteral("the page of \"%1\" to answer").arg(name));
}

// The answers of a script that was done when its dialog opened arrive during a later action: they
// answer nothing then.
void TestScript::runScriptInPage(QWebEnginePage* page, const QString& script)
{
    platform::runPageScript(page, QString::fromUtf8(kScriptAround).arg(script), m_life,
                            [this, serial = m_actionSerial, page = QPointer<QWebEnginePage>(page)](const QVariant& result) {
        if (m_actionSerial != serial)
            return;
        const QString answer = result.typeId() == QMetaType::QString ? result.toString() : QString();
        if (answer.startsWith(QLatin1String("failed ")))
            m_webFailure = QStringLiteral("the script failed in the page, finding nothing to act on or "
                                          "reading what is not there: %1").arg(answer.mid(7));
        else if (!answer.startsWith(QLatin1String("links ")))
            m_webFailure = QStringLiteral("the page ran no script: its words do not parse, or the page went away");
        else if (answer == QLatin1String("links 0"))
            m_webAnswered = true;
        else {
            m_webLinksPending = true;
            m_webLinksPage = page;
        }
    });
}

void TestScript::askWhetherLinksRan()
{
    if (m_webLinksAsked)
        return;
    m_webLinksAsked = true;
    platform::runPageScript(m_webLinksPage, QString::fromLatin1(kLinksRan), m_life,
                            [this, serial = m_actionSerial](const QVariant& ran) {
        if (m_actionSerial != serial)
            return;
        m_webLinksAsked = false;
        if (ran.toBool()) {
            m_webLinksPending = false;
            m_webAnswered = true;
        }
    });
}

} // namespace testhooks
