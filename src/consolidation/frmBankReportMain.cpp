/*
 * Drives the window that joins several cash-flow files into one report over a range of dates.
 * reportFiles is the shared list: it is filled from the merge list after loading, changed by
 * adding and removing, and mirrored row by row in lstFiles. Once a report page is written,
 * timerNew loads it, and Timer5 and Timer6 lead on to hooking it, which ends the busy state and
 * emits pageReady. Clicks in the page come back through pageForwarder, reply words through
 * txtMessage. closing has to be set before teardown, because the page hooks and the focus checks
 * test it.
 */
#include "consolidation/frmBankReportMain.h"

#include "charts/uctlTaskpaneButton.h"
#include "consolidation/MergeList.h"
#include "forecast/EntryFieldRules.h"
#include "model/Trace.h"
#include "platform/Clock.h"
#include "platform/EscapeKey.h"
#include "platform/Folders.h"
#include "platform/HebrewDialogs.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/PageScript.h"
#include "shell/Connections.h"
#include "shell/Settling.h"
#include "shell/clsForward.h"
#include "shell/frmMain.h"
#include "shell/frmPassword.h"
#include "model/Formats.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace consolidation {

using model::TracedProc;

namespace {

// A QPointer turns null by itself when its window is destroyed, so load cannot hand out a dangling
// one.
QPointer<frmBankReportMain>& theInstance()
{
    static QPointer<frmBankReportMain> p;
    return p;
}

QString fieldDate(const QDate& d)
{
    return forecast::formatEntryDate(QDateTime(d, QTime(0, 0)));
}

const char* const kTitle = "דו\"ח איחוד בנקים";

} // namespace

frmBankReportMain* frmBankReportMain::instance()
{
    return theInstance();
}

// Keeps to one window at a time: a second call raises the existing one as it stands, without
// reading the merge list again.
frmBankReportMain* frmBankReportMain::load(frmMain& w)
{
    if (frmBankReportMain* existing = theInstance()) {
        existing->show();
        model::bringSelfToTop(existing);
        return existing;
    }
    auto* f = new frmBankReportMain(w);
    // Recorded before Form_Load, so that instance() already finds this window while it is loading.
    theInstance() = f;
    f->Form_Load();
    return f;
}

frmBankReportMain::frmBankReportMain(frmMain& window) : QWidget(nullptr), w(window)
{
    setObjectName(QStringLiteral("frmBankReportMain"));
    // Closing destroys the window, so the next load builds a new one and reads the merge list
    // afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(kTitle));
    setLayoutDirection(Qt::RightToLeft);
    // Settled once the list has been read and no run is under way (its page complete).
    shell::setSettledCheck(*this, [this] { return !busy && !Timer1->isActive(); });
    askPasswordProc = [this](platform::Connection& conn, const QString& shortName) {
        return shell::askFilePassword(conn, shortName, this);
    };
    // The controls and timers have to exist before connectControls takes their signals.
    buildControls();
    connectControls();
    // The smallest the window takes: the page's dates and a column of figures beside the task
    // pane, whose groups scroll where the window is lower than they are.
    setMinimumSize(560, 400);
    // The first show shrinks it to the screen's free area, so the task pane's buttons stay in reach.
    resize(preferredSize());
}

frmBankReportMain::~frmBankReportMain()
{
    if (theInstance() == this)
        theInstance() = nullptr;
    // A page hook still waiting for its answer is answered (as not hooked) when the page goes:
    // the page goes here, while this window is whole and its hooks see that it is closing.
    closing = true;
    // Stopped first, so that no timer's handler can reach for the page once it is deleted.
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    delete wb;
    wb = nullptr;
}

quint32 frmBankReportMain::txtMessageHandle() const
{
    // Zero stands for having no mailbox; connectControls allows for that case too.
    return mailbox ? mailbox->handle() : 0;
}

