// The load of a file: openDB, the order of its steps and what they have in common; the steps
// themselves are in LoadSettings, LoadChecks, LoadReading (with LoadRecords), LoadLineOrder and
// LoadGrid (with LoadRows), what a failed statement leaves in LoadFailure.
#include "startup/Loader.h"

#include "startup/LoadSteps.h"
#include "startup/RepairCopy.h"

#include "model/ExitStatus.h"
#include "model/Trace.h"
#include "platform/BusyCursor.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "shell/Connections.h"
#include "shell/frmMain.h"
#include "shell/StatusLabel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <optional>

namespace startup {

using namespace detail;

namespace {
const QString kLoaderName = QStringLiteral("loader");

// A load of this process is under way (read in the shut-down's signal handler).
std::atomic<bool> aLoadUnderWay{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
} // namespace

namespace detail {
void dbMsg(const QString& proc, const QString& message)
{
    shell::Connections::DBMsgBox(proc, message, 14, QStringLiteral("Black"), QStringLiteral("White"));
}

void yieldOnce()
{
    QCoreApplication::processEvents();
}

void endLoadWhenStopped()
{
    if (platform::Connection::userFileWorkStopped())
        throw platform::DbError(QStringLiteral("The load was stopped"));
}
} // namespace detail

bool Loader::anyLoadUnderWay()
{
    return aLoadUnderWay.load();
}

Loader::Loader(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(kLoaderName);
}

Loader& Loader::install(frmMain& window)
{
    Loader* l = of(window);
    if (!l)
        l = new Loader(window);
    window.openDBProc = [l](bool reasonIsRefresh) { l->openDB(reasonIsRefresh); };
    window.maybeDrawLineProc = [l] { l->maybeDrawLine(); };
    return *l;
}

Loader* Loader::of(frmMain& window)
{
    return window.findChild<Loader*>(kLoaderName, Qt::FindDirectChildrenOnly);
}

bool Loader::mainView() const
{
    return w.state.progMode != 4;
}

platform::TableName Loader::table() const
{
    return w.grid.linesTable();
}

int Loader::exec(const QString& proc, const QString& sql, const QVariantList& params)
{
    return w.connections.executeSQL(proc, sql, params);
}

void Loader::setStatus(const QString& text)
{
    if (w.lblStatus)
        w.lblStatus->setText(text);
    yieldOnce();
}

void Loader::awaitFileCheck()
{
    // The window stays alive while the check ends: a way out taken meanwhile stops it.
    if (w.state.cn)
        w.state.cn->awaitCheck([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

void Loader::error(const QString& text)
{
    awaitFileCheck();
    // What the load says of the file's own content refuses the file.
    showError(text, model::ExitStatus::Refused);
}

void Loader::showError(const QString& text, model::ExitStatus status)
{
    m_errorShown = true;
    endsRunWith(status);
    platform::msgBox(text, MsgButtons::OK, MsgIcon::Critical, platform::errorTitle, false, &w);
}

void Loader::endsRunWith(model::ExitStatus status)
{
    if (w.grid.lastOpenDBStatus == model::ExitStatus::Done)
        w.grid.lastOpenDBStatus = status;
}

void Loader::startState()
{
    auto& g = w.grid;
    // No command runs on a file half loaded (a load yields to the event loop while it reads).
    w.setFileLoading(true);
    g.alreadyAsked = true;
    g.isLoaded = false;
    g.mustGoBack = false;
    g.enteredMainRow = -99;
    g.enteredMainCol = -99;
    g.mainRowSelStart = -1;
    g.mainRowSelEnd = -1;
    g.mainMouseReleased = false;
    g.cellStyleValue = 2;
}

void Loader::endState()
{
    auto& g = w.grid;
    w.setFileLoading(false);
    g.alreadyAsked = false;
    if (auto* t = w.findChild<QTimer*>(QStringLiteral("timerColWidth")))
        t->start();
}

OpenDBResult Loader::openDB(bool reasonIsRefresh)
{
    TracedProc p(QStringLiteral("openDB"));
    startState();
    p.log(QStringLiteral("reasonIsRefresh=") + (reasonIsRefresh ? "True" : "False"));
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
    shell::Connections::DBMsgBox(p.name(), QStringLiteral("starting openDB"), 18, QStringLiteral("Blue"),
                          QStringLiteral("Yellow"));
    m_errorShown = false;
    w.grid.lastOpenDBStatus = model::ExitStatus::Done;
    const std::shared_ptr<platform::Connection> cn = w.state.cn;
    const QString filePath = w.state.currentFilePath;
    if (cn)
        copyBeforeFirstWrite(*cn, filePath);
    OpenDBResult result;
    m_opening = !m_loadedOnce;
    m_loadedOnce = true;
    m_loading = true;
    aLoadUnderWay = true;
    try {
        result = runUntilStopped(reasonIsRefresh, p);
        m_loading = false;
        aLoadUnderWay = false;
    } catch (const platform::DbError& e) {
        m_loading = false;
        aLoadUnderWay = false;
        sayLoadFailed(e, filePath);
        if (w.msfgMain)
            w.msfgMain->setRedraw(true);
        endState();
        result = w.grid.isLoaded ? OpenDBResult::LoadedWithError : OpenDBResult::Ended;
    }
    // A load that stopped early (no lines, the reset-line prompt closed) leaves no window busy
    // or disabled: the caller may go on with the window (a refresh) or end the run.
    if (result == OpenDBResult::Ended)
        endState();
    if (cn)
        cn->setBeforeFirstWrite({});
    // The work is over: the status corner says so instead of keeping the last step's text.
    if (w.lblStatus)
        w.lblStatus->setText(shell::status::ready);
    w.grid.lastOpenDBResult = result;
    return result;
}

void Loader::copyBeforeFirstWrite(platform::Connection& cn, const QString& filePath)
{
    // Before the first statement of this window's loads that changes the file, a copy of the
    // file as it was is written beside it; a read-only file is refused before that.
    // A second copy that a first copy started for its request works on a file whose copy that
    // first copy has written before starting it: one run, one copy.
    const bool copiedByFirstCopy = w.state.progMode == 4 && !w.parentAnswerToken.isEmpty();
    if (m_repairCopyPath.isEmpty() && !filePath.isEmpty() && !copiedByFirstCopy)
        cn.setBeforeFirstWrite([this] { prepareFirstRepair(); });
}

OpenDBResult Loader::runUntilStopped(bool reasonIsRefresh, TracedProc& p)
{
    try {
        return run(reasonIsRefresh);
    } catch (const platform::DbError& e) {
        if (!platform::Connection::userFileWorkStopped())
            throw;
        // The run is ending (the shut-down signal, the window closed, Esc): the load stops where
        // it was, and nothing more is read, said or written.
        p.log(QStringLiteral("stopped: ") + e.message());
        if (w.msfgMain)
            w.msfgMain->setRedraw(true);
        return OpenDBResult::Ended;
    }
}

OpenDBResult Loader::run(bool reasonIsRefresh)
{
    if (readSettings() == Step::Stop)
        return OpenDBResult::Ended;
    setStatus(shell::status::readingLines);
    dbMsg(QStringLiteral("openDB"), QStringLiteral("reading lines"));
    if (mainView() && checkNoIpus() == Step::Stop)
        return OpenDBResult::Ended;
    const platform::BusyCursor busy;   // the lines and the grid of a large file take a while

    const std::optional<LineCount> counted = countLines();
    if (!counted)
        return OpenDBResult::Ended;
    LinesRead read = readRecords(*counted);
    // The file's check ran while the lines were read: nothing read is said, handed on or
    // repaired before it has found the file sound.
    awaitFileCheck();
    endLoadWhenStopped();
    if (mainView() && read.lineWithoutDateOrAmount && checkLinesWithoutDateOrAmount() == Step::Stop) {
        // The lines read are not shown while the second copy repairs the file; the load is done
        // again when it answers.
        w.grid.nLines = 0;
        w.msfgMain->setRows(1);
        return OpenDBResult::SecondCopyStarted;
    }
    LinesInOrder ordered = putInLineOrder(std::move(read.records), counted->previousLines);
    if (writeRepairs(ordered.repairs) == Step::Stop)
        return OpenDBResult::Ended;
    if (w.grid.nLines == 0) {
        handleZeroLines();
        return OpenDBResult::Ended;
    }
    if (w.msfgMain->rows() != w.grid.nLines + 1)
        w.msfgMain->setRows(w.grid.nLines + 1);
    placeResetLine(ordered.placement);
    const int theRow = ordered.theRow == -1 ? 1 : ordered.theRow;
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("theRow=") + QString::number(theRow));

    fillGrid(read.storedAmountTexts, ordered.placement.zeeFound());
    restorePosition(reasonIsRefresh, theRow);
    return m_errorShown ? OpenDBResult::LoadedWithError : OpenDBResult::Loaded;
}

void Loader::prepareFirstRepair()
{
    awaitFileCheck();
    if (!m_repairCopyPath.isEmpty() || w.state.currentFilePath.isEmpty() || !w.state.cn)
        return;
    m_repairCopyPath = startup::prepareFirstRepair(w.state.currentFilePath);
}

void Loader::openNewDialog(const QString& type)
{
    model::writeLog(QStringLiteral("openNewDialog"), QStringLiteral("type=") + type);
    lastOpenNewDialogType = type;
    if (openNewDialogProc)
        openNewDialogProc(type);
}

void Loader::handleZeroLines()
{
    TracedProc p(QStringLiteral("handleZeroLines"));
    awaitFileCheck();
    if (!(w.state.progMode == 4 && w.newLineDialogType == 2))
        platform::msgBox(QStringLiteral("אין תנועות"), MsgButtons::OK, MsgIcon::Exclamation,
                         QStringLiteral("דונמר מזומנים"), false, &w);
}

} // namespace startup
