#pragma once
// Bank coordination on the main window: the door in and out of the split screen, the download
// agent's run, the intake of the bound account's bank rows into msfgBank and the balance check at
// the reset line with its remedies. A child object of the main window (objectName
// "coordination"); install() creates it once and becomes the window's cmdBankCoordination_Click
// and switchToFullScreen.
//
// The procedures are spread over Coordination.cpp (modes and the agent), Intake.cpp (the bank and
// account of the file and the intake), BankGrid.cpp (the bank grid) and ResetBalance.cpp (the
// check and its remedies).
#include "coordination/AgentRun.h"
#include "coordination/BalanceCheck.h"
#include "coordination/BankRows.h"
#include "platform/Lifetime.h"

#include <QObject>
#include <QVector>

#include <functional>
#include <memory>

class QTimer;
class clsForward;
class frmMain;

namespace platform {
class DbError;
}

namespace coordination {

class frmBalance;
class frmSelectAccount;

class Coordination : public QObject {
    Q_OBJECT
public:
    explicit Coordination(frmMain& window);
    static Coordination& install(frmMain& window);
    static Coordination* of(frmMain& window);

    // ---- entry and screen modes
    void cmdBankCoordination_Click();
    void switchToSplitScreen();
    void doSplitScreen();
    void switchToFullScreen();
    void switchReallyToFullScreen();

    // ---- the automatic bank menu page (BankMenu.cpp)
    // The user picked a bank on the page: value is the page's theID. A value that is not a bank
    // index (0-11, 98) is ignored.
    void clickEventHandler(const QString& value);
    // Hooks the page's notifier to bankMenuForwarder once the page is complete, then stops.
    void timerForBankMenu_Timer();

    // ---- the download agent
    void callDataDownloader();
    void handleUpdateFailure(bool mustCloseDownloader);
    AgentRun& agent() { return *m_agent; }

    // ---- the bank and account of the file, the intake
    void handleBankInfo();
    void setBankInfoLabelCaption();
    // Unbinds the file from its bank and account; false when the file could not be written.
    bool resetBankInfo();
    void mnuResetBankData_Click();
    void processDownloadedData();
    // The working copy of the lines (tempDunmar) that the coordination changes, the grid on it;
    // false when it could not be made, which has been said.
    bool createTempTable();
    // Whether this run may make the coordination's working tables in its file: no other run of
    // the program has the file open, and no table or view of the file's own holds their names.
    // With take, this run holds its file exclusive from now on, for as long as its working
    // tables live (until it ends), and holds it as being coordinated until the coordination is
    // committed or left. Says why not, in the user's terms, and returns false; nothing is changed.
    bool mayMakeWorkingTables(bool take);
    // The lock part of it: why not (empty: it may, or no lock can be had on this file system).
    QString lockFileForCoordination(bool take);

    // ---- the bank grid
    // The rows as read; their texts are shown as the grid shows the rows of the file's bank.
    void fillBankGrid(BankRows rows);

    // ---- the balance check at the reset line
    void compareBalances();
    BalanceCheckResult reallyCompareBalances();
    // Gives bank rows 1 .. lastRow the look of coordinated rows and counts them as painted.
    void paintBankRowsCoordinated(int lastRow);
    // Whether bank row r, not made yet, will show the coordinated mark once made.
    bool bankRowMarkedWhenMade(int r) const { return m_coordinatedUpTo && r <= *m_coordinatedUpTo; }
    // The text of bank row r in column c as the grid shows it, without making a row that waits.
    QString bankCellText(int r, int c) const;

    // ---- marking and linking (Linking.cpp)
    void toggleBankPaint(bool isConfirmed);
    // A click in msfgBank (x, y in twips within the grid): in the mark column it toggles the mark.
    void msfgBank_MouseDown(int button, int shift, int x, int y);
    // Undoes link number linkIndex (from 1) completely and removes it from rowLinks.
    void cancelRowLink(int linkIndex);
    void revertRow(qint64 id);
    void refreshRow(qint64 id);
    void chkShowCoordinatedRows_Click();
    void maybeHideNewRowLink();
    // Unmarks every marked line and bank row (the answer "dunmar CLOSED" of a second copy).
    void unmarkAll();
    void refreshBankSummaryLabels();

    // ---- the coordinate command (Coordinate.cpp): links the marked lines and bank rows; the one
    // entry for the button, the command word and accepted match proposals.
    void cmdCoordinate_Click();
    void setInOutAndDate(int index, double in, double out, const QDate& date);
    void setTheDate(int index, const QDate& date);
    // The lines a second copy of type 0 or 1 returned in tempDunmar, taken into the grid and,
    // for type 1, linked with their bank rows.
    void takeReturnedLines(qint32 type);

    // ---- the target date (TargetDate.cpp)
    void cmdSetTargetDate_Click();
    // Applies a new target date (after the dialog): cancels the links beyond it after one
    // warning and recolours the bank grid. False when the user cancelled the warning.
    bool applyTargetDate(const QDate& newDate);

    // ---- completing or leaving the coordination (Completion.cpp)
    void checkForUnconfirmedBankRows();
    void checkForUnconfirmedRows();
    void compareFinalBalances();
    void cmdExitCoordination_Click();
    void cmdGoToAutomaticCoordination_Click();

    // ---- kinds of open invoices (frmInvoiceKinds)
    void mnuInvoiceKinds_Click();
    // Stores the list when it differs from the file's; false when the statement failed.
    bool storeInvoiceCategs(const QString& previous);

