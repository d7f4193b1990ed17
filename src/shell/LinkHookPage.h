#pragma once
// The page of every web view of the program. The views show the program's own pages: a view goes
// only where the program sends it (a load or a page set from memory) and stays there. Before the
// page leaves for an address (a link clicked, a script setting the location, in the page or in
// one of its frames), an owner's hook may take the address over: when it answers true it has
// handled the address and the page stays where it is. Any other address is refused and traced,
// unless it is the page itself (a reload, a move to a mark inside it).
//
// Local pages reach nothing remote; only a page that shows pictures from its own folder may read
// local files. Esc pressed in a page is the Esc of the view's window.
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QWebEngineView;

// Whether a view that shows the page it loaded, loadedPage, may follow a page's request for url:
// only to that same page (with another mark after '#', or none).
bool mayFollowFromPage(const QUrl& url, const QUrl& loadedPage);

class LinkHookPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Hook = std::function<bool(const QUrl& url)>;

    explicit LinkHookPage(Hook hook, QObject* parent = nullptr);

    // Gives view a page of this kind, without a hook. readsOwnFolder: its pages show pictures
    // from local files.
    static void guard(QWebEngineView* view, bool readsOwnFolder = false);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Hook m_hook;
    QUrl m_loaded;   // the page the program last sent this view to
};
