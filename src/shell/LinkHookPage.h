#pragma once
// The page of every web view of the program. The views show the program's own pages: a view goes
// only where the program sends it (a load or a page set from memory) and stays there. Before the
// page leaves for an address (a link clicked, a script setting the location, in the page or in
// one of its frames), an owner's hook may take the address over: when it answers true it has
// handled the address and the page stays where it is. Any other address is refused and traced,
// unless it is the page itself (a reload, a move to a mark inside it).
//
// Local pages reach nothing remote. A page reads no local file, or, when it shows pictures from
// a folder of its own, only the files in that folder: a script's request for any other file
// (fetch, XMLHttpRequest) is refused and traced. Esc pressed in a page is the Esc of the view's
// window.
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QWebEngineView;

// Whether a view that shows the page it loaded, loadedPage, may follow a page's request for url:
// only to that same page (with another mark after '#', or none).
bool mayFollowFromPage(const QUrl& url, const QUrl& loadedPage);
// Whether a page that may read the files of folder may read url: a local file inside that folder
// or below it, once links, "." and ".." are resolved.
bool mayRead(const QString& folder, const QUrl& url);

class LinkHookPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Hook = std::function<bool(const QUrl& url)>;

    explicit LinkHookPage(Hook hook, QObject* parent = nullptr);

    // Gives view a page of this kind, without a hook. readableFolder: the folder whose files its
    // pages may read (their pictures); empty: none.
    static void guard(QWebEngineView* view, const QString& readableFolder = {});

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Hook m_hook;
    QUrl m_loaded;   // the page the program last sent this view to
};
