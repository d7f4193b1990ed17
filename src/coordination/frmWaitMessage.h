#pragma once
// The wait window: a small modeless window over its owner with the animation page "anim.html"
// of the program folder and a text written into the page's element `spnMessage`. It becomes
// visible only once its page has loaded and shows its text; unloaded, it is hidden and keeps its
// page, so that the next show is at once.
#include <QWidget>

class QWebEngineView;

namespace coordination {

class frmWaitMessage : public QWidget {
    Q_OBJECT
public:
    explicit frmWaitMessage(QWidget* owner);

    // The text shown in the page, written now when the page is ready, else once it is.
    void setWaitMessageText(const QString& text);
    const QString& waitMessageText() const { return m_text; }

    // Shows the window over its owner now when the page is ready, else as soon as it is.
    void showWhenReady();
    // Hides the window; a show still waiting for the page is dropped.
    void unload();
    bool isPageReady() const { return m_pageReady; }

    QWebEngineView* wb = nullptr;

private:
    void wb_NavigateComplete2(bool ok);
    void writeText();
    void showNow();

    QString m_text;
    bool m_pageReady = false;
    bool m_showWanted = false;
};

} // namespace coordination
