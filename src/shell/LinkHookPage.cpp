#include "shell/LinkHookPage.h"

LinkHookPage::LinkHookPage(Hook hook, QObject* parent)
    : QWebEnginePage(parent), m_hook(std::move(hook))
{
}

bool LinkHookPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (m_hook && m_hook(url))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
