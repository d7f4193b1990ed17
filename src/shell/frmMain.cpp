/*
 * Builds the main window with its controls, menus and timers, and gives the rest of the program
 * one place to call its procedures. Many of these first look for an installed function, a member
 * whose name ends in Proc, and otherwise use a built-in default, write a trace line or do nothing.
 * What such a call does thus depends on what was installed before it. Shared state such as the
 * program mode, the busy flag and the resizing flag lives in the window, and listeners learn of
 * closing, resizing and activation through its signals.
 */
#include "shell/frmMain.h"

#include "platform/Connection.h"
#include "platform/FigureLabel.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "platform/WindowPlacement.h"
#include "shell/BankSettings.h"
#include "shell/KeyboardLayouts.h"
#include "shell/LinkHookPage.h"
#include "shell/Settling.h"
#include "shell/WheelService.h"
#include "model/Trace.h"
#include "shell/frmMessages.h"
#include "shell/StatusLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Returns the widget it was given, so that creation, naming and assignment fit in one expression.
// The text is applied to labels and buttons only; for another type of widget it is ignored, which
// lets one helper serve grids, edits and frames too.
template <typename W>
W* named(W* w, const char* name, const QString& text = {})
{
    w->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QAbstractButton, W>)
        w->setText(text);
    return w;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("דונמר"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1024, 720);
    // The smallest the window takes: every mode's buttons still in reach (the strip wraps its
    // buttons into more rows) and the daily summary's chart readable beside its day grid.
    setMinimumSize(600, 420);
    platform::placeWindowsOver(this);

    // The order matters: posts are flushed while the mailboxes are still open, and the trace file
    // is closed after them. std::_Exit runs no destructors and flushes no C streams, so whatever
    // must survive the process has to be written out here first.
    endProcess = [](int code) {
        // The words still on their way to a calling program ("unload") go out first.
        platform::Mailbox::flushPosts(2000);
        platform::Mailbox::closeAll();
        model::closeLogFile();
        std::fflush(nullptr);
        std::_Exit(code);
    };

    // The controls come before the menus, because buildMenus puts lblStatus into the menu bar. The
    // timers must exist before the settled check below can be asked, as it reads Timer3 and
    // Timer4.
    buildControls();
    buildMenus();
    buildTimers();
    // What the window shows has settled once no load of its file is under way and the steps of
    // its start-up have run.
    shell::setSettledCheck(*this, [this] { return !grid.openDBisBusy && !Timer3->isActive() && !Timer4->isActive(); });
    wheel = new WheelService(this);
    keyboard = new KeyboardLayouts(this);
}

frmMain::~frmMain()
{
    // The services installed beside the window (its children that are no widgets: the grid
    // navigation, the loader, the daily summary, timers...) follow its widgets' focus, events and
    // timers and read its members. They go first, while the window is whole: taking the widgets
    // apart moves the focus and hides them, and no handler of theirs may run then.
    QList<QPointer<QObject>> services;
    // The services are gathered into a list of their own because each deletion changes children().
    // The guarded pointers cover a service that goes away while another is being deleted: its
    // entry turns null, and deleting null does nothing. Widgets and layouts are left to the base
    // class.
    for (QObject* child : children())
        if (!child->isWidgetType() && !qobject_cast<QLayout*>(child))
            services << child;
    for (const QPointer<QObject>& service : services)
        delete service.data();
}

