#include "startup/SecondCopy.h"

#include "model/CellRules.h"
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "platform/SqlIdentifier.h"
#include "platform/WindowOfAnotherProcess.h"
#include "startup/CommandLine.h"
#include "startup/CopyAnswers.h"
#include "startup/Loader.h"
#include "startup/Shutdown.h"
#include "model/Trace.h"
#include "shell/frmMain.h"
#include "shell/frmMessages.h"

#include <QDate>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using model::TracedProc;
using platform::MsgButtons;
using platform::MsgIcon;

namespace startup {

namespace {
const QString kSecondCopyName = QStringLiteral("secondCopy");

QString hex8(quint32 v)
{
    return completeToLen8(QString::number(v, 16).toUpper());
}

// The lines table of the copy goes into statement text: only the fixed names are accepted.
} // namespace

QString completeToLen8(const QString& s)
{
    return s.size() >= 8 ? s : QString(8 - s.size(), QLatin1Char('0')) + s;
}

QString newDialogCommandLine(const QString& type, quint32 messagesHwnd, quint32 callerTextHwnd,
                             quint32 callerFocusHwnd, const QString& path)
{
    return QStringLiteral("new") + type + QLatin1Char(' ') + hex8(messagesHwnd) + QLatin1Char(' ')
           + hex8(callerTextHwnd) + QLatin1Char(' ') + hex8(callerFocusHwnd) + QLatin1Char(' ')
           + path;
}

bool isDateText(const QString& text)
{
    // Whatever the date cell's commit reads as a date: a date re-typed in another notation stays
    // in the cell as typed, and OK must not take that line for one without a date.
    return model::parseCellDate(text).isValid();
}

SecondCopy::SecondCopy(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(kSecondCopyName);
    connect(&m_firstCopyTimer, &QTimer::timeout, this, [this] { checkFirstCopy(); });
}

SecondCopy* SecondCopy::of(frmMain& window)
{
    return window.findChild<SecondCopy*>(kSecondCopyName, Qt::FindDirectChildrenOnly);
}

SecondCopy& SecondCopy::install(frmMain& window)
{
    if (SecondCopy* s = of(window))
        return *s;
    auto* s = new SecondCopy(window);
    CopyAnswers::install(window);
    if (Loader* l = Loader::of(window))
        l->openNewDialogProc = [s](const QString& type) { s->openNewDialog(type); };
    connect(window.cmdOK, &QPushButton::clicked, s, [s] { s->cmdOK_Click(); });
    window.cmdOK_ClickProc = [s] { s->cmdOK_Click(); };
    connect(window.cmdCancel, &QPushButton::clicked, s, [s] { s->cmdCancel_Click(); });
    connect(&window, &frmMain::closeRequested, s, [s](bool* cancel) { s->windowCloseRequested(cancel); });
    connect(window.Timer4, &QTimer::timeout, s, [s] { s->Timer4_Timer(); });
    return *s;
}

// ---- first copy -----------------------------------------------------------------------------

void SecondCopy::openNewDialog(const QString& type)
{
    TracedProc p(QStringLiteral("openNewDialog"));
    const QString program = platform::processes::programPath();
    const quint32 box = w.messages ? w.messages->hwnd() : 0;
    m_lastCommandLine = newDialogCommandLine(type, box, quint32(w.callerTextHwnd),
                                             quint32(w.callerFocusHwnd), w.state.currentFilePath);
    p.log(QStringLiteral("going to shell: -->") + program + QLatin1Char(' ') + m_lastCommandLine
          + QStringLiteral("<--"));
    qint64 pid = 0;
    // The copy's answer is taken only with the token of this request.
    const QString token = w.messages ? w.messages->newRequest() : QString();
    CopyAnswers& answers = CopyAnswers::install(w);
    answers.handOverFile(w.state.currentFilePath);
    const bool started =
        box != 0
        && platform::processes::startDetached(
            program,
            {m_lastCommandLine, kAnswerTokenArgument + token,
             kOwnerWindowArgument + hex8(platform::desktopWindowId(w))},
            &pid);
    p.log(QStringLiteral("returned from shell"));
    if (started)
        answers.watchChild(pid);
    else
        answers.childNotStarted();
}

// ---- second copy ----------------------------------------------------------------------------

void SecondCopy::watchFirstCopy()
{
    m_firstCopy = {};
    // Known from the start: a mailbox that goes later (its folder removed) does not make a first
    // copy that still runs look ended.
    firstCopyGone();
    m_firstCopyTimer.start(firstCopyPollMs);
}

bool SecondCopy::firstCopyGone()
{
    if (m_firstCopy.pid == 0) {
        // The first copy is the process that listens on the mailbox the command line names.
        const qint64 pid = platform::Mailbox::listenerPid(quint32(w.parentMessagesHwnd));
        if (pid < 0)
            return false;   // cannot be told now: asked again at the next look
        m_firstCopy = platform::processes::identify(pid);
        if (m_firstCopy.pid == 0)
            return true;
    }
    return !platform::processes::isRunning(m_firstCopy);
}

void SecondCopy::checkFirstCopy()
{
    if (w.processEnding) {
        m_firstCopyTimer.stop();
        return;
    }
    if (!firstCopyGone())
        return;
    // A load or a write under way is finished first: the copy never ends in the middle of one.
    if (w.grid.openDBisBusy || (w.state.cn->isOpen() && w.state.cn->inTransaction()))
        return;
    endWithoutFirstCopy();
}

void SecondCopy::endWithoutFirstCopy()
{
    TracedProc p(QStringLiteral("firstCopyGone"));
    m_firstCopyTimer.stop();
    p.log(QStringLiteral("the first copy (") + QString::number(m_firstCopy.pid)
          + QStringLiteral(") has ended"));
    // Said also over a message box of the copy's own that is still open (this runs in its loop);
    // the process then ends from here, so that box's answer is never acted on.
    platform::msgBox(kFirstCopyGone, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"),
                     true, &w);
    // Nothing more goes into the file: not the cell being edited, not a setting of the file.
    try {
        w.closeCn();
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("closing failed: ") + e.message());
    }
    w.state.currentFilePath.clear();
    w.exitProg(model::ExitStatus::SecondCopyFailed);
}

