#pragma once
// Whether what a window shows has settled: no load, reload or queued refresh of it is under way.
// A window that builds what it shows in steps (yielding to the event loop between them, or from
// timers and page loads) installs a check that says whether such work is under way; work that
// will reload or refresh a window once it is done (a dialog writing lines that the main grid
// then shows) marks that window with a RefreshAhead while it runs. The test hooks read what a
// window shows only once it has settled; work that a test holds at one of its gates leaves the
// program as it is until released, so the windows count as settled meanwhile.
#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace shell {

// window's own check: true while none of its loads or refreshes is under way. A later call
// replaces it.
void setSettledCheck(QWidget& window, std::function<bool()> settled);

// Work that ends in a reload or refresh of window: while one lives, window has not settled.
class RefreshAhead {
public:
    explicit RefreshAhead(QWidget& window);
    ~RefreshAhead();
    RefreshAhead(const RefreshAhead&) = delete;
    RefreshAhead& operator=(const RefreshAhead&) = delete;

private:
    QPointer<QObject> m_state;
};

// The window of widget has settled: its check holds (a window without one has nothing under
// way) and no RefreshAhead marks it; or work waits at a gate a test holds.
bool isSettled(const QWidget& widget);
// What keeps the window of widget from having settled (for a test's report of a wait that gave
// up): empty when it has settled.
QString unsettledReason(const QWidget& widget);

} // namespace shell
