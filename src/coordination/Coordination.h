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

#include <QObject>
#include <QVector>

#include <functional>

class frmMain;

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

    // ---- the download agent
    void callDataDownloader();
    void handleUpdateFailure(bool mustCloseDownloader);
    AgentRun& agent() { return *m_agent; }

    // ---- the bank and account of the file, the intake
    void handleBankInfo();
    void setBankInfoLabelCaption();
    void processDownloadedData();
    void createTempTable();

    // ---- the bank grid
    void fillBankGrid(const QVector<BankRow>& rows);

    // ---- the balance check at the reset line
    void compareBalances();
    BalanceCheckResult reallyCompareBalances();

    // Writes "ok ok" to the file `ok` in the program's private folder.
    static void okFile();

    // Procedures of other subsystems, installed by the application.
    std::function<void(bool isConfirmed)> togglePaintProc;
    std::function<void()> refreshMainSummaryLabelsProc;
    std::function<void()> updateIpusProc;
    std::function<void()> cmdGoToIpusLineProc;
    std::function<void()> checkForUnconfirmedBankRowsProc;

    // State of the coordination.
    double balanceDiff = 0;
    int iComparedBankRow = -1;
    QVector<BankRow> bankRows;            // the rows shown in msfgBank, in grid order
    QVector<bool> isBankRowPainted;       // index 0 is grid row 1

private:
    void onAgentAnswered(AgentRun::Answer answer);
    void openBankMenuPage(const QString& page);
    // Abandons the intake: the bank-data file is closed, okFile written, the full screen back.
    void abandonIntake();
    // The account the file is to be bound to, asked of the user; empty when none was chosen.
    QString askAccount(const QStringList& accounts, const QString& text);
    void bindAccount(const QString& account);
    void storeAccount(const QString& account);
    void readShownRows();
    void paintBankRowCoordinated(int row);
    void goToIpusLine();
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
};

} // namespace coordination