// Creates the controls under fixed object names, by which other code can find them: the wheel
// service looks up picChart and HScrollChart that way. Controls that belong to particular modes
// start hidden. A renamed control would compile and then simply not be found.
void frmMain::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);

    msfgMain = named(new platform::FlexGrid(central), "msfgMain");
    msfgMain->setGeometry(10, 30, 1000, 480);
    msfgBank = named(new platform::FlexGrid(central), "msfgBank");
    msfgBank->setGeometry(10, 560, 1000, 100);
    msfgBank->hide();
    txtDebug = named(new QTextEdit(central), "txtDebug");
    txtDebug->hide();
    txtMessage = named(new QLineEdit(central), "txtMessage");
    txtMessage->hide();

    lblStatus = named(new shell::StatusLabel(central), "lblStatus");
    lblStatus->setGeometry(10, 5, 300, 20);
    lblFileName = named(new QLabel(central), "lblFileName");
    lblFileName->setGeometry(10, 10, 1000, 20);
    lblFileName->setTextFormat(Qt::PlainText); // shows the file's path
    lblFileName->setAlignment(Qt::AlignCenter);
    Label1 = named(new QLabel(central), "Label1");
    Label1->hide();
    // The choice hangs on the name in the table: lblMainTotalIn contains "Total" and becomes a
    // FigureLabel, lblMainLinesSelected does not and becomes a plain label. A new entry has to
    // follow the same naming to be drawn as a figure.
    lblBankInfo = named(new QLabel(central), "lblBankInfo");
    lblBankInfo->setIndent(4);   // the bank's name starts clear of the grid's edge
    lblBankInfo->hide();
    Label2 = named(new QLabel(central), "Label2");
    Label2->hide();
    lblNewLines = named(new QLabel(central), "lblNewLines");
    lblNewLines->setWordWrap(true);
    lblNewLines->hide();
    for (auto [ptr, name] : {std::pair{&lblMainTotalIn, "lblMainTotalIn"},
                             {&lblMainTotalOut, "lblMainTotalOut"},
                             {&lblMainLinesSelected, "lblMainLinesSelected"},
                             {&lblBankTotalIn, "lblBankTotalIn"},
                             {&lblBankTotalOut, "lblBankTotalOut"},
                             {&lblBankLinesSelected, "lblBankLinesSelected"}}) {
        // The totals are figures, drawn as the grids draw theirs; the counts are words.
        const bool figure = QByteArray(name).contains("Total");
        *ptr = named(figure ? new platform::FigureLabel(central) : new QLabel(central), name);
        // From the left, as the grids show their amounts, whatever the direction of the text.
        (*ptr)->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
        (*ptr)->hide();
    }

    // The strip's buttons are children of this frame, so setFileLoading can block them together by
    // disabling the frame alone.
    frameButtons = named(new QFrame(central), "frameButtons");
    frameButtons->setGeometry(10, 515, 1000, 60);
    cmbColors = named(new QComboBox(frameButtons), "cmbColors");
    lblColor = named(new QLabel(frameButtons), "lblColor", QStringLiteral("צבע"));
    lblTotal = named(new QLabel(frameButtons), "lblTotal");
    lblTotalIncome = named(new QLabel(frameButtons), "lblTotalIncome");
    lblTotalExpense = named(new QLabel(frameButtons), "lblTotalExpense");
    lblTotal->hide();
    lblTotalIncome->hide();
    lblTotalExpense->hide();

    // Each row holds the address of the window's member, so that the loop can both create the
    // button and store it where the rest of the class expects it.
    struct B { QPushButton** p; const char* name; const char* text; bool visible; };
    const B strip[] = {
        {&cmdTzefi, "cmdTzefi", "שורת צפי", true},
        {&cmdSubtractFromTzefi, "cmdSubtractFromTzefi", "הורד מצפי", true},
        {&cmdIpus, "cmdIpus", "קבע שורת איפוס", true},
        {&cmdGoToIpusLine, "cmdGoToIpusLine", "לשורת האיפוס", true},
        {&cmdAdd, "cmdAdd", "הוסף", true},
        {&cmdDel, "cmdDel", "מחק", true},
        {&cmdMove, "cmdMove", "העבר", true},
        {&cmdRefresh, "cmdRefresh", "רענן", true},
        {&cmdFind, "cmdFind", "חפש", true},
        {&cmdSpecialFind, "cmdSpecialFind", "חפש התאמה", false},
        {&cmdNext, "cmdNext", "הבא", false},
        {&cmdPrev, "cmdPrev", "הקודם", false},
        {&cmdClose, "cmdClose", "סגור", true},
        {&cmdBankCoordination, "cmdBankCoordination", "התאמת בנק", false},
        {&cmdGoToAutomaticCoordination, "cmdGoToAutomaticCoordination", "התאמה אוטומטית", false},
        {&cmdReport, "cmdReport", "דוח איחוד בנקים", false},
        {&cmdMonthReport, "cmdMonthReport", "דוח חודשי", true},
        {&cmdExitCoordination, "cmdExitCoordination", "צא מהתאמה", false},
        {&cmdSetTargetDate, "cmdSetTargetDate", "תאריך יעד", false},
        {&cmdCoordinate, "cmdCoordinate", "התאם", false},
    };
    int x = 5;
    for (const B& b : strip) {
        *b.p = named(new QPushButton(frameButtons), b.name, QString::fromUtf8(b.text));
        // Wide enough for the caption.
        (*b.p)->setGeometry(x, 30, std::max(80, (*b.p)->sizeHint().width()), 25);
        (*b.p)->setVisible(b.visible);
        x += 85;
    }
    chkShowCoordinatedRows = named(new QCheckBox(frameButtons), "chkShowCoordinatedRows",
                                   QStringLiteral("הצג מותאמות"));
    chkShowCoordinatedRows->hide();
    // The strip's own controls are no taller than its buttons and as wide as their text: the
    // one-row strip of the split screens is 29 pixels high.
    cmbColors->setGeometry(1, 4, 100, 21);
    lblColor->setGeometry(0, 6, lblColor->sizeHint().width() + 4, 17);
    chkShowCoordinatedRows->resize(chkShowCoordinatedRows->sizeHint().width(), 20);
    chkSimulate = named(new QCheckBox(central), "chkSimulate", QStringLiteral("סימולציה"));
    chkSimulate->setGeometry(320, 5, 100, 20);
    chkSimulate->hide();

    const B okRow[] = {
        {&cmdOK, "cmdOK", "אישור", false},
        {&cmdCancel, "cmdCancel", "ביטול", false},
        {&cmdSubt1, "cmdSubt1", "הורד מצפי", false},
        {&cmdDelAll, "cmdDelAll", "מחק הכל", false},
    };
    // These buttons get a size but no position, so they all stand at the parent's corner; whoever
    // shows them has to move them first.
    for (const B& b : okRow) {
        *b.p = named(new QPushButton(central), b.name, QString::fromUtf8(b.text));
        (*b.p)->resize(90, 25);
        (*b.p)->setVisible(false);
    }

    lblChart = named(new QLabel(central), "lblChart");
    lblMin = named(new QLabel(central), "lblMin");
    HScrollChart = named(new QScrollBar(Qt::Horizontal, central), "HScrollChart");
    lblMax = named(new QLabel(central), "lblMax");
    picChart = named(new QLabel(central), "picChart");
    // The casts give the list a single element type, without which the loop over labels and a
    // scroll bar would not compile.
    for (QWidget* w : {static_cast<QWidget*>(lblChart), static_cast<QWidget*>(lblMin),
                       static_cast<QWidget*>(HScrollChart), static_cast<QWidget*>(lblMax),
                       static_cast<QWidget*>(picChart)})
        w->hide();
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    // The status text stands in the menu bar's free corner, clear of the laid-out controls.
    bar->setCornerWidget(lblStatus, Qt::TopLeftCorner);
    // The menu and its action carry the same name, so that a search by name finds either the QMenu
    // or the QAction that stands for it in the bar.
    auto menu = [bar](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    auto item = [this](QMenu* m, const char* name, const QString& text, bool checkable = false) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        // The menu created the action and owned it; from here the window does, so the action lives
        // as long as the window, not the menu.
        a->setParent(this);   // findChild<QAction*> on the window finds it
        // A widget holds an action only once, so adding it again makes no second entry; it stays
        // last, which keeps the menu in the order of the calls below.
        m->addAction(a);
        a->setCheckable(checkable);
        return a;
    };

    mnuFile = menu("mnuFile", QStringLiteral("&קובץ"));
    mnuOpenAnotherDunmar = item(mnuFile, "mnuOpenAnotherDunmar", QStringLiteral("פ&תח דונמר נוסף"));
    mnuClose = item(mnuFile, "mnuClose", QStringLiteral("סגור"));

    mnuDefs = menu("mnuDefs", QStringLiteral("&הגדרות"));
    mnuCreateLogFile = item(mnuDefs, "mnuCreateLogFile", QStringLiteral("צור קובץ מעקב"), true);
    mnuAutomaticBankCoordination = item(mnuDefs, "mnuAutomaticBankCoordination",
                                        QStringLiteral("התאמת בנק אוטומטית"), true);
    mnuNDigitsForConfirmComparison = item(mnuDefs, "mnuNDigitsForConfirmComparison",
                                          QStringLiteral("מספר ספרות להשוואת אסמכתאות"));
    mnuMaxDayDiffForMatch = item(mnuDefs, "mnuMaxDayDiffForMatch",
                                 QStringLiteral("הבדל ימים מירבי להתאמה"));
    mnuNDays = item(mnuDefs, "mnuNDays", QStringLiteral("מספר הימים למשיכה"));
    mnuMoveDates = item(mnuDefs, "mnuMoveDates", QStringLiteral("הזז תאריכים"));
    mnuInvoiceKinds = item(mnuDefs, "mnuInvoiceKinds", QStringLiteral("סיווגי חשבוניות פתוחות"));
    mnuResetBankData = item(mnuDefs, "mnuResetBankData", QStringLiteral("&אפס נתוני חשבון"));

    mnuActions = menu("mnuActions", QStringLiteral("&פעולות"));
    mnuSetIpusLine = item(mnuActions, "mnuSetIpusLine", QStringLiteral("קבע שורת איפוס"));
    mnuAddNewLine = item(mnuActions, "mnuAddNewLine", QStringLiteral("הוסף שורה חדשה"));
    mnuAddConstantTransactions = item(mnuActions, "mnuAddConstantTransactions",
                                      QStringLiteral("הוסף פעולות קבועות"));
    mnuPerformBankCoordination = item(mnuActions, "mnuPerformBankCoordination",
                                      QStringLiteral(" התאמת בנק"));
    // Hidden at the start like the strip's button for the same command. The default
    // setBankAndReportCommandsEnabled changes only whether they can be used, so showing them is a
    // separate step.
    mnuPerformBankCoordination->setVisible(false);
    mnuFindMatches = item(mnuActions, "mnuFindMatches", QStringLiteral("מצא התאמות"));
    mnuFindMatches->setVisible(false);
    mnuCompare = item(mnuActions, "mnuCompare", QStringLiteral("השוואה"));

    mnuReports = menu("mnuReports", QStringLiteral("&דו\"חות"));
    mnuOpenBankReport = item(mnuReports, "mnuOpenBankReport", QStringLiteral("דוח איחוד בנקים"));
    mnuOpenMonthKindReport = item(mnuReports, "mnuOpenMonthKindReport",
                                  QStringLiteral("דוח סיווגים חודשי"));
    mnuOpenWeekKindReport = item(mnuReports, "mnuOpenWeekKindReport",
                                 QStringLiteral("דוח סיווגים שבועי"));
    mnuOpenDayKindReport = item(mnuReports, "mnuOpenDayKindReport",
                                QStringLiteral("דוח סיווגים יומי"));
    mnuDailySummary = item(mnuReports, "mnuDailySummary", QStringLiteral("מסך מפוצל סיכום יומי"));
    // Takes the whole menu out of the bar at the start; its entries keep their own visibility and
    // come back with it.
    setMenuVisible(mnuReports, false);

    mnuHelp = menu("mnuHelp", QStringLiteral("&עזרה"));
    mnuGeneralHelp = item(mnuHelp, "mnuGeneralHelp", QStringLiteral("&עזרה לתוכנת דונמר מזומנים"));
    mnuCoordHelp = item(mnuHelp, "mnuCoordHelp", QStringLiteral("&עזרה להתאמת בנק"));
    mnuRemoteSupport = item(mnuHelp, "mnuRemoteSupport",
                            QStringLiteral("&תמיכה מרחוק לתוכנת דונמר מזומנים"));
    mnuSupportRequestForm = item(mnuHelp, "mnuSupportRequestForm", QStringLiteral("טופס בקשת תמיכה&"));
    mnuHelp->addSeparator()->setObjectName(QStringLiteral("mnuSeparator"));
    mnuForum = item(mnuHelp, "mnuForum", QStringLiteral("&פורום"));
    mnuCustomerPage = item(mnuHelp, "mnuCustomerPage", QStringLiteral("&כניסה לדף לקוחות באתר"));
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("&אודות"));
}