void frmBankReportMain::Form_Load()
{
    TracedProc p(QStringLiteral("Form_Load"), true);
    wb->setUrl(QUrl(QStringLiteral("about:blank")));
    graphpaneShown = false;
    m_graphs->createBackBuffers();
    // -9999 means that no scroll position has been saved; Timer6_Timer then leaves the new page
    // where it opens.
    savedScrollLeft = savedScrollTop = -9999;
    const QDate today = platform::clock::today();
    // The default period runs from three days back to sixty ahead: opened on 10 March, it covers 7
    // March to 9 May.
    fromDate = today.addDays(-3);
    toDate = today.addDays(60);
    txtFrom->setText(fieldDate(fromDate));
    txtTo->setText(fieldDate(toDate));
    defaultFolder = shell::readParameter(QStringLiteral("directory")).value_or(QString());
    chkShowIncomeAndExpenseCols->setState(tbsChecked);
    // The list is read by makeReport from the event loop, after load has returned to its caller.
    // Until then the running timer keeps the window from counting as settled.
    Timer1->start();
}

// ---- the list --------------------------------------------------------------------------

void frmBankReportMain::refreshList()
{
    // Rebuilds the rows in the order of reportFiles, one row for each entry. cmdRemove_Click
    // relies on that match, using a row number as an index into reportFiles. The current row is
    // noted first because clear() loses it.
    const int current = lstFiles->currentRow();
    lstFiles->clear();
    for (const ListedFile& f : reportFiles) {
        QString text = model::getShortFileName(f.path);
        if (!f.available)
            text += QStringLiteral(" (לא זמין)");
        auto* item = new QListWidgetItem(text, lstFiles);
        item->setToolTip(f.path);
        if (!f.available)
            item->setForeground(Qt::gray);
    }
    // The old row may be past the end after a removal. NoUpdate makes the row current without
    // touching the selection.
    if (current >= 0 && current < lstFiles->count())
        lstFiles->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    cmdRemove->setEnabledState(lstFiles->currentRow() >= 0);
}

// Starts the list over from the merge list. A path listed twice is reported and dropped, while a
// missing file is reported but stays in the list marked unavailable, so it survives the saving
// below. With at least one entry left the report is run, otherwise the initial page is shown.
void frmBankReportMain::makeReport()
{
    TracedProc p(QStringLiteral("makeReport"), true);
    reportFiles.clear();
    QStringList seen;
    for (const QString& path : readMergeList(mergeIniPath())) {
        if (indexOfSameFile(seen, path) >= 0) {
            platform::msgBox(QStringLiteral("קובץ זה מופיע בקובץ התצורה יותר מפעם אחת:\n") + model::ltrText(path),
                             platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                             QStringLiteral("אזהרה"), true, this);
            continue;
        }
        seen << path;
        ListedFile f;
        f.path = path;
        const QFileInfo info(path);
        // A hidden file counts as unavailable, just like a missing one.
        f.available = info.isFile() && !info.isHidden();
        if (!f.available)
            platform::msgBox(QStringLiteral("קובץ זה מופיע בקובץ התצורה אולם אינו קיים:\n") + model::ltrText(path)
                                 + QStringLiteral("\nהקובץ יוצג כלא זמין ולא ייכלל בדו\"ח"),
                             platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                             QStringLiteral("אזהרה"), true, this);
        reportFiles << f;
    }
    refreshList();
    // Written back at once, so that a duplicate dropped above is not reported again at the next
    // start.
    cmdSaveInIni_Click();
    filesPerPrintBlock = 4;
    if (!reportFiles.isEmpty()) {
        cmdShow->setEnabledState(true);
        doReport(true);
    } else {
        cmdShow->setEnabledState(false);
        showInitialPage();
    }
}

void frmBankReportMain::showInitialPage()
{
    show();
    const QString page = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral("pages/bankReportInitial.htm"));
    // Replaces the cell handler a report page may have left: while the list is empty, a click in
    // the page opens the file choice, whatever value it sends.
    pageForwarder->Set_Destination([this](const QString&) { cmdAdd_Click(); });
    wb->load(QUrl::fromLocalFile(page));
    // The page has to be there before its button can be hooked; the timer's handler tries again
    // until that succeeds or the window closes.
    timerSetInitialPageClickHandler->start();
}

// Appends the paths that are not listed yet and reports each one that is. The comparison list
// grows along the way, so a path given twice in one call is added once.
void frmBankReportMain::addFiles(const QStringList& paths)
{
    QStringList listed;
    for (const ListedFile& f : reportFiles)
        listed << f.path;
    for (const QString& path : paths) {
        if (indexOfSameFile(listed, path) >= 0) {
            platform::msgBox(QStringLiteral("הקובץ כבר נמצא ברשימה:\n") + model::ltrText(path), platform::MsgButtons::OK,
                             platform::MsgIcon::Exclamation, QStringLiteral("דונמר"), true, this);
            continue;
        }
        listed << path;
        ListedFile f;
        f.path = path;
        f.included = true;   // asked when shown
        reportFiles << f;
    }
    refreshList();
}

