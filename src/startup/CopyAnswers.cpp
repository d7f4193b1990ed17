#include "startup/CopyAnswers.h"

#include "startup/Loader.h"

#include "model/WorkingTables.h"
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "startup/SecondCopy.h"
#include "startup/Shutdown.h"
#include "model/Trace.h"
#include "shell/Connections.h"
#include "shell/frmMain.h"
#include "shell/frmMessages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <signal.h>

using model::TracedProc;
using platform::MsgButtons;
using platform::MsgIcon;

namespace startup {

namespace {
const QString kCopyAnswersName = QStringLiteral("copyAnswers");
} // namespace

CopyAnswers::CopyAnswers(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(kCopyAnswersName);
    m_watcher = new platform::ProcessWatcher(this);
    connect(m_watcher, &platform::ProcessWatcher::ended, this,
            [this](qint64 pid) { childEnded(pid); });
}

CopyAnswers* CopyAnswers::of(frmMain& window)
{
    return window.findChild<CopyAnswers*>(kCopyAnswersName, Qt::FindDirectChildrenOnly);
}

CopyAnswers& CopyAnswers::install(frmMain& window)
{
    if (CopyAnswers* a = of(window))
        return *a;
    auto* a = new CopyAnswers(window);
    connect(window.timerCoordinationMessageChecker, &QTimer::timeout, a,
            [a] { a->timerCoordinationMessageChecker_Timer(); });
    window.closeStartedWindowsProc = [a] { a->closeStartedCopy(); };
    return *a;
}

void CopyAnswers::handOverFile(const QString& path)
{
    m_handedOverFile = path;
    m_handedOverStamp = platform::fileChangeStamp(path);
}

bool CopyAnswers::fileChangedSinceHandOver() const
{
    if (m_handedOverFile.isEmpty() || !m_handedOverStamp)
        return false;
    const std::optional<platform::FileStamp> now = platform::fileChangeStamp(m_handedOverFile);
    return now && *now != *m_handedOverStamp;
}

void CopyAnswers::watchChild(qint64 pid)
{
    if (m_child)
        m_watcher->forget(m_child);
    m_child = pid;
    m_childIdentity = platform::processes::identify(pid);
    m_watcher->watch(pid);
}

void CopyAnswers::closeStartedCopy()
{
    TracedProc p(QStringLiteral("closeStartedWindows"));
    if (!m_child) {
        p.log(QStringLiteral("no started copy"));
        return;
    }
    const platform::processes::ProcessIdentity child = m_childIdentity;
    m_watcher->forget(m_child);
    m_child = 0;
    m_childIdentity = {};
    if (child.pid <= 0 || !platform::processes::isRunning(child)) {
        p.log(QStringLiteral("the started copy has already ended"));
        return;
    }
    p.log(QStringLiteral("ending the started copy ") + QString::number(child.pid));
    ::kill(pid_t(child.pid), SIGTERM);
    // It ends in order, its write (if one is under way) done or undone; nothing of this window
    // runs meanwhile.
    const QDeadlineTimer limit(copyEndLimitMs);
    while (platform::processes::isRunning(child) && !limit.hasExpired())
        QThread::msleep(10);
    p.log(platform::processes::isRunning(child) ? QStringLiteral("the copy has not ended yet")
                                                : QStringLiteral("the copy has ended"));
}

void CopyAnswers::childNotStarted()
{
    // The loader is still inside openDB: answer once it has returned to the event loop.
    QTimer::singleShot(0, this, [this] {
        endedWithoutAnswer(QStringLiteral("לא ניתן היה להפעיל עותק נוסף של התוכנה לתיקון השורות"));
    });
}

void CopyAnswers::childEnded(qint64 pid)
{
    if (pid != m_child)
        return;
    m_watcher->forget(pid);
    m_child = 0;
    if (m_handling || !w.timerCoordinationMessageChecker->isActive())
        return;
    // An answer is written before the copy ends: read it now rather than at the next tick.
    const QString caption = w.messagesCaption();
    if (caption == kAnswerOK || caption == kAnswerClosed) {
        timerCoordinationMessageChecker_Timer();
        return;
    }
    // A repair copy writes the file only for its OK (its edits, the amounts it fills): one that
    // changed the file and could not deliver its answer is taken at its word, and the re-check
    // of the file decides whether the repair was completed.
    if (w.newLineDialogType == 3 && fileChangedSinceHandOver() && w.messages) {
        model::writeLog(QStringLiteral("timerCoordinationMessageChecker_Timer"),
                          QStringLiteral("the second copy ended without an answer after changing "
                                         "the file: taken as its OK"));
        w.messages->setCaption(kAnswerOK);
        timerCoordinationMessageChecker_Timer();
        return;
    }
    endedWithoutAnswer(QStringLiteral("העותק הנוסף של התוכנה הסתיים ללא תשובה"));
}

void CopyAnswers::endedWithoutAnswer(const QString& message)
{
    // A copy that the same stop ended (Ctrl+C reaches every copy in the terminal): the run ends
    // too, without a word of it.
    if (m_handling || w.processEnding || !w.timerCoordinationMessageChecker->isActive()
        || platform::processes::endAsked())
        return;
    TracedProc p(QStringLiteral("timerCoordinationMessageChecker_Timer"));
    p.log(QStringLiteral("the second copy ended without an answer"));
    // The run ends on the answer below (as a cancel), having failed to repair those lines.
    if (Shutdown* shutdown = Shutdown::of(w))
        shutdown->endsWith(model::ExitStatus::SecondCopyFailed);
    // The window must not stay disabled or hidden behind the message.
    w.setEnabled(true);
    if (w.msfgMain)
        w.msfgMain->show();
    platform::msgBox(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"), true,
                     &w);
    if (w.messages)
        w.messages->setCaption(kAnswerClosed);
    timerCoordinationMessageChecker_Timer();
}

void CopyAnswers::focusMainForm()
{
    TracedProc p(QStringLiteral("focusMainForm"));
    w.activateWindow();
    w.raise();
}

void CopyAnswers::timerCoordinationMessageChecker_Timer()
{
    if (m_handling || w.processEnding)
        return;
    TracedProc p(QStringLiteral("timerCoordinationMessageChecker_Timer"), true);
    const QString caption = w.messagesCaption();
    p.log(QStringLiteral("frmMessages.Caption: -->") + caption + QStringLiteral("<--"));
    if (caption != kAnswerOK && caption != kAnswerClosed)
        return;
    m_handling = true;
    // Its end is no longer an answer; it is still the copy that exitProg ends, should this answer
    // turn out false (a "dunmar OK" whose file fails the re-check).
    if (m_child)
        m_watcher->forget(m_child);
    if (caption == kAnswerOK)
        answerOK();
    else
        answerClosed();
    m_handling = false;
}

void CopyAnswers::answerOK()
{
    TracedProc p(QStringLiteral("timerCoordinationMessageChecker_Timer"));
    w.timerCoordinationMessageChecker->stop();
    // A coordination's window comes back once the copy's work is taken in (answerOKCoordination).
    if (w.newLineDialogType == 3) {
        w.setEnabled(true);
        focusMainForm();
    }
    try {
        p.log(QStringLiteral("going to call reopenCon"));
        w.reopenCon();
        p.log(QStringLiteral("returned from reopenCon"));
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("reopenCon failed: ") + e.message());
    }
    p.log(QStringLiteral("newLineDialogType=") + QString::number(w.newLineDialogType));
    if (w.newLineDialogType != 3) {
        answerOKCoordination();
        return;
    }
    platform::DbFailure failure = platform::DbFailure::Other;
    const Recheck recheck = waitForRepairedFile(&failure);
    if (recheck == Recheck::CannotOpen) {
        shell::Connections::sayCannotOpen(w.state.currentFilePath, failure);
        w.exitProg(model::exitStatusOf(failure));
        return;
    }
    if (recheck == Recheck::LinesLeft) {
        if (w.msfgMain)
            w.msfgMain->show();
        platform::msgBox(QStringLiteral("בקובץ עדיין יש שורות ללא תאריך או סכום, ולכן תיקון הקובץ "
                                        "לא הושלם"),
                         MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"), true, &w);
        w.exitProg(model::ExitStatus::SecondCopyFailed);
        return;
    }
    if (w.msfgMain)
        w.msfgMain->show();
    w.openDB(false);
    if (w.processEnding)
        return;
    if (w.grid.lastOpenDBResult == OpenDBResult::Ended)
        w.exitProg(w.grid.lastOpenDBStatus);
}

CopyAnswers::Recheck CopyAnswers::waitForRepairedFile(platform::DbFailure* failure)
{
    TracedProc p(QStringLiteral("timerCoordinationMessageChecker_Timer"));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int bad = -1;
        try {
            w.closeCn();
            w.reopenCon();
            p.log(QStringLiteral("gonna check AGAIN for lines with a valid kind but without a valid "
                                 "date,in or out"));
            bad = w.state.cn->scalar(Loader::badLinesCountSql(QStringLiteral("dunmar"))).toInt();
        } catch (const platform::DbError& e) {
            p.log(QStringLiteral("failed: ") + e.message());
            // The copy may still hold the file for a moment, and a program that ends stops its
            // reading of the file: try again. Any other failure stays.
            *failure = e.failure();
            if (*failure != platform::DbFailure::InUse && !platform::Connection::userFileWorkStopped())
                return Recheck::CannotOpen;
        }
        p.log(QStringLiteral("bad lines: ") + QString::number(bad));
        if (bad == 0)
            return Recheck::Repaired;
        if (clock.elapsed() >= recheckLimitMs || w.processEnding)
            return Recheck::LinesLeft;
        // Let the window live while the other process finishes its writes.
        QDeadlineTimer pause(recheckPauseMs);
        while (!pause.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    }
}

void CopyAnswers::callStandIn(const char* name, const std::function<void()>& proc)
{
    if (proc) {
        proc();
        return;
    }
    model::writeLog(QStringLiteral("timerCoordinationMessageChecker_Timer"),
                      QLatin1String(name) + QStringLiteral(" is not installed"));
}

void CopyAnswers::answerOKCoordination()
{
    TracedProc p(QStringLiteral("timerCoordinationMessageChecker_Timer"));
    const qint32 type = w.newLineDialogType;
    if (type == 2 && w.msfgMain) {
        platform::FlexGrid* g = w.msfgMain;
        for (int r = w.grid.iRowAboveRed + 1; r >= 1 && r < g->rows(); ++r) {
            if (g->textMatrix(r, model::colMark) == QLatin1String("v") || g->rowHeight(r) <= 0)
                continue;
            if (r - 1 < w.grid.lines.size() && refreshRowProc)
                refreshRowProc(w.grid.lines[r - 1].id);
            else
                callStandIn("refreshRow", {});
        }
    }
    if ((type == 0 || type == 1) && takeReturnedLinesProc)
        takeReturnedLinesProc(type);
    try {
        p.log(QStringLiteral("going to clear the zee"));
        w.state.cn->execute(QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET zee=' ' WHERE substr(zee,1,5)='coord'"));
        p.log(QStringLiteral("cleared the zee"));
        w.closeCn();
        w.reopenCon();
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("failed: ") + e.message());
    }
    if (type == 1) {
        callStandIn("cmdRefresh_Click", cmdRefresh_ClickProc);
        callStandIn("checkForUnconfirmedRows", checkForUnconfirmedRowsProc);
        showCoordinationWindow();
        return;
    }
    if (type == 2)
        callStandIn("compareFinalBalances", compareFinalBalancesProc);
    callStandIn("cmdRefresh_Click", cmdRefresh_ClickProc);
    p.log(QStringLiteral("returned from cmdRefresh_Click, going to reset coorded rows visibility"));
    if (toggleCoordinatedRowsVisibilityProc && w.chkShowCoordinatedRows)
        toggleCoordinatedRowsVisibilityProc(w.chkShowCoordinatedRows->isChecked());
    p.log(QStringLiteral("have reset coorded rows visibility"));
    if (type == 0)
        callStandIn("cmdCoordinate_Click", cmdCoordinate_ClickProc);
    w.grid.copyOfPaintedIDs.reset();
    showCoordinationWindow();
}

void CopyAnswers::showCoordinationWindow()
{
    // The window was disabled (type 0) or hidden (types 1 and 2) while the copy worked; it stays
    // so while the next copy the answer started works, and goes with the process that ends.
    if (w.processEnding || w.timerCoordinationMessageChecker->isActive())
        return;
    w.show();
    w.setEnabled(true);
    focusMainForm();
}

void CopyAnswers::answerClosed()
{
    TracedProc p(QStringLiteral("timerCoordinationMessageChecker_Timer"));
    try {
        w.reopenCon();
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("reopenCon failed: ") + e.message());
    }
    if (w.newLineDialogType == 3) {
        // The user cancelled the lines the repair needed: the file was not repaired.
        w.timerCoordinationMessageChecker->stop();
        w.exitProg(model::ExitStatus::StoppedByUser);
        return;
    }
    answerClosedCoordination();
}

