#pragma once
// A browser page whose navigations an owner may take over: before the page leaves for an address
// (a link clicked, a script setting the location, in the page or in one of its frames), the hook
// is asked. When it answers true it has handled the address and the page stays where it is;
// other addresses load as usual.
#include <QWebEnginePage>

#include <functional>

class LinkHookPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Hook = std::function<bool(const QUrl& url)>;

    explicit LinkHookPage(Hook hook, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Hook m_hook;
};
