#include "startup/Shutdown.h"

#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "platform/SqlIdentifier.h"
#include "startup/Loader.h"
#include "startup/StartupController.h"
#include "model/WorkingTables.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace startup {

Shutdown::Shutdown(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("shutdown"));
}

Shutdown* Shutdown::of(frmMain& window)
{
    return window.findChild<Shutdown*>(QStringLiteral("shutdown"), Qt::FindDirectChildrenOnly);
}

Shutdown& Shutdown::install(frmMain& window)
{
    if (Shutdown* existing = of(window))
        return *existing;
    auto* d = new Shutdown(window);
    window.exitProgProc = [d](model::ExitStatus status) { d->exitProg(status); };
    window.Form_QueryUnloadProc = [d](bool& cancel) { d->Form_QueryUnload(cancel); };
    qApp->installEventFilter(d);
    window.Form_UnloadProc = [d] { d->Form_Unload(); };
    connect(window.cmdClose, &QPushButton::clicked, d, [d] { d->cmdClose_Click(); });
    connect(window.mnuClose, &QAction::triggered, d, [d] { d->mnuClose_Click(); });
    return *d;
}

void Shutdown::exitProg(model::ExitStatus status)
{
    if (w.processEnding)
        return;
    w.processEnding = true;
    model::TracedProc p(QStringLiteral("exitProg"));

    // 2. The temp files, each only when it exists.
    for (const QString& f : {w.newVersionsFilePath, w.newCFilePath, w.matchPageFilePath}) {
        if (!f.isEmpty() && QFile::exists(f))
            QFile::remove(f);
    }
    // 3. No answer of a second copy is handled any more.
    w.timerCoordinationMessageChecker->stop();
    // 4. The windows of programs this one started.
    p.log(QStringLiteral("time is ") + QString::number(QDateTime::currentMSecsSinceEpoch())
          + QStringLiteral(", going to send a close message to 0"));
    w.closeStartedWindows();
    // 5. and 6.
    w.WheelUnHook();
    w.switchToInitialLanguage();
    // 7. Working tables and connections, except in the second copy; errors ignored.
    if (w.state.progMode != 4) {
        dropWorkingTablesAtEnd();
        try {
            p.log(QStringLiteral("going to call closeCn"));
            w.closeCn();
            p.log(QStringLiteral("returned from closeCn"));
            p.log(QStringLiteral("going to call closeCnNew"));
            w.closeCnNew();
            p.log(QStringLiteral("returned from closeCnNew"));
        } catch (const platform::DbError&) {
        }
    }
    // 8. The settings file, in one save; not over a file whose settings the start-up could not
    // read (this run has the defaults, not the user's values).
    const StartupController* startup = StartupController::of(w);
    if (startup && !startup->settingsUnreadable.isEmpty()) {
        p.log(QStringLiteral("dunmar.ini not written: it could not be read at the start (")
              + startup->settingsUnreadable + QLatin1Char(')'));
    } else {
        StartSettings end;
        end.logging = !model::noLog();
        end.nDigitsForConfirmComparison = w.state.nDigitsForConfirmComparison;
        end.maxDayDiffForMatch = w.state.maxDayDiffForMatch;
        if (const auto failure = saveEndSettings(dunmarIniPath(), end))
            p.log(QStringLiteral("dunmar.ini not written: ") + failure->forTrace());
    }
    // 9. The automatic-coordination setting goes back into the file when the user changed what
    // this run read from it; a file refused before that, or left as it was, is not written.
    const bool isAuto = w.mnuAutomaticBankCoordination->isChecked();
    if (w.isVisible() && !w.state.currentFilePath.isEmpty() && w.isAutoInFile
        && *w.isAutoInFile != isAuto) {
        p.log(QStringLiteral("going to write isAuto to DB"));
        try {
            w.reopenCon();
            p.log(QStringLiteral("going to execute it"));
            w.state.cn->execute(QStringLiteral("UPDATE Defaults SET isAuto=?"),
                                {isAuto ? 1 : 0});
        } catch (const platform::DbError& e) {
            p.log(QStringLiteral("writing isAuto failed: ") + e.message());
        }
    }
    // 10.
    try {
        w.closeCn();
        w.closeCnNew();
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("closing failed: ") + e.message());
    }
    // 11.
    if (!w.cnNewPath.isEmpty())
        w.killDB();
    // 12.
    p.log(QStringLiteral("going to end"));
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
    // 13.
    if (w.state.progMode != 4)
        w.sendStatusToCaller(QStringLiteral("unload"));
    // 14.
    w.endProcess(int(runEnding(status)));
}

void Shutdown::endsWith(model::ExitStatus status)
{
    if (m_ending == model::ExitStatus::Done)
        m_ending = status;
}

void Shutdown::dropWorkingTablesAtEnd()
{
    // A run that made none leaves the file as it is, not even opened again.
    if (w.grid.workingTablesMade) {
        model::TracedProc p(QStringLiteral("dropWorkingTablesAtEnd"));
        // A load that the stop ended has ended by now (terminationSignal waits for it), and the
        // copy that worked on the file while the run had it closed is gone (closeStartedWindows
        // waits for it): the run's own last statements run, the stop notwithstanding.
        const platform::Connection::StopLifted lifted;
        try {
            w.reopenCon();
            p.log(QStringLiteral("dropped: ") + model::dropWorkingTables(*w.state.cn).join(QLatin1String(", ")));
        } catch (const platform::DbError& e) {
            p.log(QStringLiteral("kept: ") + e.message());
        }
    }
    // Gone, or left for the next run to take away: no run holds them any more.
    w.grid.coordinatingLock.reset();
    w.grid.fileLock.reset();
}