void CopyAnswers::answerClosedCoordination()
{
    TracedProc p(QStringLiteral("timerCoordinationMessageChecker_Timer"));
    try {
        platform::Connection::Transaction t(*w.state.cn);
        p.log(QStringLiteral("going to delete the line(s)"));
        w.state.cn->execute(QStringLiteral("DELETE FROM ") + model::kWorkingLines + QStringLiteral(" WHERE substr(zee,1,5)='coord'"));
        p.log(QStringLiteral("deleted the line(s)"));
        if (w.newLineDialogType != 1) {
            p.log(QStringLiteral("going to add the line(s)"));
            w.state.cn->execute(QStringLiteral("INSERT INTO ") + model::kWorkingLines + QStringLiteral(" SELECT * FROM ") + model::kSavedLines);
            p.log(QStringLiteral("added the line(s)"));
        }
        t.commit();
    } catch (const platform::DbError& e) {
        platform::msgBox(QStringLiteral("שחזור השורות נכשל, והקובץ לא שונה:") + QLatin1Char('\n')
                             + model::dbFailureForUser(p.name(), e),
                         MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"), true, &w);
    }
    callStandIn("restoreMarks", restoreMarksProc);
    w.timerCoordinationMessageChecker->stop();
    w.grid.copyOfPaintedIDs.reset();
    showCoordinationWindow();
}

} // namespace startup