// A cancelled choice, or one with nothing but listed files, leaves the present report alone.
// Otherwise the run goes through cmdShow_Click, which reads the date fields again. The merge list
// on disk is not touched.
void frmBankReportMain::cmdAdd_Click()
{
    TracedProc p(QStringLiteral("cmdAdd_Click"), true);
    filesPerPrintBlock = 4;
    const QStringList chosen = platform::chooseFiles(
        {this, QStringLiteral("בחר קובץ/קבצים לדו\"ח האיחוד"), defaultFolder, platform::FileChoice::Mode::OpenMany});
    if (chosen.isEmpty())
        return;
    const int before = int(reportFiles.size());
    addFiles(chosen);
    if (reportFiles.size() == before && before > 0)
        return;   // nothing new
    cmdShow->setEnabledState(!reportFiles.isEmpty());
    if (!reportFiles.isEmpty())
        cmdShow_Click();
}

void frmBankReportMain::cmdRemove_Click()
{
    // Goes from the last row up, because a removal shifts the rows after it. With rows 1 and 3
    // selected, 3 goes first and 1 is still row 1, in the list and in reportFiles alike.
    for (int i = lstFiles->count() - 1; i >= 0; --i) {
        if (!lstFiles->item(i)->isSelected())
            continue;
        // takeItem gives up the list's ownership of the item, so it has to be deleted here.
        delete lstFiles->takeItem(i);
        reportFiles.removeAt(i);
    }
    refreshList();
    if (!reportFiles.isEmpty()) {
        cmdShow->setEnabledState(true);
        cmdShow_Click();
    } else {
        cmdShow->setEnabledState(false);
        showInitialPage();
    }
}

// Saves the whole list, unavailable files included. Adding and removing change reportFiles alone;
// their result is kept for the next start when the button calls this. makeReport calls it as well,
// after reading the list.
void frmBankReportMain::cmdSaveInIni_Click()
{
    TracedProc p(QStringLiteral("cmdSaveInIni_Click"), true);
    QStringList paths;
    for (const ListedFile& f : reportFiles)
        paths << f.path;
    if (const auto failure = writeMergeList(mergeIniPath(), paths)) {
        p.log(QStringLiteral("merge.ini not written: ") + failure->forTrace());
        // The file keeps the list it had; the user is told why this one was not kept.
        platform::msgBox(QStringLiteral("לא ניתן לשמור את הרשימה בקובץ ") + model::ltrText(mergeIniPath())
                             + QStringLiteral(":\n") + failure->reasonForUser(),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), true, this);
    }
}

// Checks one field once the focus has left it. A blank field passes, so the user can clear it and
// move on, and a valid date is rewritten in the standard form. A bad one brings the message and
// returns the focus to the field.
bool frmBankReportMain::checkDateField(QLineEdit* field, const QString& message)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return true;
    const QDateTime d = forecast::parseEntryDate(text);
    if (d.isValid()) {
        field->setText(fieldDate(d.date()));
        return true;
    }
    platform::msgBox(message, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     QStringLiteral("שגיאה"), false, this);
    field->setFocus();
    return false;
}

// Reads both fields afresh and starts a run only when each holds a date and they are in order. The
// fields are parsed here again because this is also reached from adding, removing and the Enter
// key, without checkDateField.
void frmBankReportMain::cmdShow_Click()
{
    TracedProc p(QStringLiteral("cmdShow_Click"), true);
    // Returns nothing, so a caller can report the error and leave in a single return statement.
    const auto bad = [this](QLineEdit* field, const QString& text) {
        platform::msgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), false, this);
        field->setFocus();
    };
    const QDateTime from = forecast::parseEntryDate(txtFrom->text());
    if (!from.isValid())
        return bad(txtFrom, QStringLiteral("התאריך אינו חוקי"));
    fromDate = from.date();
    const QDateTime to = forecast::parseEntryDate(txtTo->text());
    if (!to.isValid())
        return bad(txtTo, QStringLiteral("התאריך אינו חוקי"));
    // Equal dates pass and give a period of one day.
    if (to.date() < fromDate)
        return bad(txtTo, QStringLiteral("תאריך הסיום מוקדם מתאריך ההתחלה"));
    toDate = to.date();
    doReport(true);
}

