/*
 * Moves the main window into and out of the split coordination screen and runs the bank download
 * on the way in. cmdBankCoordination_Click picks the direction from progMode; switchToSplitScreen
 * then starts the download agent, takes simulated data or opens a bank page. The agent's answer
 * arrives in onAgentAnswered, which goes on to processDownloadedData or falls back to a visual
 * coordination. Leaving starts in switchToFullScreen, which may hand over to the check for
 * unconfirmed bank rows instead, and is carried out by switchReallyToFullScreen. These steps share
 * progMode, isAutomatic, iBank and the grid's state, all kept on the window.
 */
#include "coordination/Coordination.h"

#include "coordination/BankList.h"
#include "coordination/MatchSearch.h"
#include "coordination/frmBalance.h"
#include "coordination/frmSelectAccount.h"
#include "model/GridSetup.h"
#include "model/Trace.h"
#include "platform/BusyCursor.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/SqlIdentifier.h"
#include "platform/WholeFile.h"
#include "shell/StatusLabel.h"
#include "shell/frmMain.h"
#include "shell/frmMessages.h"
#include "model/Formats.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

namespace coordination {

using model::TracedProc;

namespace {
// EndCoordination: a green tick, the picture of the button that completes a coordination.
QIcon endCoordinationPicture()
{
    QPixmap picture(20, 20);
    // A new QPixmap has undefined pixels; the fill leaves nothing but the tick visible on the
    // button.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 140, 0), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3.5, 10.5), QPointF(8, 15.5), QPointF(16.5, 4.5)}));
    return QIcon(picture);
}
} // namespace

Coordination::Coordination(frmMain& window) : QObject(&window), w(window)
{
    // of() finds the object by this name among the window's direct children, so the name and the
    // parent must both stay as they are, or install() would create a second one.
    setObjectName(QStringLiteral("coordination"));
    m_agent = new AgentRun([this] { return w.messagesCaption(); },
                           [this](const QString& c) {
                               if (w.messages)
                                   w.messages->setCaption(c);
                           },
                           this);
    connect(m_agent, &AgentRun::answered, this, &Coordination::onAgentAnswered);
    connect(m_agent, &AgentRun::launched, this, &Coordination::prepareWhileDownloading);
    m_balance = new frmBalance(&w);
    m_selectAccount = new frmSelectAccount(&w);
}

Coordination& Coordination::install(frmMain& window)
{
    // A second call returns here, before the connections below; otherwise each click would run its
    // procedure twice.
    if (Coordination* c = of(window))
        return *c;
    auto* c = new Coordination(window);
    window.cmdBankCoordination_ClickProc = [c] { c->cmdBankCoordination_Click(); };
    window.switchToFullScreenProc = [c] { c->switchToFullScreen(); };
    c->checkForUnconfirmedBankRowsProc = [c] { c->checkForUnconfirmedBankRows(); };
    connect(window.msfgBank, &platform::FlexGrid::MouseUp, c,
            [c](int button, int shift, int x, int y) { c->msfgBank_MouseDown(button, shift, x, y); });
    connect(window.chkShowCoordinatedRows, &QCheckBox::clicked, c,
            [c] { c->chkShowCoordinatedRows_Click(); });
    connect(window.cmdSetTargetDate, &QPushButton::clicked, c, [c] { c->cmdSetTargetDate_Click(); });
    connect(window.cmdExitCoordination, &QPushButton::clicked, c,
            [c] { c->cmdExitCoordination_Click(); });
    connect(window.mnuInvoiceKinds, &QAction::triggered, c, [c] { c->mnuInvoiceKinds_Click(); });
    connect(window.mnuResetBankData, &QAction::triggered, c, [c] { c->mnuResetBankData_Click(); });
    return *c;
}

Coordination* Coordination::of(frmMain& window)
{
    return window.findChild<Coordination*>(QStringLiteral("coordination"),
                                           Qt::FindDirectChildrenOnly);
}

bool Coordination::isSimulating() const
{
    return w.chkSimulate && w.chkSimulate->isChecked();
}

void Coordination::cmdBankCoordination_Click()
{
    TracedProc p(QStringLiteral("cmdBankCoordination_Click"), true);
    w.msfgMain->setFocus();
    w.call_msfgMainLeaveCell();
    // Modes 1 and 2 lead into the split screen. Any other mode leads out, such as the 0 that
    // doSplitScreen sets.
    if (w.state.progMode == 1 || w.state.progMode == 2)
        switchToSplitScreen();
    else
        switchToFullScreen();
}

// An automatic coordination has four ways on. The demonstration bank opens the bank page; a
// simulation takes bank 10 and goes straight to the intake; a known bank starts the agent; and
// with no bank (-1) the page lets the user pick one. The simulation and the download return early,
// so doSplitScreen is called here just for the ways that open a page. A visual coordination opens
// a page too, under a differently spelled name that openBankMenuPage tells apart.
void Coordination::switchToSplitScreen()
{
    TracedProc p(QStringLiteral("switchToSplitScreen"));
    // Nothing of the coordination begins on a file whose working tables it may not make.
    if (!mayMakeWorkingTables(false))
        return;
    w.cmdReport->hide();
    w.cmdMonthReport->hide();
    frmMain::setMenuVisible(w.mnuReports, false);
    if (w.isAutomatic) {
        for (QPushButton* b : {w.cmdIpus, w.cmdSubtractFromTzefi, w.cmdTzefi, w.cmdClose})
            b->hide();
        w.mnuSetIpusLine->setEnabled(false);
        w.mnuClose->setEnabled(false);
        w.closeCn();
        w.reopenCon();
        handleBankInfo();
        w.mnuMoveDates->setEnabled(false);
        if (w.isDemoBank) {
            openBankMenuPage(QStringLiteral("BankMenu.html"));
        } else if (isSimulating()) {
            w.iBank = 10;
            processDownloadedData();
            return;
        } else if (w.iBank != -1) {
            if (w.wbMain)
                w.wbMain->hide();
            callDataDownloader();
            return;
        } else {
            openBankMenuPage(QStringLiteral("BankMenu.html"));
        }
    } else {
        w.msfgBank->hide();
        openBankMenuPage(QStringLiteral("bankMenu.html"));
    }
    doSplitScreen();
}

void Coordination::doSplitScreen()
{
    TracedProc p(QStringLiteral("doSplitScreen"));
    // The reload reads the file's own automatic setting again; a visual coordination entered
    // after a failed download stays visual.
    const bool automatic = w.isAutomatic;
    w.mnuMoveDates->setEnabled(false);
    // Set before the refresh, so that the reload already runs in the split-screen mode.
    w.state.progMode = 0;
    w.cmdRefresh_Click();
    w.isAutomatic = automatic;
    w.grid.suspendSummaryLabels = false;
    for (QLabel* l : {w.lblMainTotalIn, w.lblMainTotalOut, w.lblBankTotalIn, w.lblBankTotalOut,
                      w.lblMainLinesSelected, w.lblBankLinesSelected})
        l->setText(QString());
    w.grid.paintedIDs = QSet<QString>();
    if (w.isAutomatic) {
        w.mnuPerformBankCoordination->setText(QStringLiteral("השלם התאמה"));
        setBankButtonCaption(QString());
    } else {
        w.mnuPerformBankCoordination->setText(QStringLiteral("יציאה"));
        setBankButtonCaption(QStringLiteral("יציאה"));
    }
    w.mnuOpenAnotherDunmar->setEnabled(false);
    w.msfgMain->setFocus();
    w.lblFileName->setStyleSheet(QStringLiteral("color: white; background-color: rgb(0,0,255);"));
    w.Label1->setStyleSheet(w.lblFileName->styleSheet());
    w.callForm_Resize();
    // The pages of the match search start once the split screen is shown, where the download
    // did not start them already (a simulated bank, the demonstration bank).
    if (w.isAutomatic)
        QTimer::singleShot(0, this, [this] {
            // This runs when control is back in the event loop, and the user may have left the
            // coordination by then, hence the second look at progMode.
            if (MatchSearch* m = MatchSearch::of(w); m && w.state.progMode == 0)
                m->prepareWindows();
        });
}

void Coordination::switchToFullScreen()
{
    TracedProc p(QStringLiteral("switchToFullScreen"));
    if (w.mnuMoveDates->isVisible())
        w.mnuMoveDates->setEnabled(true);
    // With the bank rows shown and the balances matched, leaving means completing: the check for
    // unconfirmed bank rows takes over and this procedure returns without changing the screen.
    // Mode 6, or a visible cmdGoToAutomaticCoordination, skips that check and leaves directly.
    if (w.msfgBank->isVisible() && w.state.progMode != 6
        && !w.cmdGoToAutomaticCoordination->isVisible() && w.grid.balancesMatched
        && checkForUnconfirmedBankRowsProc) {
        checkForUnconfirmedBankRowsProc();
        return;
    }
    if (w.state.progMode == 6 || w.state.progMode == 7) {
        w.setBankAndReportCommandsEnabled(true);
        frmMain::setMenuVisible(w.mnuDefs, true);
        frmMain::setMenuVisible(w.mnuActions, true);
    }
    switchReallyToFullScreen();
}

// The order of the steps matters. progMode, balancesMatched and bankRows are read near the top to
// decide what to restore and delete, and are overwritten further down; moving the assignments up
// would skip the re-enabling of the commands or leave the account's rows in the bank-data file.
void Coordination::switchReallyToFullScreen()
{
    TracedProc p(QStringLiteral("switchReallyToFullScreen"));
    auto& g = w.grid;
    if (w.state.progMode == 6) {
        const QList<QWidget*> commands{w.cmdIpus, w.cmbColors, w.cmdTzefi, w.cmdSubtractFromTzefi};
        for (QWidget* c : commands)
            c->setEnabled(true);
    }
    // The account's rows were kept in the bank-data file while the coordination was open.
    if (g.balancesMatched && !w.isDemoBank && !isSimulating() && !bankRows.isEmpty()) {
        // A failed delete goes to the trace and does not keep the user in the coordination;
        // closeCnNew runs after success and failure alike. The account is compared trimmed on both
        // sides, so padding in accountNum does not hide a row.
        try {
            w.connections.openCnNew(w.iBank);
            w.cnNew->execute(QStringLiteral("DELETE FROM ") + platform::TableName(bankTable(w.iBank)).sql()
                                 + QStringLiteral(" WHERE trim(accountNum)=?"),
                             {w.state.selectedAccount.trimmed()});
        } catch (const platform::DbError& e) {
            p.log(QStringLiteral("could not remove the bank rows: ") + e.message());
        }
        w.closeCnNew();
    }
    if (timerForBankMenu)
        timerForBankMenu->stop();
    w.state.progMode = 1;
    g.balancesMatched = false;
    w.lblBankInfo->hide();
    w.Label2->hide();
    w.mnuOpenAnotherDunmar->setEnabled(true);
    w.mnuPerformBankCoordination->setText(QStringLiteral("התאמת בנק"));
    setBankButtonCaption(w.mnuPerformBankCoordination->text());
    w.cmdGoToAutomaticCoordination->hide();
    for (QPushButton* b : {w.cmdIpus, w.cmdSubtractFromTzefi, w.cmdTzefi, w.cmdReport, w.cmdMonthReport,
                           w.cmdClose, w.cmdBankCoordination})
        b->show();
    frmMain::setMenuVisible(w.mnuReports, true);
    w.mnuSetIpusLine->setEnabled(true);
    w.mnuClose->setEnabled(true);
    if (w.wbMain)
        w.wbMain->hide();
    w.msfgBank->hide();
    // the daily summary's chart strip and its own caption of the close button go with it
    w.setChartStripVisible(false);
    w.cmdClose->setText(QStringLiteral("סגור"));
    if (togglePaintProc) {
        g.suspendMainRedraw = true;
        g.alreadyAsked = true;
        g.suspendSummaryLabels = true;
        for (int i = 0; i < g.nLines && i < g.lines.size(); ++i) {
            if (!g.lines[i].isPainted)
                continue;
            w.msfgMain->setRow(i + 1);
            togglePaintProc(true);
        }
        g.suspendMainRedraw = false;
        g.alreadyAsked = false;
        g.suspendSummaryLabels = false;
        w.msfgMain->refresh();
        w.msfgMain->setRedraw(true);
    }
    // The grid returns from the working copy to the file's own table here, ahead of the
    // cmdRefresh_Click below that reloads it.
    g.tableName = QStringLiteral("dunmar");
    // Left: the file is no longer being coordinated (its working tables stay until the run ends).
    g.coordinatingLock.reset();
    bankRows = {};
    w.msfgMain->setFocus();
    w.callForm_Resize();
    w.cmdRefresh_Click();
    goToIpusLine();
}

void Coordination::setBankButtonCaption(const QString& caption)
{
    if (caption.isEmpty()) {
        // An automatic coordination is open: the button completes it and carries its picture.
        w.cmdBankCoordination->setText(QString());
        w.cmdBankCoordination->setIcon(endCoordinationPicture());
        w.cmdBankCoordination->setToolTip(QStringLiteral("השלם התאמה"));
    } else {
        // Icon and tooltip are cleared along with the new text; otherwise the tick of an automatic
        // coordination would stay beside the caption.
        w.cmdBankCoordination->setText(caption);
        w.cmdBankCoordination->setIcon(QIcon());
        w.cmdBankCoordination->setToolTip(QString());
    }
}

void Coordination::goToIpusLine()
{
    if (cmdGoToIpusLineProc)
        cmdGoToIpusLineProc();
}

void Coordination::openBankMenuPage(const QString& page)
{
    TracedProc p(QStringLiteral("openBankMenuPage"));
    // The web view is made at the first use and kept, merely hidden when the full screen returns.
    // It shares the parent of msfgBank, since it appears in the bank grid's place.
    if (!w.wbMain) {
        w.wbMain = new QWebEngineView(w.msfgBank->parentWidget());
        w.wbMain->setObjectName(QStringLiteral("wbMain"));
        w.wbMain->setPage(w.newWbMainPage(w.wbMain));
    }
    QUrl url = QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath())
                                       .absoluteFilePath(QStringLiteral("pages/") + page));
    // The spelling is the switch: switchToSplitScreen passes BankMenu.html for the automatic page
    // and bankMenu.html for the visual one, and this comparison is case-sensitive. Were both
    // spelled with a capital B, the visual page would get auto=true and its timer would be
    // started.
    const bool automaticPage = page == QLatin1String("BankMenu.html");
    if (automaticPage)
        url.setQuery(QStringLiteral("auto=true"));
    // Called before load, so that the forwarder is in place and the timer set by the time the page
    // arrives.
    watchBankMenuPage(automaticPage);
    w.wbMain->load(url);
    w.wbMain->show();
}