void frmMain::buildTimers()
{
    // Timers are only created and configured here; none runs until it is started elsewhere. A
    // one-shot timer becomes inactive by itself when it fires, while a repeating one such as
    // Timer4 goes on until it is stopped, and until then the window does not count as settled.
    auto timer = [this](const char* name, int ms, bool oneShot) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
        t->setSingleShot(oneShot);
        return t;
    };
    Timer1 = timer("Timer1", 100, true);
    Timer2 = timer("Timer2", 500, true);
    Timer3 = timer("Timer3", 200, true);
    Timer4 = timer("Timer4", 200, false);
    timerCoordinationMessageChecker = timer("timerCoordinationMessageChecker", 400, false);
    timerWaitMessage = timer("timerWaitMessage", 10, true);
}

// ---- events --------------------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event)
{
    // Once the process is ending nobody is asked any more, so neither a listener nor the unload
    // procedures can hold the window back.
    if (processEnding) {
        event->accept();
        return;
    }
    bool cancel = false;
    // Listeners write their answer through a pointer to a local variable, so they must be
    // connected directly; a queued one would run after the variable is gone. A listener that
    // cancels also spares the query procedure below.
    emit closeRequested(&cancel);
    if (!cancel && Form_QueryUnloadProc)
        Form_QueryUnloadProc(cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    event->accept();
    // Runs only after every question has been answered in favour of closing, so the clean-up may
    // take it that the close goes ahead.
    if (Form_UnloadProc)
        Form_UnloadProc();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    emit resized();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; the second test
    // lets only the gain through. The installed procedure runs before listeners of the signal.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (Form_ActivateProc)
            Form_ActivateProc();
        emit activated();
    }
}

