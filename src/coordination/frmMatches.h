#pragma once
// The matches window: the match page in a browser with OK, Cancel, refresh and "show all rows".
// It only shows; MatchSearch holds the proposals and the decisions and answers the buttons.
// The buttons stay disabled, and the busy cursor shows, until the page's clicks reach the
// program.
#include "platform/BusyCursor.h"
#include "platform/Lifetime.h"

#include <QDeadlineTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QWebEngineView;
class clsForward;

namespace coordination {

class frmMatches : public QWidget {
    Q_OBJECT
public:
    explicit frmMatches(QWidget* parent = nullptr);

    // Sizes the window for the page (browser size in twips; a maximised window keeps its size, its
    // browser takes what the window gives) and loads the page file; each
    // decision the page reports is handed to onPageEvent.
    void showPage(const QString& pageFile, int browserWidthTwips, int browserHeightTwips);
    void runScript(const QString& script);
    // Shows the window with the page of the last showPage: it is put on the screen only once
    // that page is ready and has drawn itself in the window, then onPageShown is called. A
    // window already seen keeps its last page in sight meanwhile. Its first frame on the screen
    // is a picture of the window so drawn (its X background too), which stays over the page
    // until the window manager has mapped the window in front and the browser shows the page
    // there itself (the browser draws it again for the window on the screen).
    void showWhenDrawn();
    // Shown on the screen (not waiting, unmapped, for its page).
    bool isInSight() const { return isVisible() && m_inSight; }
    // Starts the browser, hidden, on an empty page before there are proposals: the web engine
    // then starts while the user works, and showPage only fills the page.
    void startBrowser();

    std::function<void(const QString& value)> onPageEvent;
    // The page of the last showPage is in sight.
    std::function<void()> onPageShown;
    // The window's close box and Esc (also while a page loads): as Cancel.
    std::function<void()> onClose;

    QWebEngineView* wb = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdRefreshMatches = nullptr;
    QCheckBox* chkShowAll = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hookPage(int attempt);
    void pageReady();
    void awaitPageFrames();
    void awaitPagePicture(int generation, QDeadlineTimer until);
    void comeIntoSight();
    void handOverOnceShown(int generation, QDeadlineTimer until);
    void handOverToPage();

    clsForward* m_forward = nullptr;
    int m_pageGeneration = 0;
    int m_readyGeneration = 0;   // the page hooked last
    int m_shownGeneration = -1;  // the page showWhenDrawn waits for
    std::optional<platform::BusyCursor> m_busy;   // from showPage until the page is ready
    bool m_inSight = false;
    bool m_puttingOnScreen = false;   // hidden only to be shown again, on the screen
    std::optional<QPoint> m_placeWhenSeen;   // where the window stood when last seen
    // Over the browser from the window's coming on the screen until the browser shows its page
    // there: the page as drawn before.
    QLabel* m_pagePicture = nullptr;
    bool m_pageUsed = false;   // keys or clicks went to the page under its picture
    // Last, so that it ends first: no answer of the page reaches the window being destroyed.
    platform::Lifetime m_life{this};
};

} // namespace coordination