// ---- the download agent ----------------------------------------------------------------

void Coordination::callDataDownloader()
{
    TracedProc p(QStringLiteral("callDataDownloader"));
    // The demonstration bank has no download either. The return comes before the button is greyed,
    // as no answer would follow to enable it again.
    if (!isValidBankIndex(w.iBank) || w.iBank == kDemoBank) {
        p.log(QStringLiteral("no bank to download: ") + QString::number(w.iBank));
        return;
    }
    // The agent is given the path of the bank-data file below, so this program's own connection to
    // it is closed first.
    w.closeCnNew();
    // At work from the click on: the button greyed and the status saying so until the answer.
    w.cmdBankCoordination->setEnabled(false);
    w.lblStatus->setText(shell::status::downloadingBankData);
    // Without a messages window, handle and token stay empty and no signal is connected. With one,
    // each download makes the same connection again; UniqueConnection keeps it single, so one
    // caption does not trigger several reads.
    const QString handle = w.messages ? w.messages->hwndText() : QString();
    const QString token = w.messages ? w.messages->newRequest() : QString();
    // The answer is read as soon as it arrives, after the mailbox has taken it (the timer reads
    // it once a second all the same).
    if (w.messages)
        connect(w.messages, &frmMessages::captionReceived, m_agent, &AgentRun::timerMessageChecker_Timer,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    m_agent->start(w.iBank, handle, w.state.nDays, w.connections.bankDataPath(w.iBank), token);
}

void Coordination::prepareWhileDownloading()
{
    TracedProc p(QStringLiteral("prepareWhileDownloading"));
    // The web engine's first start keeps this thread for seconds on a busy machine: it starts
    // while the agent works, not after its answer, where it held back the bank rows and the
    // search. The screen shows the click's effects first.
    if (MatchSearch* m = MatchSearch::of(w); m && w.isAutomatic && m_agent->isWaiting()) {
        // The busy cursor lasts as long as this object, until the end of the block.
        const platform::BusyCursor busy(true);
        m->prepareWindows();
    }
}

void Coordination::onAgentAnswered(AgentRun::Answer answer)
{
    // The trace shows this procedure as timerMessageChecker_Timer; search a log for that name.
    TracedProc p(QStringLiteral("timerMessageChecker_Timer"));
    w.lblStatus->setText(shell::status::ready);
    if (answer == AgentRun::Answer::OK) {
        w.activateWindow();
        w.cmdBankCoordination->setEnabled(true);
        processDownloadedData();
    } else {
        // An agent that timed out may still be running, so that failure alone asks for it to be
        // closed.
        handleUpdateFailure(answer == AgentRun::Answer::TimedOut);
    }
}

// Falls back to a visual coordination by repeating the user's click with isAutomatic off. The
// download leaves progMode unchanged, so while it is still 1 or 2 the click takes the way into the
// split screen and opens the visual page.
void Coordination::handleUpdateFailure(bool mustCloseDownloader)
{
    TracedProc p(QStringLiteral("handleUpdateFailure"));
    w.activateWindow();
    w.cmdBankCoordination->setEnabled(true);
    if (mustCloseDownloader)
        m_agent->closeAgent();
    w.msfgBank->hide();
    w.mnuPerformBankCoordination->setText(QStringLiteral("יציאה"));
    setBankButtonCaption(w.mnuPerformBankCoordination->text());
    platform::msgBox(QStringLiteral("עדכון הנתונים עבור '") + model::ltrText(w.lblFileName->text().trimmed())
                         + QStringLiteral("' נכשל.\r\nהינך מועבר להתאמה ויזואלית."),
                     platform::MsgButtons::OK, platform::MsgIcon::Critical,
                     QStringLiteral("שגיאה"), true, &w);
    w.sendStatusToCaller(QStringLiteral("visual"));
    w.isAutomatic = false;
    cmdBankCoordination_Click();
    // Restored from the menu's check mark after the click has finished: the fallback holds for
    // this coordination, and the user's setting applies again afterwards.
    w.isAutomatic = w.mnuAutomaticBankCoordination->isChecked();
}

void Coordination::okFile()
{
    const QString folder = platform::Mailbox::folder();
    // With no private folder there is nowhere to write, and the procedure ends without a trace
    // entry.
    if (folder.isEmpty())
        return;
    // The program writes it on its own: a failure goes to the trace.
    if (const auto failure = platform::writeFileWhole(folder + QStringLiteral("/ok"), QByteArrayLiteral("ok ok\r\n")))
        model::writeLog(QStringLiteral("okFile"), failure->forTrace());
}

} // namespace coordination
