#pragma once
// The match search on the coordination screen: a run of the proposals over what both grids
// show, the matches window with its decisions, refresh and OK, the floating button and the menu
// item that start it. A child object of the main window (objectName "matchSearch").
//
// The decisions are the program's: the page reports each click, and a refresh or OK reads them
// here, never from the page. Between two runs in one matches window the accepted pairs stay
// accepted (their rows reserved, listed after the new proposals) and rejected pairs are never
// proposed again; closing the window forgets both.
#include "coordination/MatchPage.h"
#include "coordination/MatchProposals.h"
#include "coordination/frmButton.h"
#include "coordination/frmMatches.h"
#include "coordination/frmWaitMessage.h"
#include "platform/MessageBox.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>
#include <optional>

class QLabel;
class frmMain;

namespace coordination {

class MatchSearch : public QObject {
    Q_OBJECT
public:
    explicit MatchSearch(frmMain& window);
    ~MatchSearch() override;
    static MatchSearch& install(frmMain& window);
    static MatchSearch* of(frmMain& window);

    // A fresh search: the grids reloaded, earlier decisions forgotten.
    void findMatchesNow();
    // A run that keeps the decisions of the open matches window.
    void refreshMatchesNow();
    // OK: the marks made by hand are removed, then each accepted pair is marked and coordinated,
    // in page order.
    void applyConfirmedMatches();

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdRefreshMatches_Click();
    void chkShowAll_Click();

    // The menu item: the button's search, the button loaded (hidden) when it was not.
    void mnuFindMatches_Click();
    // Shows the button at its first place (the balances agree) / removes it. Until it is parked
    // the button keeps that place under cmdSpecialFind as the layout moves the strip.
    void showFloatingButton();
    void unloadFloatingButton();

    // What both grids show below their red lines.
    MatchSnapshot snapshot() const;

    // Starts the pages of the matches window and of the wait window, hidden, so that a search
    // only fills them: the web engine's first start is not part of the user's wait.
    void prepareWindows();
    // The wait timer's tick: the wait window over the main window with "מחפש התאמות".
    void timerWaitMessage_Timer();

    const QVector<MatchProposal>& proposals() const { return m_proposals; }
    const QVector<MatchDecision>& decisions() const { return m_decisions; }
    frmMatches* matchesWindow() const { return m_window; }
    frmButton* floatingButton() const { return m_button; }
    frmWaitMessage* waitWindow() const { return m_wait; }

    // Procedures of other subsystems, installed by the application.
    std::function<void(bool isConfirmed)> togglePaintProc;   // the current line of msfgMain
    std::function<void()> unmarkBankRowsProc;               // every bank row marked by hand
    std::function<void()> refreshMainSummaryLabelsProc;
    // Marks the line of mainRow and the bank row bankRow and coordinates them.
    std::function<void(int bankRow, int mainRow)> coordinatePairProc;
    // The five passes, run on a thread of their own (a test may hold them or make them fail).
    std::function<QVector<MatchProposal>(const MatchSnapshot&, const MatchSettings&,
                                         const MatchExclusions&, const MatchLogSink&)>
        proposeMatchesProc = proposeMatches;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void placeFloatingButton();
    // The marked rows' totals and counts of both grids, which the floating button keeps clear of.
    QVector<QLabel*> markedTotals() const;
    void reallyRefreshMatchesNow();
    void onPageEvent(const QString& value);
    // The page of the proposals; bankCells holds the texts of the bank rows made beforehand
    // (by bank grid row; an empty entry: not made).
    void writeMatchPage(const QVector<QStringList>& bankCells);
    // The texts the page shows of bank grid row r.
    QStringList shownBankRow(int r) const;
    // The texts the page shows of each bank row in the snapshot, by bank grid row.
    QVector<QStringList> shownBankCells(const MatchSnapshot& s) const;
    void publishDecisions();
    void closeMatchesWindow();
    void endWithoutProposals(const QString& message, platform::MsgIcon icon);
    void noMatches();
    void searchFailed();
    std::optional<QVector<MatchProposal>> runPasses(const MatchSnapshot& s,
                                                    const MatchSettings& settings,
                                                    const MatchExclusions& exclusions,
                                                    const MatchLogSink& sink,
                                                    const std::function<void()>& meanwhile);
    frmMatches& matchesWindowMade();
    // The matches window is shown and waits for its page (the wait window in sight).
    bool pageAwaited() const;
    // Esc in the main window or the wait window is the search's Cancel now: the search reads the
    // file again, or its page is awaited.
    bool takesEscape() const;
    // That Esc: Cancel now, or once the file is read again when it is being read.
    void escapeWhileAtWork();
    frmWaitMessage& waitWindowMade();
    // The wait window with its text, in sight now.
    void showWaitInSight();
    void unloadWaitMessage();
    void endWait();
    void setSearchEnabled(bool enabled);
    MatchExclusions carriedDecisions(QVector<MatchProposal>& accepted) const;

    frmMain& w;
    QVector<MatchProposal> m_proposals;
    QVector<MatchDecision> m_decisions;
    QSet<MatchPair> m_rejected;
    bool m_waiting = false;   // the status says the search is at work until its end is in sight
    bool m_reloading = false;   // findMatchesNow reads the file again
    bool m_cancelAfterReload = false;   // Esc came meanwhile: no search once it is read
    int m_found = 0;   // the proposals found by the last run; the rest were carried over
    QPointer<frmMatches> m_window;
    QPointer<frmButton> m_button;
    bool m_placeQueued = false;   // a placing of the floating button waits for the event loop
    QPointer<frmWaitMessage> m_wait;
};

} // namespace coordination