    // Writes "ok ok" to the file `ok` in the program's private folder, whole or not at all (the
    // trace says why not).
    static void okFile();

    // Procedures of other subsystems, installed by the application.
    std::function<void(bool isConfirmed)> togglePaintProc;
    std::function<void()> refreshMainSummaryLabelsProc;
    std::function<void()> updateIpusProc;
    std::function<void()> cmdGoToIpusLineProc;
    std::function<void()> checkForUnconfirmedBankRowsProc;
    std::function<void(int linkFrom0)> highlightRowLinkProc;
    std::function<void(bool show)> toggleCoordinatedRowsVisibilityProc;
    std::function<void()> goToVisibleRowsProc;
    std::function<void()> msfgMain_GotFocusProc;
    std::function<void(const QString& type)> openNewDialogProc;   // starts a second copy

    // State of the coordination.
    double balanceDiff = 0;
    int iComparedBankRow = -1;
    BankRows bankRows;                    // the rows shown in msfgBank, in grid order
    QDate coordinationDate;
    int savedMainRow = -1;
    int savedBankRow = -1;
    bool wasMainGridActive = true;
    // Kept during a completion: the reset date the commit will give the file.
    QDate theNewIpusDate;

private:
    // Starts a second copy of type 0, 1 or 2 on the working copy.
    void startLineDialog(qint32 type);
    // saveCopy: the coord2 and coord9 lines as they are now, into savedDunmar (on cn, inside the
    // caller's transaction).
    void saveCopy();
    // The coordinate command's steps. The marks: the marked lines' indexes and bank rows, and
    // whether a link was made of them.
    struct CoordinateMarks {
        QList<int> lines;
        QList<int> bankRows;
        bool linked = false;
    };
    void refuseCoordination(const QString& text);
    // One line takes the bank row's amount and date.
    void coordinateOneToOne(CoordinateMarks& marks);
    // One line takes the sum of bank rows of one side and one date.
    void coordinateOneToMany(CoordinateMarks& marks);
    // Lines of one side and the bank row: linked at once when they agree within one agora, else
    // settled in a second copy.
    void coordinateManyToOne(CoordinateMarks& marks);
    // A balancing line of the difference d (agorot, bank less lines), then a second copy of
    // type 0 to settle the lines.
    void settleInSecondCopy(const QList<int>& lines, qint64 d);
    // Links the marks and paints them as linked.
    void linkMarks(CoordinateMarks& marks);
    void completeHandlingMultipleDunmarLines(const QList<int>& lineIndexes, int bankRow);
    // The marked lines' indexes in `lines`, in grid order.
    QList<int> markedLineIndexes() const;
    // Makes the bank row current and toggles it; the same for a line.
    void toggleBankRow(int row, bool isConfirmed);
    void toggleMainRow(int index, bool isConfirmed);
    void coloursOfBankRow(int row);
    bool isBankRowAfterTarget(int row) const;
    // The last row of msfgBank (from 1) dated on or before the day; -1 when none is.
    int lastBankRowUpTo(const QDate& day) const;
    void finalBalancesDontMatch();
    // The screen of balances that do not agree: the bank rows again, the commands of the full
    // screen, and the way back to the automatic check.
    void showMismatchScreen();
    // Says what was not done and why in the user's terms; SQLite's text goes to the trace.
    void reportCoordinationError(const QString& proc, const QString& whatFailed, const platform::DbError& e);
    // What keeps the working tables of this run from being as it made them: a table or view of
    // the file's own that holds their name, or the working copy of the lines gone; "" when
    // nothing does (or the file cannot be read to tell).
    QString workingTablesTrouble();
    void onAgentAnswered(AgentRun::Answer answer);
    // While the agent works: the windows of the match search made, the web engine started.
    void prepareWhileDownloading();
    void openBankMenuPage(const QString& page);
    // Makes bankMenuForwarder reachable from wbMain's pages and starts or stops
    // timerForBankMenu: started for the automatic page, stopped for any other.
    void watchBankMenuPage(bool automaticPage);
    // Abandons the intake: the bank-data file is closed, okFile written, the full screen back.
    void abandonIntake();
    // The account the file is to be bound to, asked of the user; empty when none was chosen.
    QString askAccount(const QStringList& accounts, const QString& text);
    void bindAccount(const QString& account);
    void storeAccount(const QString& account);
    void readShownRows();
    void goToIpusLine();
    // The caption of cmdBankCoordination; empty: the picture EndCoordination in its place.
    void setBankButtonCaption(const QString& caption);
    // Remedies of a failed check; each reports whether it changed the file.
    void walkToPreviousDay();
    void addBalancingLine();
    void buildNewFile();
    // The dates and balances the grids show, rows from 1.
    QVector<DatedBalance> shownMainRows() const;
    QVector<DatedBalance> shownBankRows() const;
    bool isSimulating() const;

    frmMain& w;
    AgentRun* m_agent = nullptr;
    frmBalance* m_balance = nullptr;
    frmSelectAccount* m_selectAccount = nullptr;
    clsForward* bankMenuForwarder = nullptr;
    QTimer* timerForBankMenu = nullptr;
    // The bank grid's rows up to this one are made coordinated (shared with its row maker).
    std::shared_ptr<int> m_coordinatedUpTo;
    // Last: the main page's answers reach it only while it lives.
    platform::Lifetime m_life{this};
};

} // namespace coordination
