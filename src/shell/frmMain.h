#pragma once
// The main window: a shell holding the controls (each named by objectName), the public state,
// the timers and the wiring of their events. The procedures live in classes of each subsystem
// that hold a reference to this window and keep the procedure names.
//
// Other subsystems reach the window through:
//  - the public control pointers and timers below (connect to their signals directly);
//  - the public state `state` (MainPublicState) and `grid` (MainGridState), and the start-up
//    state members below;
//  - the procedure hooks (`...Proc`): a subsystem that builds a procedure installs it there;
//    the public procedure of the same name calls the hook, or a safe default while none is set;
//  - the signals `activated`, `resized` and `closeRequested`.
#include "model/ExitStatus.h"
#include "model/MainGridState.h"
#include "model/MainPublicState.h"
#include "shell/Connections.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTextEdit;
class QTimer;
class QUrl;
class QWebEnginePage;
class QWebEngineView;

namespace platform {
class FlexGrid;
}

class frmMessages;
class KeyboardLayouts;
class WheelService;

class frmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- public variables -------------------------------------------------------------
    MainPublicState state;
    MainGridState grid;

    // ---- start-up state of the window ------------------------------------------------
    // Paths in the temp folder built at start (tempFolder + the name).
    QString versionsFilePath;      // versions.txt
    QString newVersionsFilePath;   // new_versions.txt
    QString cFilePath;             // c
    QString newCFilePath;          // new_c
    QString matchPageFilePath;     // matchPage.htm

    QString systemFolder;          // without a trailing separator
    QString initialLocId;          // keyboard layout active at start
    QString chosenFilePath;        // file chosen in the open dialog (mode 2)
    qint32 newLineDialogType = 0;
    qint32 parentMessagesHwnd = 0;
    // The token of the request this second copy answers (its "--answer=" argument); its answer
    // words carry it. Empty when the copy was started without one.
    QString parentAnswerToken;
    // The main window of the copy that started this second copy (its "--owner=" argument), which
    // this copy's window belongs to; 0 when not known.
    quint32 parentWindow = 0;
    qint32 callerTextHwnd = 0;
    qint32 callerFocusHwnd = 0;
    bool startedByCaller = false;
    QString commandLineFile;       // file named on a second copy's command line
    QString theCommand;            // the whole command line (arguments joined by one blank)
    QStringList bankCodes;
    QStringList bankNames;
    bool lastFocusInMain = true;
    bool isFirstResize = true;
    // The work rectangle in twips, set by setLTRB; the layout keeps a constrained window in it.
    qint32 allowedLeft = 0, allowedTop = 0, allowedRight = 0, allowedBottom = 0;
    bool enableResizing = false;
    bool mustExitAfterCompletingCoordination = false;
    bool findOnlyBelowRed = false;
    // Set by exitProg before the process ends (and by the immediate ends): code that runs after
    // a call which may end the process checks it and returns.
    bool processEnding = false;

    // Connections (the file's `cn` is state.cn). The flags live in `connections`; the names
    // here are the window's own names for them.
    shell::Connections connections{state};
    bool& isCnOpen = connections.isCnOpen;
    std::shared_ptr<platform::Connection>& cnNew = connections.cnNew;
    bool& isCnNewOpen = connections.isCnNewOpen;
    QString& cnNewPath = connections.cnNewPath;
    bool& isDemoBank = connections.isDemoBank;

    // Bank settings of the open file (handleAuto / handleBankInfo).
    bool isAutomatic = false;
    // The automatic-coordination setting as this run read it from (or first stored in) the open
    // file; empty until then. The shut-down writes the check mark back only when it differs.
    std::optional<bool> isAutoInFile;
    qint32 iBank = -1;
    QString accountNum;

    // ---- windows ----------------------------------------------------------------------
    frmMessages* messages = nullptr;   // the hidden mailbox window, loaded by Form_Load
    WheelService* wheel = nullptr;       // the mouse-wheel service (WheelHook / WheelUnHook)
    KeyboardLayouts* keyboard = nullptr; // the keyboard-layout service

    // ---- controls -----------------------------------------------------------------------
    platform::FlexGrid* msfgMain = nullptr;
    platform::FlexGrid* msfgBank = nullptr;
    QWebEngineView* wbMain = nullptr;  // created on first use by the code that shows pages
    QTextEdit* txtDebug = nullptr;
    QLineEdit* txtMessage = nullptr;   // hidden: command words from other processes

    QLabel* lblStatus = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblBankInfo = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblNewLines = nullptr;
    QLabel* lblMainTotalIn = nullptr;
    QLabel* lblMainTotalOut = nullptr;
    QLabel* lblMainLinesSelected = nullptr;
    QLabel* lblBankTotalIn = nullptr;
    QLabel* lblBankTotalOut = nullptr;
    QLabel* lblBankLinesSelected = nullptr;

    QFrame* frameButtons = nullptr;
    QComboBox* cmbColors = nullptr;
    QLabel* lblColor = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblTotalIncome = nullptr;
    QLabel* lblTotalExpense = nullptr;
    QPushButton* cmdTzefi = nullptr;
    QPushButton* cmdSubtractFromTzefi = nullptr;
    QPushButton* cmdIpus = nullptr;
    QPushButton* cmdGoToIpusLine = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdMove = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdSpecialFind = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdBankCoordination = nullptr;
    QPushButton* cmdGoToAutomaticCoordination = nullptr;
    QPushButton* cmdReport = nullptr;
    QPushButton* cmdMonthReport = nullptr;
    QPushButton* cmdExitCoordination = nullptr;
    QPushButton* cmdSetTargetDate = nullptr;
    QPushButton* cmdCoordinate = nullptr;
    QCheckBox* chkShowCoordinatedRows = nullptr;
    QCheckBox* chkSimulate = nullptr;   // shown only with the developer marker file

    // The OK row of a second copy.
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSubt1 = nullptr;
    QPushButton* cmdDelAll = nullptr;

    // The chart band of the daily-summary split.
    QLabel* lblChart = nullptr;
    QLabel* lblMin = nullptr;
    QScrollBar* HScrollChart = nullptr;
    QLabel* lblMax = nullptr;
    QLabel* picChart = nullptr;

    // ---- menus ------------------------------------------------------------------------
    QMenu* mnuFile = nullptr;
    QAction* mnuOpenAnotherDunmar = nullptr;
    QAction* mnuClose = nullptr;
    QMenu* mnuDefs = nullptr;
    QAction* mnuCreateLogFile = nullptr;       // checkable
    QAction* mnuAutomaticBankCoordination = nullptr;  // checkable
    QAction* mnuNDigitsForConfirmComparison = nullptr;
    QAction* mnuMaxDayDiffForMatch = nullptr;
    QAction* mnuNDays = nullptr;
    QAction* mnuInvoiceKinds = nullptr;
    QMenu* mnuActions = nullptr;
    QAction* mnuSetIpusLine = nullptr;
    QAction* mnuAddNewLine = nullptr;
    QAction* mnuAddConstantTransactions = nullptr;
    QAction* mnuPerformBankCoordination = nullptr;
    QAction* mnuFindMatches = nullptr;
    QAction* mnuResetBankData = nullptr;
    QAction* mnuDailySummary = nullptr;
    QAction* mnuMoveDates = nullptr;
    QAction* mnuCompare = nullptr;
    QMenu* mnuReports = nullptr;
    QAction* mnuOpenBankReport = nullptr;
    QAction* mnuOpenMonthKindReport = nullptr;
    QAction* mnuOpenWeekKindReport = nullptr;
    QAction* mnuOpenDayKindReport = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuGeneralHelp = nullptr;
    QAction* mnuCoordHelp = nullptr;
    QAction* mnuForum = nullptr;
    QAction* mnuCustomerPage = nullptr;
    QAction* mnuSupportRequestForm = nullptr;
    QAction* mnuRemoteSupport = nullptr;
    QAction* mnuAbout = nullptr;

    // ---- timers (all off at design) --------------------------------------------------
    QTimer* Timer1 = nullptr;                           // 100, one shot
    QTimer* Timer2 = nullptr;                           // 500, one shot
    QTimer* Timer3 = nullptr;                           // 200, one shot
    QTimer* Timer4 = nullptr;                           // 200
    QTimer* timerCoordinationMessageChecker = nullptr;  // 400
    QTimer* timerWaitMessage = nullptr;                 // 10, one shot

    // ---- procedures of the start and the end of the run ----------------------------------
    // The load step with the program's arguments (joined by one blank); ends in initializeForm.
    void Form_Load(const QStringList& arguments);
    // The orderly shut-down; ends the process (through the end-process hook) with the status of
    // how the run ended (model/ExitStatus.h), which every way out names.
    void exitProg(model::ExitStatus status);

    // ---- procedure hooks ----------------------------------------------------------------
    // Installed by the subsystem that builds the procedure. While a hook is empty the public
    // procedure below does the least that the start-up and the shut-down need.
    std::function<void(const QStringList& arguments)> Form_LoadProc;
    std::function<void()> Form_ActivateProc;
    std::function<void(bool& cancel)> Form_QueryUnloadProc;
    std::function<void()> Form_UnloadProc;
    std::function<void(model::ExitStatus status)> exitProgProc;
    // Procedures of the grids that other subsystems call.
    std::function<void()> maybeDrawLineProc;
    std::function<void()> maybeDrawBankLineProc;
    std::function<void()> msfgBank_LeaveCellProc;
    std::function<void()> msfgBank_EnterCellProc;
    std::function<void()> matchBankRowToMainRowProc;
    std::function<int(qint64 lineID)> getLineIndexByIDProc;
    std::function<void()> cmdRefresh_ClickProc;
    std::function<void()> cmdOK_ClickProc;
    std::function<void(bool reasonIsRefresh)> openDBProc;
    std::function<void()> OpenConProc;
    std::function<void()> closeCnProc;
    std::function<void()> closeCnNewProc;
    std::function<void()> reopenConProc;
    std::function<void()> killDBProc;
    std::function<void()> callForm_ResizeProc;
    std::function<void()> placeMarkedTotalsProc;
    std::function<void()> fitFigureColumnsProc;
    std::function<void(const QString& ltrb)> setLTRBProc;
    std::function<void(bool& mayClose)> maybeWriteNewLineToDBProc;
    std::function<void()> call_msfgMainLeaveCellProc;
    std::function<void()> call_msfgMainEnterCellProc;
    std::function<void()> switchToFullScreenProc;
    std::function<void()> cmdBankCoordination_ClickProc;
    std::function<void(bool)> setBankAndReportCommandsEnabledProc;
    std::function<void()> WheelHookProc;
    std::function<void()> WheelUnHookProc;
    std::function<void()> switchToInitialLanguageProc;
    std::function<void()> switchToHebrewProc;
    std::function<void()> switchToEnglishProc;
    // The add-line dialog (`frmAddLine`) that the report windows open on a cell without an amount:
    // shown modally, owned by owner, it adds one line to targetFile (the open file or another
    // one); after it added a line it writes "closed" to the mailbox notifyHandle (the caller's
    // `txtMessage`), so the caller rebuilds its report. Cancelled, it sends nothing.
    std::function<void(QWidget* owner, const QString& targetFile, quint32 notifyHandle)>
        showAddLineProc;
    // Closes the windows of programs this one started (the download agent); shut-down step.
    std::function<void()> closeStartedWindowsProc;
    // An address a page in wbMain is about to go to (a link clicked): true when it was handled
    // here, and the page then stays where it is (the day links of the daily summary).
    std::function<bool(const QUrl& url)> wbMain_BeforeNavigate2Proc;
    // The page for wbMain: it asks wbMain_BeforeNavigate2Proc before every navigation.
    QWebEnginePage* newWbMainPage(QObject* parent);
    // Ends the process. Tests replace it to observe the end instead of exiting; the default
    // exits the process with the code given.
    std::function<void(int exitCode)> endProcess;

    void openDB(bool reasonIsRefresh);
    void OpenCon();
    void closeCn();
    void closeCnNew();
    void reopenCon();
    void killDB();
    void callForm_Resize();
    // Places the marked rows' totals and counts again after their texts changed, so that each
    // stands whole (nothing before the layout is installed).
    void placeMarkedTotals();
    // Widens the amount columns when a figure has grown wider than its column (nothing before
    // the layout is installed).
    void fitFigureColumns();
    void setLTRB(const QString& ltrb);
    void maybeWriteNewLineToDB(bool& mayClose);
    void call_msfgMainLeaveCell();
    void call_msfgMainEnterCell();
    void maybeDrawLine();
    void maybeDrawBankLine();
    void msfgBank_LeaveCell();
    void msfgBank_EnterCell();
    void matchBankRowToMainRow();
    // The line index of the line with that id, or -1.
    int getLineIndexByID(qint64 lineID);
    void cmdRefresh_Click();
    void cmdOK_Click();
    void switchToFullScreen();
    void cmdBankCoordination_Click();
    void setBankAndReportCommandsEnabled(bool enabled);
    // The open file is being loaded or refreshed: from the moment the run sets out to open a file
    // (or a load of it starts) until that load has ended. Meanwhile grid.openDBisBusy holds, the
    // command words and keys that act on the file wait, and the commands' buttons and menus are
    // disabled, so that a click does nothing. Every load that starts ends it, however it ends.
    void setFileLoading(bool loading);
    void WheelHook();
    void WheelUnHook();
    void switchToInitialLanguage();
    void switchToHebrew();
    void switchToEnglish();
    void closeStartedWindows();
    void tryToSetFocus();

    // Bank-settings procedures that the loading and the shut-down call.
    void handleAuto();
    void handleBankInfo();
    void sendStatusToCaller(const QString& word);

    // Shows or hides a whole menu of the menu bar.
    static void setMenuVisible(QMenu* menu, bool visible);
    // Shows or hides the daily summary's chart strip: the chart, its caption and the day-count
    // bar with its two ends.
    void setChartStripVisible(bool visible);

    // The hidden mailbox window's current caption (what a second copy set).
    QString messagesCaption() const;

signals:
    void activated();                       // Form_Activate
    void resized();                         // Form_Resize
    // A close request; a handler sets *cancel to keep the window open.
    void closeRequested(bool* cancel);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildTimers();
};