// ---- page loading ----------------------------------------------------------------------

void frmBankReportMain::timerNew_Timer()
{
    // Waits until the report page is on disk, then loads it. The buttons that act on a report are
    // enabled here, since only now is there a page to act on.
    TracedProc p(QStringLiteral("timerNew_Timer"), true);
    if (reportPagePath.isEmpty() || !QFile::exists(reportPagePath)) {
        timerNew->start();   // tried again on the next tick
        return;
    }
    // Set before loading, so that clicks in the new page reach the cell handler and not the file
    // choice of the initial page.
    pageForwarder->Set_Destination([this](const QString& v) { cellEventHandler(v); });
    wb->load(QUrl::fromLocalFile(reportPagePath));
    for (uctlTaskpaneButton* b : {cmdDayReport, cmdWeekReport, cmdMonthReport, cmdExport,
                                  cmdPrintPreview, chkShowGraphs, chkShowIncomeAndExpenseCols})
        b->setEnabledState(true);
    Timer5->start();
}

void frmBankReportMain::Timer6_Timer()
{
    // The last step of a run. The hook answers through the callback, perhaps after the window has
    // begun to close, and m_life goes with it. A page that could not be hooked yet is tried again
    // through the same timer.
    pageForwarder->hookButton(m_life, [this](bool hooked) {
        // Deleting the page also answers a waiting hook; the window is being taken down then, so
        // nothing of it may be touched.
        if (closing)
            return;
        if (!hooked) {
            Timer6->start();
            return;
        }
        Form_Resize();
        // Ends the run: from here on the settled check can succeed.
        busy.reset();
        activateWindow();
        // A rebuilt page opens at its top, so the figures are scrolled back to the saved place, if
        // there is one.
        if (savedScrollLeft != -9999) {
            platform::runPageScript(wb->page(),
                QStringLiteral("(function(){var s=document.querySelector('#divscr #sums');"
                               "if(s){s.scrollLeft=%1;s.scrollTop=%2;}})()")
                    .arg(savedScrollLeft)
                    .arg(savedScrollTop));
        }
        // Emitted last, so that a listener finds the layout done and the run ended.
        emit pageReady();
    });
}

// ---- replies and closing ---------------------------------------------------------------

void frmBankReportMain::txtMessage_Change()
{
    TracedProc p(QStringLiteral("txtMessage_Change"), true);
    const QString word = txtMessage->text();
    // The reply decides what follows: "refresh" and "closed" release the task pane and run the
    // report again, "nochange" just releases the pane. Any other word does no more than raise the
    // window.
    if (word == QLatin1String("refresh") || word == QLatin1String("closed")) {
        frameTaskPane->setEnabled(true);
        doReport(false);
    } else if (word == QLatin1String("nochange")) {
        frameTaskPane->setEnabled(true);
    }
    model::bringSelfToTop(this);
    // Emptied so that the same word sent twice is noticed twice, since setting an equal text emits
    // no change. Clearing calls this method once more with an empty word, which matches nothing
    // and is not cleared again, so the nesting ends there.
    if (!word.isEmpty())
        txtMessage->clear();
}

// Goes through close(), so that the button, Esc and the window frame share the cleanup in
// closeEvent.
void frmBankReportMain::cmdClose_Click()
{
    TracedProc p(QStringLiteral("cmdClose_Click"), true);
    close();
}

