// The automatic bank menu page: the bank list shown in wbMain when the file has no bank yet (or
// is bound to the demonstration bank). A pick on the page writes the bank's index into theID and
// clicks the notifier, which bankMenuForwarder hands to clickEventHandler.
#include "coordination/BankList.h"
#include "coordination/Coordination.h"
#include "model/Trace.h"
#include "shell/clsForward.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>

namespace coordination {

using model::TracedProc;

void Coordination::watchBankMenuPage(bool automaticPage)
{
    if (!bankMenuForwarder) {
        bankMenuForwarder = new clsForward(this);
        bankMenuForwarder->Set_Destination([this](const QString& value) { clickEventHandler(value); });
        timerForBankMenu = new QTimer(this);
        timerForBankMenu->setObjectName(QStringLiteral("timerForBankMenu"));
        timerForBankMenu->setInterval(500);
        connect(timerForBankMenu, &QTimer::timeout, this, &Coordination::timerForBankMenu_Timer);
    }
    if (!automaticPage) {
        timerForBankMenu->stop();
        return;
    }
    if (w.wbMain)
        bankMenuForwarder->attach(w.wbMain->page());
    timerForBankMenu->start();
}

void Coordination::timerForBankMenu_Timer()
{
    if (!w.wbMain || !bankMenuForwarder)
        return;
    bankMenuForwarder->hookButton(m_life, [this](bool hooked) {
        // Not complete yet, or no notifier: the next tick tries again.
        if (hooked)
            timerForBankMenu->stop();
    });
}

void Coordination::clickEventHandler(const QString& value)
{
    TracedProc p(QStringLiteral("clickEventHandler"));
    const std::optional<int> bank = bankFromPage(value);
    if (!bank) {
        p.log(QStringLiteral("not a bank: ") + value.left(20));
        return;
    }
    // The click arrives from the page's channel; the intake may show modal dialogs, so it runs
    // from the event loop.
    QTimer::singleShot(0, this, [this, bank = *bank] {
        TracedProc q(QStringLiteral("clickEventHandler"));
        if (w.state.progMode != 0)
            return;   // the page was left before its pick arrived
        cmdBankCoordination_Click();
        w.iBank = bank;
        if (w.isDemoBank)
            processDownloadedData();
        else
            callDataDownloader();
        if (w.state.progMode == 0) {
            frmMain::setMenuVisible(w.mnuReports, false);
            w.cmdReport->hide();
            w.cmdMonthReport->hide();
        }
    });
}

} // namespace coordination