// ---- procedures ----------------------------------------------------------------------------

void frmMain::Form_Load(const QStringList& arguments)
{
    if (Form_LoadProc)
        Form_LoadProc(arguments);
    else
        model::writeLog(QStringLiteral("Form_Load"), QStringLiteral("no start-up installed"));
}

void frmMain::exitProg(model::ExitStatus status)
{
    if (exitProgProc) {
        exitProgProc(status);
        return;
    }
    // Without the shut-down procedure nothing is left open but the process.
    processEnding = true;
    // The constructor's endProcess does not return. The flag is set before it, so that a close
    // event arriving meanwhile is accepted without questions.
    endProcess(int(status));
}

// This and the similar short procedures below let callers call without testing whether the feature
// is installed: with no function set, the call does nothing.
void frmMain::maybeDrawLine()
{
    if (maybeDrawLineProc)
        maybeDrawLineProc();
}

void frmMain::maybeDrawBankLine()
{
    if (maybeDrawBankLineProc)
        maybeDrawBankLineProc();
}

void frmMain::msfgBank_LeaveCell()
{
    if (msfgBank_LeaveCellProc)
        msfgBank_LeaveCellProc();
}

void frmMain::msfgBank_EnterCell()
{
    if (msfgBank_EnterCellProc)
        msfgBank_EnterCellProc();
}