// Stops the timers, deletes the files of the last run and passes control on: to the main window,
// refreshed, when it is visible, and otherwise to the end of the program.
void frmBankReportMain::closeEvent(QCloseEvent* event)
{
    TracedProc p(QStringLiteral("Form_Unload"), true);
    // Set before anything is removed, so that a late hook answer or a focus change starts no
    // further work.
    closing = true;
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    if (!lastRun.mergedDbPath.isEmpty()) {
        QFile::remove(lastRun.mergedDbPath);
        // SQLite names its rollback journal after the database with "-journal" added, and one may
        // remain beside the merged file.
        QFile::remove(lastRun.mergedDbPath + QStringLiteral("-journal"));
    }
    if (!reportPagePath.isEmpty()) {
        QFile::remove(reportPagePath);
        // The folder bankReport_files lies beside the page and goes with it.
        QDir(QFileInfo(reportPagePath).absolutePath() + QStringLiteral("/bankReport_files")).removeRecursively();
    }
    p.log(QStringLiteral(".Visible=") + (w.isVisible() ? QStringLiteral("True") : QStringLiteral("False")));
    event->accept();
    if (w.isVisible()) {
        w.cmdRefresh_Click();
        if (w.msfgMain)
            w.tryToSetFocus();
    } else {
        // With no visible main window to return to, the program ends. The call is queued so that
        // this event is finished first, and it is tied to w, so it lapses if w is destroyed
        // before.
        QTimer::singleShot(0, &w, [win = &w] { win->exitProg(model::ExitStatus::Done); });
    }
}

void frmBankReportMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Ties the controls and timers to their methods. Timer handlers that must wait for something start
// their timer again, which is how the loading of a page moves from step to step.
void frmBankReportMain::connectControls()
{
    connect(Timer1, &QTimer::timeout, this, [this] { makeReport(); });
    connect(timerSetInitialPageClickHandler, &QTimer::timeout, this, [this] {
        pageForwarder->hookButton(m_life, [this](bool hooked) {
            if (!hooked && !closing)
                timerSetInitialPageClickHandler->start();
        });
    });
    connect(timerNew, &QTimer::timeout, this, [this] { timerNew_Timer(); });
    connect(Timer5, &QTimer::timeout, this, [this] { Timer6->start(); });
    connect(Timer6, &QTimer::timeout, this, [this] { Timer6_Timer(); });
    connect(timerAnimate, &QTimer::timeout, this, [this] { timerAnimate_Timer(); });
    connect(timerTotalGraphHover, &QTimer::timeout, this, [this] { hoverTimer(true); });
    connect(timerSeparateGraphsHover, &QTimer::timeout, this, [this] { hoverTimer(false); });
    connect(txtMessage, &QLineEdit::textChanged, this, [this] { txtMessage_Change(); });
    // A mailbox text is put into txtMessage, so its change handler is the one place where replies
    // are acted on.
    if (mailbox)
        connect(mailbox, &platform::Mailbox::textReceived, this,
                [this](const QString& text) { txtMessage->setText(text); });
    connect(lstFiles, &QListWidget::itemSelectionChanged, this,
            [this] { cmdRemove->setEnabledState(lstFiles->currentRow() >= 0); });
    // Buttons whose click needs no argument or condition; the others are connected one by one
    // below.
    const std::pair<uctlTaskpaneButton*, void (frmBankReportMain::*)()> clicks[] = {
        {cmdAdd, &frmBankReportMain::cmdAdd_Click},
        {cmdRemove, &frmBankReportMain::cmdRemove_Click},
        {cmdSaveInIni, &frmBankReportMain::cmdSaveInIni_Click},
        {cmdShow, &frmBankReportMain::cmdShow_Click},
        {cmdClose, &frmBankReportMain::cmdClose_Click},
        {chkShowIncomeAndExpenseCols, &frmBankReportMain::chkShowIncomeAndExpenseCols_Click},
        {cmdTransfer, &frmBankReportMain::cmdTransfer_Click},
        {cmdExport, &frmBankReportMain::cmdExport_Click},
        {cmdPrintPreview, &frmBankReportMain::cmdPrintPreview_Click},
    };
    for (const auto& [button, handler] : clicks) {
        // Copied into a plain variable because a C++17 lambda cannot capture a structured binding.
        auto h = handler;
        connect(button, &uctlTaskpaneButton::Click, this, [this, h] { (this->*h)(); });
    }
    // Esc is the close button, as in the other report windows (not while the pane is disabled).
    platform::cancelOnEscape(this, [this] {
        if (cmdClose->isEnabled())
            cmdClose_Click();
    });
    // The three period buttons share one method and differ only in the word they pass.
    connect(cmdMonthReport, &uctlTaskpaneButton::Click, this, [this] { openPeriodReport(QStringLiteral("ktrep")); });
    connect(cmdWeekReport, &uctlTaskpaneButton::Click, this, [this] { openPeriodReport(QStringLiteral("ktrpw")); });
    connect(cmdDayReport, &uctlTaskpaneButton::Click, this, [this] { openPeriodReport(QStringLiteral("ktrpd")); });
    connect(chkShowGraphs, &uctlTaskpaneButton::Click, this, [this] {
        // While the flag is set, a click on the box does not start the animation.
        if (!suspendChkShowGraphs)
            animateGraphpane();
    });
    connect(cmdHideTaskPane, &QPushButton::clicked, this, [this] { cmdHideTaskPane_Click(); });
    connect(cmdShowTaskPane, &QPushButton::clicked, this, [this] { cmdShowTaskPane_Click(); });
    connect(cmdHideGraphpane, &QPushButton::clicked, this, [this] { toggleGraphpane(); });
    connect(cmdShowGraphpane, &QPushButton::clicked, this, [this] {
        taskPaneExtended = false;
        toggleGraphpane();
    });
    // Brings the fields' focus and key events to eventFilter.
    for (QLineEdit* field : {txtFrom, txtTo})
        field->installEventFilter(this);
}

