#pragma once
// The floating find-matches button: a red banner "מצא התאמות" over the main window, a child
// overlay of it (so it needs no compositor or window manager), with a close box "x" that parks
// it. A click on the banner, or anywhere on the overlay, starts the search. Disabled (while a
// search runs) it is grey.
#include <QWidget>

#include <functional>

class QPushButton;

namespace coordination {

class frmButton : public QWidget {
    Q_OBJECT
public:
    explicit frmButton(QWidget* mainWindow);

    // Parks the button near the top of the main window, without its close box.
    void resetFloatingButton();

    void cmdGo_Click();
    void cmdClose_Click();

    // Starts the search (findMatchesNow); focusMain gives msfgMain the focus.
    std::function<void()> findMatchesNowProc;
    std::function<void()> focusMainProc;
    // Where the parked button's top goes in the main window: it ends where the lines grid
    // starts, so it covers none of the grid's cells.
    std::function<int()> parkedTopProc;

    QPushButton* cmdGo = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace coordination