void frmMain::matchBankRowToMainRow()
{
    if (matchBankRowToMainRowProc)
        matchBankRowToMainRowProc();
}

int frmMain::getLineIndexByID(qint64 lineID)
{
    // -1 is no row index, so it also answers the case where no lookup is installed. Callers have
    // to test for it before they use the result as a row.
    return getLineIndexByIDProc ? getLineIndexByIDProc(lineID) : -1;
}

void frmMain::cmdRefresh_Click()
{
    if (cmdRefresh_ClickProc)
        cmdRefresh_ClickProc();
}

void frmMain::cmdOK_Click()
{
    if (cmdOK_ClickProc)
        cmdOK_ClickProc();
}

void frmMain::openDB(bool reasonIsRefresh)
{
    // With no loader installed nothing is opened and the caller gets no sign of it; only the trace
    // tells.
    if (openDBProc)
        openDBProc(reasonIsRefresh);
    else
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("no loader installed"));
}

void frmMain::OpenCon()
{
    if (OpenConProc) {
        OpenConProc();
        return;
    }
    // In program mode 4 the file comes from the command line, in the other modes from the user's
    // choice. The connection code hands back two texts, one for the file label and one for the
    // window title, and so needs to know nothing of the window.
    connections.OpenCon(state.progMode == 4 ? commandLineFile : chosenFilePath,
                        [this](const QString& label, const QString& caption) {
                            lblFileName->setText(label);
                            setWindowTitle(caption);
                        });
}