// Watches three things without subclassing the widgets: focus and Enter in the date fields, the
// mouse over the two graph pictures, and the mouse over two groups of the task pane. Apart from
// Enter in a date field, which is consumed, events go on to their widget.
bool frmBankReportMain::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == txtFrom || field == txtTo)) {
        if (event->type() == QEvent::FocusIn) {
            // Queued, because the mouse press that gives the focus would otherwise place the
            // cursor and undo the selection.
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves from the first date to the second, and from a valid second date runs
                // the report. From an invalid one it goes back to the first field; leaving the
                // second then triggers the check below, which shows the message and returns the
                // focus there.
                if (field == txtFrom) {
                    txtTo->setFocus();
                } else if (forecast::parseEntryDate(txtTo->text()).isValid()) {
                    txtTo->setText(fieldDate(forecast::parseEntryDate(txtTo->text()).date()));
                    cmdShow_Click();
                } else {
                    txtFrom->setFocus();
                }
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !closing) {
            // Checked after the focus has moved, so that the message box does not fight it.
            QPointer<QLineEdit> f(field);
            const QString message = field == txtFrom ? QStringLiteral("תאריך ההתחלה אינו חוקי")
                                                     : QStringLiteral("תאריך הסיום אינו חוקי");
            QTimer::singleShot(0, this, [this, f, message] {
                if (f)
                    checkDateField(f, message);
            });
        }
    }
    if ((watched == picTotalGraph || watched == picSeparateGraphs) && event->type() == QEvent::MouseMove) {
        const bool total = watched == picTotalGraph;
        // Moving over the total graph folds an extended task pane back.
        if (total && taskPaneExtended) {
            taskPaneExtended = false;
            Form_Resize();
        }
        // A set flag means that hoverTimer has drawn a hover on this picture. The first move after
        // that clears the flag and redraws the graphs, and further moves skip the redraw until
        // another hover is drawn.
        bool& dirty = total ? totalGraphDirty : separateGraphsDirty;
        if (dirty) {
            dirty = false;
            redrawGraphs();
        }
        (total ? lastTotalMouse : lastSeparateMouse) = static_cast<QMouseEvent*>(event)->position();
        QTimer* hover = total ? timerTotalGraphHover : timerSeparateGraphsHover;
        // Starting a running timer begins its interval anew, so the hover is tested once the mouse
        // has rested, at the position just stored.
        hover->start();
    }
    if (event->type() == QEvent::MouseMove) {
        // Of the task pane's groups, just these two extend it when the mouse moves over them.
        for (int g : {2, 3})
            if (watched == groupBoxes[g])
                extendTaskPane();
    }
    return QWidget::eventFilter(watched, event);
}

// Looks for something to show at the last mouse position of one of the two pictures. When a hover
// was drawn, the timer stops and the picture is marked, so that the next mouse move in eventFilter
// wipes it by redrawing.
void frmBankReportMain::hoverTimer(bool total)
{
    const QPointF at = total ? lastTotalMouse : lastSeparateMouse;
    if (!m_graphs->showHover(lastRun.report, total, at.x(), at.y()))
        return;   // tested again on the next tick, until the mouse moves
    (total ? timerTotalGraphHover : timerSeparateGraphsHover)->stop();
    (total ? totalGraphDirty : separateGraphsDirty) = true;
}

} // namespace consolidation
