#pragma once
// The wait window: a small modeless window over its owner with the animation page "anim.html"
// of the program folder and a text written into the page's element `spnMessage`. It shows its
// text and its turning ring from the moment it appears: until the page has drawn itself with the
// text (the web engine may take seconds on a busy machine, or never load the page) the window
// draws the same look itself. Unloaded, it is hidden and keeps its page, so that the next show
// needs no load.
#include "platform/Lifetime.h"

#include <QWidget>

class QWebEngineView;

namespace coordination {

class WaitDrawing;

class frmWaitMessage : public QWidget {
    Q_OBJECT
public:
    explicit frmWaitMessage(QWidget* owner);

    // The text shown, written into the page now when it is ready, else once it is.
    void setWaitMessageText(const QString& text);
    const QString& waitMessageText() const { return m_text; }

    // Shows the window over its owner now, with its text.
    void showWaiting();
    // The same, and returns once the desktop shows the window drawn (or after a while, for a
    // desktop that does not show it): for work that keeps this thread busy next.
    void showWaitingInSight();
    // Hides the window.
    void unload();
    bool isPageReady() const { return m_pageReady; }
    // True while the window draws its look itself, the page not yet drawn since the show.
    bool isDrawnByItself() const;

    QWebEngineView* wb = nullptr;

private:
    void wb_NavigateComplete2(bool ok);
    void writeText();
    void awaitPageFrames();
    void handOverOnceInSight(int show);
    static constexpr int kInSightLookMs = 100;
    static constexpr int kExposedLookMs = 10;
    static constexpr int kExposedLimitMs = 2000;

    QString m_text;
    bool m_pageReady = false;
    int m_shows = 0;   // shows so far: a page drawn for an earlier show is not this one's
    WaitDrawing* m_drawing = nullptr;
    // Last, so that it ends first: no answer of the page reaches the window being destroyed.
    platform::Lifetime m_life{this};
};

} // namespace coordination