void frmMain::closeCn()
{
    if (closeCnProc) {
        closeCnProc();
        return;
    }
    connections.closeCn();
}

void frmMain::closeCnNew()
{
    if (closeCnNewProc) {
        closeCnNewProc();
        return;
    }
    connections.closeCnNew();
}

void frmMain::reopenCon()
{
    if (reopenConProc) {
        reopenConProc();
        return;
    }
    connections.reopenCon();
}

void frmMain::killDB()
{
    if (killDBProc) {
        killDBProc();
        return;
    }
    // The simulation box is read at the moment of the call, so ticking it earlier or later makes
    // no difference to this one.
    connections.killDB(chkSimulate->isChecked());
}

void frmMain::placeMarkedTotals()
{
    if (placeMarkedTotalsProc)
        placeMarkedTotalsProc();
}

void frmMain::fitFigureColumns()
{
    if (fitFigureColumnsProc)
        fitFigureColumnsProc();
}

void frmMain::callForm_Resize()
{
    if (callForm_ResizeProc) {
        callForm_ResizeProc();
        return;
    }
    model::TracedProc p(QStringLiteral("callForm_Resize"));
    // The flag is up only while the signal is being delivered. Directly connected listeners can
    // thus tell this deliberate layout from a resize by the user, where resizeEvent emits the same
    // signal with the flag down; a queued listener would see it down in both cases.
    enableResizing = true;
    emit resized();
    enableResizing = false;
}

void frmMain::setLTRB(const QString& ltrb)
{
    if (setLTRBProc)
        setLTRBProc(ltrb);
}

void frmMain::maybeWriteNewLineToDB(bool& mayClose)
{
    // mayClose is an answer, not a request: the default overwrites whatever the caller put there,
    // giving false while a new line is flagged and true otherwise.
    if (maybeWriteNewLineToDBProc) {
        maybeWriteNewLineToDBProc(mayClose);
        return;
    }
    // Without the line editor no new line can exist; a flagged one is never dropped silently.
    mayClose = !grid.isThereNewLine;
}

void frmMain::call_msfgMainLeaveCell()
{
    if (call_msfgMainLeaveCellProc)
        call_msfgMainLeaveCellProc();
}

void frmMain::call_msfgMainEnterCell()
{
    if (call_msfgMainEnterCellProc)
        call_msfgMainEnterCellProc();
}

void frmMain::switchToFullScreen()
{
    if (switchToFullScreenProc) {
        switchToFullScreenProc();
        return;
    }
    setBankAndReportCommandsEnabled(true);
    // The mode is changed before the layout is asked for, because listeners of resized run inside
    // callForm_Resize and have to find the new mode there.
    state.progMode = 1;
    callForm_Resize();
}

void frmMain::cmdBankCoordination_Click()
{
    if (cmdBankCoordination_ClickProc)
        cmdBankCoordination_ClickProc();
}

void frmMain::setBankAndReportCommandsEnabled(bool enabled)
{
    if (setBankAndReportCommandsEnabledProc) {
        setBankAndReportCommandsEnabledProc(enabled);
        return;
    }
    cmdBankCoordination->setEnabled(enabled);
    mnuPerformBankCoordination->setEnabled(enabled);
    mnuReports->setEnabled(enabled);
    // The menu's action is its title in the bar; it is set along with the menu so that the two
    // agree.
    mnuReports->menuAction()->setEnabled(enabled);
    cmdReport->setEnabled(enabled);
}

