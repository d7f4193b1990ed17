/*
 * Hands script, HTML and PDF requests to a QWebEnginePage, which answers later through a callback;
 * each call returns before its answer is there. Script and HTML answers are first wrapped by the
 * asker's Lifetime.
 */
#include "platform/PageScript.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace platform {

void runPageScript(QWebEnginePage* page, const QString& script)
{
    page->runJavaScript(script);
}

void runPageScript(QWebEnginePage* page, const QString& script, const Lifetime& life,
                   std::function<void(const QVariant& result)> answer)
{
    runPageScriptInWorld(page, QWebEngineScript::MainWorld, script, life, std::move(answer));
}

void runPageScriptInWorld(QWebEnginePage* page, quint32 worldId, const QString& script,
                          const Lifetime& life, std::function<void(const QVariant& result)> answer)
{
    page->runJavaScript(script, worldId, life.guard(std::move(answer)));
}

void readPageHtml(QWebEnginePage* page, const Lifetime& life, std::function<void(const QString& html)> answer)
{
    page->toHtml(life.guard(std::move(answer)));
}

void printPageToPdfData(QWebEnginePage* page, const QPageLayout& layout, const QPageRanges& ranges,
                        std::function<void(const QByteArray& pdf)> answer)
{
    // Passed on without a guard, so answer may run after its asker has gone and must itself own
    // whatever it uses.
    page->printToPdf(std::move(answer), layout, ranges);
}

} // namespace platform