model::ExitStatus Shutdown::runEnding(model::ExitStatus wayOut) const
{
    if (m_ending != model::ExitStatus::Done)
        return m_ending;
    if (wayOut != model::ExitStatus::Done)
        return wayOut;
    // The signal may have stopped the load, which ends the run, before its call here came.
    return signalEnding();
}

model::ExitStatus Shutdown::signalEnding() const
{
    const int signal = platform::processes::terminationSignalReceived();
    const StartupController* startup = StartupController::of(w);
    if (signal == 0 || (startup && startup->repairDone))
        return model::ExitStatus::Done;
    return model::stoppedBySignal(signal);
}

bool Shutdown::mayCloseNow(const QString& procName)
{
    if (w.grid.openDBisBusy) {
        model::writeLog(procName, QStringLiteral("openDBisBusy is true"));
        return false;
    }
    // The cell being edited is committed first, so a typed value is never lost on the way out.
    model::writeLog(procName, QStringLiteral("let me set this focus"));
    w.msfgMain->setFocus();
    w.call_msfgMainLeaveCell();
    bool theretval = true;
    w.maybeWriteNewLineToDB(theretval);
    model::writeLog(procName, QStringLiteral("theretval=")
                                    + (theretval ? QStringLiteral("True") : QStringLiteral("False")));
    return theretval;
}

void Shutdown::Form_QueryUnload(bool& cancel)
{
    model::TracedProc p(QStringLiteral("Form_QueryUnload"), true);
    // Closed while its file loads: the load stops, and the run ends once it has stopped.
    if (loadUnderWay()) {
        cancel = true;
        stopByUser();
        return;
    }
    if (!mayCloseNow(p.name())) {
        cancel = true;
        return;
    }
    if (w.state.progMode == 6) {
        w.switchToFullScreen();
        w.setBankAndReportCommandsEnabled(true);
        cancel = true;
        return;
    }
    w.mustExitAfterCompletingCoordination = false;
    if (w.cmdCoordinate->isVisible()) {
        const platform::MsgResult r = platform::msgBox(
            QStringLiteral("?האם ברצונך לשמור שינויים ולהשלים את ההתאמה"),
            platform::MsgButtons::YesNoCancel, platform::MsgIcon::Question,
            QStringLiteral("יציאה"), false, &w);
        w.msfgMain->setFocus();
        if (r == platform::MsgResult::Cancel) {
            cancel = true;
            return;
        }
        if (r == platform::MsgResult::Yes) {
            w.mustExitAfterCompletingCoordination = true;
            p.log(QStringLiteral("going to call cmdBankCoordination_Click"));
            w.cmdBankCoordination_Click();
            p.log(QStringLiteral("returned from cmdBankCoordination_Click"));
            cancel = true;
            return;
        }
    }
    w.exitProg(model::ExitStatus::Done);
}

void Shutdown::Form_Unload()
{
    w.exitProg(model::ExitStatus::Done);
}

void Shutdown::cmdClose_Click()
{
    model::TracedProc p(QStringLiteral("cmdClose_Click"), true);
    // The same steps as the close request, so neither a typed cell nor a new line is lost.
    if (!mayCloseNow(p.name()))
        return;
    if (w.state.progMode == 6) {
        w.switchToFullScreen();
        w.setBankAndReportCommandsEnabled(true);
        return;
    }
    w.exitProg(model::ExitStatus::Done);
}

void Shutdown::mnuClose_Click()
{
    model::TracedProc p(QStringLiteral("mnuClose_Click"), true);
    cmdClose_Click();
}

void Shutdown::terminationSignal()
{
    model::TracedProc p(QStringLiteral("terminationSignal"));
    endOnceLoadStopped(signalEnding());
}

void Shutdown::stopByUser()
{
    model::TracedProc p(QStringLiteral("stopByUser"));
    // Whichever way out the stopped load's caller then takes: the file was not repaired.
    endsWith(model::ExitStatus::StoppedByUser);
    endOnceLoadStopped(model::ExitStatus::StoppedByUser);
}

void Shutdown::endOnceLoadStopped(model::ExitStatus status)
{
    // A load in progress has statements open on the file: it is stopped, and the run ends once
    // it has stopped.
    if (loadUnderWay()) {
        model::writeLog(QStringLiteral("terminationSignal"), QStringLiteral("a load is in progress"));
        platform::Connection::stopUserFileWork();
        QTimer::singleShot(50, this, [this, status] { endOnceLoadStopped(status); });
        return;
    }
    w.exitProg(status);
}

bool Shutdown::loadUnderWay() const
{
    const Loader* loader = Loader::of(w);
    return loader && loader->isLoading();
}

bool Shutdown::openingLoadUnderWay() const
{
    const Loader* loader = Loader::of(w);
    return loader && loader->isOpeningLoad();
}

bool Shutdown::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the main window while the run's opening loads its file: the way out, as closing the
    // window is then. A reload in a working session is no way out: its Esc goes on to what the
    // command under way does with it (the match search cancels itself), and the window's
    // controls take no key while the file loads.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == &w && !QApplication::activeModalWidget()
        && openingLoadUnderWay()) {
        model::TracedProc p(QStringLiteral("Form_KeyDown"), true);
        p.log(QStringLiteral("Esc while the opening load is in progress"));
        stopByUser();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// In the signal handler: a load under way stops at once, also while the event loop waits for it.
void stopLoadOnSignal()
{
    if (Loader::anyLoadUnderWay())
        platform::Connection::stopUserFileWork();
}
} // namespace

void Shutdown::endOnTerminationSignals(frmMain& window)
{
    Shutdown& d = install(window);
    platform::processes::callOnTerminationSignal(&d, [&d] { d.terminationSignal(); }, stopLoadOnSignal);
}

} // namespace startup