void frmMain::setFileLoading(bool loading)
{
    // The same flag holds back the settled check, so the window does not count as settled during a
    // load. Every call with true needs a later one with false, on failure too, or the strip and
    // the menu bar stay blocked.
    grid.openDBisBusy = loading;
    // Enabling the frame again does not enable a button that was disabled on its own, so cmdReport
    // keeps the state that setBankAndReportCommandsEnabled gave it.
    frameButtons->setEnabled(!loading);
    menuBar()->setEnabled(!loading);
}

// The default hooks this window without a handler, so a wheel turn goes to the window's own
// invokable MouseWheel if it has one, else to the service's page scroll. WheelUnHook below undoes
// it, and an installed pair should replace both together.
void frmMain::WheelHook()
{
    if (WheelHookProc)
        WheelHookProc();
    else
        wheel->WheelHook(this);
}

void frmMain::WheelUnHook()
{
    if (WheelUnHookProc)
        WheelUnHookProc();
    else
        wheel->WheelUnHook();
}

// The three language procedures share one rule: an installed function replaces the keyboard
// service entirely, it does not run in addition to it.
void frmMain::switchToInitialLanguage()
{
    if (switchToInitialLanguageProc)
        switchToInitialLanguageProc();
    else
        keyboard->switchToInitialLanguage();
}

void frmMain::switchToHebrew()
{
    if (switchToHebrewProc)
        switchToHebrewProc();
    else
        keyboard->switchToHebrew();
}

void frmMain::switchToEnglish()
{
    if (switchToEnglishProc)
        switchToEnglishProc();
    else
        keyboard->switchToEnglish();
}

void frmMain::closeStartedWindows()
{
    if (closeStartedWindowsProc)
        closeStartedWindowsProc();
}

QWebEnginePage* frmMain::newWbMainPage(QObject* parent)
{
    // The function is looked up at each navigation, not when the page is made, so it may be
    // installed or replaced later; while there is none, the answer is false. The lambda keeps a
    // bare pointer to the window, which therefore has to outlive the page's navigations.
    return new LinkHookPage(
        [this](const QUrl& url) { return wbMain_BeforeNavigate2Proc && wbMain_BeforeNavigate2Proc(url); },
        parent);
}

void frmMain::tryToSetFocus()
{
    model::TracedProc p(QStringLiteral("tryToSetFocus"));
    p.log(QStringLiteral("going to set focus"));
    // A hidden or disabled grid cannot take the focus now, so it is not asked to; the trace
    // records which way it went.
    if (msfgMain->isVisible() && msfgMain->isEnabled()) {
        msfgMain->setFocus();
        p.log(QStringLiteral("have set focus"));
    } else {
        p.log(QStringLiteral("failed to set focus"));
    }
}

void frmMain::handleAuto()
{
    // The namespace has to be written out: inside the class the bare name finds this member and
    // not the free function, which takes the window as its argument. The next two procedures do
    // the same.
    shell::handleAuto(*this);
}

void frmMain::handleBankInfo()
{
    shell::handleBankInfo(*this);
}

void frmMain::sendStatusToCaller(const QString& word)
{
    shell::sendStatusToCaller(*this, word);
}

void frmMain::setMenuVisible(QMenu* menu, bool visible)
{
    // Visibility is set on the action because the menu itself is the popup: showing that would
    // open it instead of putting its title in the bar. A null menu is ignored.
    if (menu)
        menu->menuAction()->setVisible(visible);
}

void frmMain::setChartStripVisible(bool visible)
{
    // The same five controls that buildControls hides. The default wheel handling asks whether
    // picChart is visible, so hiding the strip also stops the wheel from moving HScrollChart.
    for (QWidget* c : {static_cast<QWidget*>(picChart), static_cast<QWidget*>(lblChart),
                       static_cast<QWidget*>(lblMin), static_cast<QWidget*>(HScrollChart),
                       static_cast<QWidget*>(lblMax)})
        c->setVisible(visible);
}

QString frmMain::messagesCaption() const
{
    // Without a messages window the caption is an empty string, so callers need no test of their
    // own.
    return messages ? messages->caption() : QString();
}
