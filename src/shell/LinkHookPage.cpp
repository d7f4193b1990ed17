#include "shell/LinkHookPage.h"

#include "model/Trace.h"
#include "platform/EscapeKey.h"

#include <QWebEngineSettings>
#include <QWebEngineView>

bool mayFollowFromPage(const QUrl& url, const QUrl& loadedPage)
{
    return loadedPage.isValid() && !loadedPage.isEmpty()
           && url.adjusted(QUrl::RemoveFragment) == loadedPage.adjusted(QUrl::RemoveFragment);
}

LinkHookPage::LinkHookPage(Hook hook, QObject* parent)
    : QWebEnginePage(parent), m_hook(std::move(hook))
{
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    platform::passEscapeOutOfWebViews();
}

void LinkHookPage::guard(QWebEngineView* view, bool readsOwnFolder)
{
    auto* page = new LinkHookPage({}, view);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, readsOwnFolder);
    view->setPage(page);
}

bool LinkHookPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (m_hook && m_hook(url))
        return false;
    // Only the program types an address into a view (a load, a page set from memory): the
    // page's own links and scripts come as clicks, redirections and the like.
    if (type == NavigationTypeTyped && isMainFrame) {
        m_loaded = url;
        return true;
    }
    if (mayFollowFromPage(url, m_loaded))
        return true;
    globals::writeLog(QStringLiteral("acceptNavigationRequest"),
                      QStringLiteral("refused an address the page asked for: ")
                          + url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    return false;
}