void SecondCopy::Timer4_Timer()
{
    TracedProc p(QStringLiteral("Timer4_Timer"));
    w.Timer4->stop();
    w.setWindowState(Qt::WindowNoState);
    const int height = 225;
    p.log(QStringLiteral("going to set Me.Height to ") + QString::number(height));
    // The second copy shows a few lines above its OK row, without the strip: it may be as low as
    // that, lower than the main window otherwise takes.
    w.setMinimumHeight(height);
    w.resize(w.width(), height);
    if (QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->geometry();
        p.log(QStringLiteral("Screen.Width=") + QString::number(avail.width()));
        p.log(QStringLiteral("Me.Width=") + QString::number(w.frameGeometry().width()));
        const int left = avail.x() + (avail.width() - w.frameGeometry().width()) / 2;
        const int top = avail.y() + (avail.height() - w.frameGeometry().height()) / 2;
        p.log(QStringLiteral("going to set Me.Left to ") + QString::number(left));
        p.log(QStringLiteral("going to set Me.Top to ") + QString::number(top));
        w.move(left, top);
    }
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
    if (w.state.progMode == 4) {
        w.show();
        // In front of the window of the copy that started this one, and the active window.
        platform::belongTo(w, w.parentWindow);
        p.log(QStringLiteral("I will set the focus now"));
        w.msfgMain->setFocus();
    }
}

