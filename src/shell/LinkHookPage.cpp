#include "shell/LinkHookPage.h"

#include "model/Trace.h"
#include "platform/EscapeKey.h"
#include "platform/Folders.h"

#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// The folder as a prefix of the paths inside it: links followed, "." and ".." resolved.
QString folderPrefix(const QString& folder)
{
    QString inside = platform::folders::canonicalFilePath(folder);
    if (!inside.endsWith(QLatin1Char('/')))
        inside += QLatin1Char('/');
    return inside;
}

bool isInside(const QString& prefix, const QUrl& url)
{
    return url.isLocalFile() && platform::folders::canonicalFilePath(url.toLocalFile()).startsWith(prefix);
}

// Lets a page's requests for local files through only inside one folder.
class OwnFolderOnly : public QWebEngineUrlRequestInterceptor {
public:
    OwnFolderOnly(const QString& folder, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_prefix(folderPrefix(folder))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // Where the page itself goes is decided by acceptNavigationRequest.
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        const QUrl& url = info.requestUrl();
        if (!url.isLocalFile() || isInside(m_prefix, url))
            return;
        model::writeLog(QStringLiteral("interceptRequest"),
                          QStringLiteral("refused a file outside the page's folder: ")
                              + url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
        info.block(true);
    }

private:
    const QString m_prefix;   // the folder's resolved path and a separator, resolved once
};

} // namespace

bool mayRead(const QString& folder, const QUrl& url)
{
    return !folder.isEmpty() && isInside(folderPrefix(folder), url);
}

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

void LinkHookPage::guard(QWebEngineView* view, const QString& readableFolder)
{
    auto* page = new LinkHookPage({}, view);
    if (!readableFolder.isEmpty()) {
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        page->setUrlRequestInterceptor(new OwnFolderOnly(readableFolder, page));
    }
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
    model::writeLog(QStringLiteral("acceptNavigationRequest"),
                      QStringLiteral("refused an address the page asked for: ")
                          + url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    return false;
}