bool SecondCopy::fillNonNumericAmounts()
{
    TracedProc p(QStringLiteral("cmdOK_Click"));
    bool written = false;
    try {
        const platform::TableName T = w.grid.linesTable();
        {
            // Both amounts or neither: a failure leaves the file as the user last saw it.
            platform::Connection::Transaction t(*w.state.cn);
            p.log(QStringLiteral("going to fill null incomes"));
            w.state.cn->execute(QStringLiteral("update ") + T.sql() + " set [in]=0 where not isnumeric([in])");
            p.log(QStringLiteral("going to fill null expenses"));
            w.state.cn->execute(QStringLiteral("update ") + T.sql() + " set [out]=0 where not isnumeric([out])");
            t.commit();
        }
        written = true;
        p.log(QStringLiteral("going to call closeCn"));
        w.closeCn();
        p.log(QStringLiteral("returned from closeCn"));
        p.log(QStringLiteral("going to call reopenCon"));
        w.reopenCon();
        p.log(QStringLiteral("returned from reopenCon"));
    } catch (const platform::DbError& e) {
        const QString why = model::dbFailureForUser(p.name(), e);
        if (!written) {
            // Nothing is answered while the file still holds the missing amounts: the user can
            // try again or cancel.
            platform::msgBox(QStringLiteral("שמירת הסכומים בקובץ נכשלה, והקובץ לא שונה:") + QLatin1Char('\n') + why,
                             MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"), true, &w);
            return false;
        }
        // The file holds the changes; this copy cannot read it again, so it has nothing more to
        // offer: the first copy is told that the file changed, and reads it itself.
        platform::msgBox(QStringLiteral("השינויים בחלון זה נשמרו בקובץ, וכל סכום שאינו מספר נשמר בו כ-0, "
                                        "אך לא ניתן היה לפתוח את הקובץ שוב:")
                             + QLatin1Char('\n') + why,
                         MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"), true, &w);
    }
    return true;
}

void SecondCopy::cmdOK_Click()
{
    TracedProc p(QStringLiteral("cmdOK_Click"), true);
    // Before the cell being edited is committed: nothing is written for a first copy that has
    // ended and can no longer take it.
    if (m_firstCopyTimer.isActive() && firstCopyGone()) {
        endWithoutFirstCopy();
        return;
    }
    w.call_msfgMainLeaveCell();
    platform::FlexGrid* g = w.msfgMain;
    for (int r = 1; r < g->rows(); ++r) {
        if (isDateText(g->textMatrix(r, model::colDate)))
            continue;
        g->setRow(r);
        g->setCol(model::colDate);
        w.call_msfgMainEnterCell();
        platform::msgBox(QStringLiteral("בשורה זו עדיין חסר תאריך ולכן יש למלא בה תאריך או למחוק אותה"),
                         MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("שגיאה"), false, &w);
        g->setFocus();
        return;
    }
    // A repair copy's OK writes the file (the amounts it fills, the edits before it).
    const bool writes = w.state.progMode == 4 && w.newLineDialogType == 3;
    if (writes && !fillNonNumericAmounts())
        return;
    if (sendAnswer(kAnswerOK)) {
        w.exitProg(model::ExitStatus::Done);
        return;
    }
    // The first copy never hears of this copy's work.
    if (Shutdown* shutdown = Shutdown::of(w))
        shutdown->endsWith(model::ExitStatus::SecondCopyFailed);
    if (writes)
        platform::msgBox(kChangeNotAnnounced, MsgButtons::OK, MsgIcon::Exclamation, platform::errorTitle, true,
                         &w);
    w.exitProg(model::ExitStatus::SecondCopyFailed);
}

void SecondCopy::cmdCancel_Click()
{
    TracedProc p(QStringLiteral("cmdCancel_Click"), true);
    sendAnswer(kAnswerClosed);
    w.exitProg(model::ExitStatus::StoppedByUser);
}

void SecondCopy::windowCloseRequested(bool* cancel)
{
    if (w.state.progMode != 4 || *cancel)
        return;
    TracedProc p(QStringLiteral("Form_QueryUnload"), true);
    p.log(QStringLiteral("the copy's window closed: its Cancel"));
    const Loader* loader = Loader::of(w);
    if (loader && loader->isLoading()) {
        // The answer now; the close goes on to stop the load, and the run ends as the user's stop
        // once it has stopped.
        sendAnswer(kAnswerClosed);
        return;
    }
    *cancel = true;   // the Cancel ends the process itself
    cmdCancel_Click();
}

bool SecondCopy::sendAnswer(const QString& word)
{
    TracedProc p(QStringLiteral("sendAnswer"));
    m_firstCopyTimer.stop();   // the copy ends once it has answered
    const quint32 target = quint32(w.parentMessagesHwnd);
    p.log(QStringLiteral("going to send the string -->") + word + QStringLiteral("<-- to 0x")
          + QString::number(target, 16).toUpper());
    const bool taken =
        platform::Mailbox::sendText(target, frmMessages::answerText(word, w.parentAnswerToken), 10000);
    if (!taken)
        p.log(QStringLiteral("the first copy did not take the answer"));
    return taken;
}

} // namespace startup
