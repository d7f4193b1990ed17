#include "startup/StartupController.h"

#include "startup/Shutdown.h"

#include "shell/Connections.h"

#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/FileLock.h"
#include "platform/FlexGrid.h"
#include "platform/Folders.h"
#include "platform/HebrewDialogs.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "startup/CommandLine.h"
#include "startup/LineIds.h"
#include "startup/SecondCopy.h"
#include "model/WorkingTables.h"
#include "model/DisplayConstants.h"
#include "shell/KeyboardLayouts.h"
#include "model/Trace.h"
#include "shell/frmMain.h"
#include "shell/frmMessages.h"
#include "shell/StatusLabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace startup {

namespace {
// The caption above the lines a second copy shows.
QString secondCopyCaption(qint32 type)
{
    switch (type) {
    case 0:
        return QStringLiteral("תנועות אלה הותאמו לשורה אחת בבנק: יש לתקן את הסכומים כך שסכומן יתאים לשורת הבנק.");
    case 1:
        return QStringLiteral("תנועות אלה נוצרו משורות בבנק שלא הותאמו: ניתן לסווג אותן ולהשלים את פרטיהן.");
    case 2:
        return QStringLiteral("תנועות אלה לא הותאמו לבנק ויועברו ליום שאחרי תאריך ההתאמה.");
    default:
        return QStringLiteral(
            "בתנועות אלה חסר תאריך או סכום ולכן בכל שורה יש למלא תאריך/סכום או למחוק אותה.");
    }
}
} // namespace

QString dunmarIniPath()
{
    return platform::folders::dunmarIni();
}

StartSettings readStartSettings(const QString& iniPath)
{
    StartSettings s;
    const platform::ini::Contents ini = platform::ini::Contents::read(iniPath);
    if (ini.unreadable())
        s.unreadable = ini.problem().isEmpty() ? QStringLiteral("unknown") : ini.problem();
    const QString debug = ini.value(QStringLiteral("misc"), QStringLiteral("debug"), QStringLiteral("0"));
    s.logging = !debug.isEmpty() && debug != QLatin1String("0");
    s.nDigitsForConfirmComparison =
        ini.intValue(QStringLiteral("bank sync"), QStringLiteral("nDigitsForConfirmComparison"), 4);
    s.maxDayDiffForMatch = ini.intValue(QStringLiteral("bank sync"), QStringLiteral("maxDayDiffForMatch"), 30);
    // The settings are 16-bit numbers; one out of that range reads as its default.
    if (s.nDigitsForConfirmComparison < -32768 || s.nDigitsForConfirmComparison > 32767)
        s.nDigitsForConfirmComparison = 4;
    if (s.maxDayDiffForMatch < -32768 || s.maxDayDiffForMatch > 32767)
        s.maxDayDiffForMatch = 30;
    s.callerFolder = ini.value(QStringLiteral("misc"), QStringLiteral("callerFolder"), QString());
    return s;
}

std::optional<platform::FileWriteFailure> saveEndSettings(const QString& iniPath, const StartSettings& s)
{
    return platform::ini::Changes()
        .set(QStringLiteral("misc"), QStringLiteral("debug"), s.logging ? QStringLiteral("1") : QStringLiteral("0"))
        .set(QStringLiteral("bank sync"), QStringLiteral("nDigitsForConfirmComparison"), s.nDigitsForConfirmComparison)
        .set(QStringLiteral("bank sync"), QStringLiteral("maxDayDiffForMatch"), s.maxDayDiffForMatch)
        .save(iniPath);
}

bool isCallerFolder(const QString& programDir, const QString& callerFolder)
{
    return !callerFolder.isEmpty() && programDir.contains(callerFolder, Qt::CaseInsensitive);
}

StartupController::StartupController(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("startupController"));
}

StartupController* StartupController::of(frmMain& window)
{
    return window.findChild<StartupController*>(QStringLiteral("startupController"),
                                                Qt::FindDirectChildrenOnly);
}

StartupController& StartupController::install(frmMain& window)
{
    if (StartupController* existing = of(window))
        return *existing;
    auto* s = new StartupController(window);
    window.Form_LoadProc = [s](const QStringList& arguments) { s->Form_Load(arguments); };
    window.Form_ActivateProc = [s] { s->Form_Activate(); };
    connect(window.Timer2, &QTimer::timeout, s, [s] { s->Timer2_Timer(); });
    connect(window.Timer3, &QTimer::timeout, s, [s] { s->Timer3_Timer(); });
    return *s;
}

void installStartupAndShutdown(frmMain& window)
{
    StartupController::install(window);
    Shutdown::install(window);
}

void StartupController::Form_Load(const QStringList& arguments)
{
    // 1. The temp folder and the files the program keeps there.
    const QString t = platform::folders::tempDir();
    w.state.tempFolder = t;
    w.versionsFilePath = t + QStringLiteral("versions.txt");
    w.newVersionsFilePath = t + QStringLiteral("new_versions.txt");
    w.cFilePath = t + QStringLiteral("c");
    w.newCFilePath = t + QStringLiteral("new_c");
    // The page of match proposals holds the file's lines: it is written in the private temp folder
    // (none where that folder cannot be made: the search then says it cannot write its page).
    if (const QString own = platform::folders::privateTempDir(); !own.isEmpty())
        w.matchPageFilePath = own + QStringLiteral("matchPage.htm");
    // 2.
    w.findOnlyBelowRed = true;
    w.lastFocusInMain = true;
    // 3. The developer marker file (a folder of that name does not count).
    w.state.hasDeveloperMarker =
        QFileInfo(platform::folders::programDir() + QStringLiteral("kxto70681")).isFile();
    w.chkSimulate->setChecked(false);
    w.chkSimulate->setVisible(w.state.hasDeveloperMarker);
    // 4.
    w.state.logFolder = platform::folders::logDir();
    w.grid.openDBisBusy = false;
    // 5. and 6. Settings.
    const StartSettings s = readStartSettings(dunmarIniPath());
    w.mnuCreateLogFile->setChecked(s.logging);
    w.state.nDigitsForConfirmComparison = static_cast<qint16>(s.nDigitsForConfirmComparison);
    w.state.maxDayDiffForMatch = static_cast<qint16>(s.maxDayDiffForMatch);
    m_callerFolder = s.callerFolder;
    settingsUnreadable = s.unreadable;
    // 7.
    w.grid.tableName = QStringLiteral("dunmar");
    w.state.todayDate = platform::clock::today();
    w.state.targetDate = w.state.todayDate.addDays(-1);
    // 8. The selection sums start empty.
    for (QLabel* l : {w.lblMainTotalIn, w.lblMainTotalOut, w.lblBankTotalIn, w.lblBankTotalOut,
                      w.lblMainLinesSelected, w.lblBankLinesSelected})
        l->clear();
    // 9. Tracing (opens the trace file when on).
    model::setTraceEnabled(s.logging);
    // 10.
    model::TracedProc p(QStringLiteral("Form_Load"), true);
    if (!settingsUnreadable.isEmpty())
        p.log(QStringLiteral("dunmar.ini cannot be read (") + settingsUnreadable
              + QStringLiteral("): the run takes the default settings and does not write the file"));
    // 11. The hidden mailbox window.
    if (!w.messages)
        w.messages = new frmMessages(&w);
    if (w.messages->hwnd() == 0)
        p.log(QStringLiteral("the mailbox could not be opened"));
    // 12.
    if (w.msfgBank->rows() < 1)
        w.msfgBank->setRows(1);
    w.msfgBank->setFixedRows(1);
    // 13. The bank menu page's forwarder is created by the coordination that shows the page.
    // 14. and 15.
    w.systemFolder = QDir::toNativeSeparators(platform::folders::systemDir());
    while (w.systemFolder.endsWith(QDir::separator()) && w.systemFolder.size() > 1)
        w.systemFolder.chop(1);
    p.log(QStringLiteral("Hello, System Directory: -->") + w.systemFolder + QStringLiteral("<--"));
    p.log(platform::clock::now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // 16.
    w.bankCodes = model::display::bankCodes();
    w.bankNames = model::display::bankNames();
    // 17.
    w.state.prefixForCombo.clear();
    w.isFirstResize = true;
    // 18. The mouse-wheel service.
    p.log(QStringLiteral("going to call WheelHook with Me.hWnd=") + w.messages->hwndText());
    w.WheelHook();
    p.log(QStringLiteral("called it"));
    // 19. The keyboard layout active at start.
    p.log(QStringLiteral("going to do GetKeyboardLayoutName initialLocId"));
    w.initialLocId = w.keyboard->GetKeyboardLayoutName();
    // 20.
    QStringList commandLine = arguments;
    w.parentWindow = takeOwnerWindow(commandLine);
    w.parentAnswerToken = takeAnswerToken(commandLine);
    w.theCommand = joinArguments(commandLine);
    initializeForm();
}

void StartupController::initializeForm()
{
    model::TracedProc p(QStringLiteral("initializeForm"));
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
    // 2. Editing state to its start values.
    w.state.chosenKind.clear();
    w.state.suspend_txtCombo_Change = false;
    w.state.suspend_cmbTypes_Click = false;
    w.state.suspend_cmbColors_Click = false;
    w.state.suspendCompletion = false;
    w.grid.mustGoBack = false;
    w.grid.suspendEnterAndLeaveCell = false;
    // 4. The fixed column of the cash-flow grid.
    if (w.msfgMain->cols() < 1)
        w.msfgMain->setCols(1);
    w.msfgMain->setColWidth(0, 200);
    p.log(QStringLiteral(".FixedCols=") + QString::number(w.msfgMain->fixedCols()));
    // 5. Colours of the public state and the labels.
    w.state.headerBackColor = model::display::headerBackColor;
    w.state.listBackColor = model::display::listBackColor;
    w.lblFileName->setAutoFillBackground(true);
    QPalette pal = w.lblFileName->palette();
    pal.setColor(QPalette::Window, model::display::activeTitleBackColor);
    pal.setColor(QPalette::WindowText, model::display::activeTitleForeColor);
    w.lblFileName->setPalette(pal);
    // 6.
    w.state.lastInType = QStringLiteral("?");
    w.state.lastOutType = QStringLiteral("?");
    // 7.
    w.state.convFactor = 0;
    // 8. The command line and the mode.
    readCommandLine();
    if (w.processEnding)
        return;
    // 9.
    setUpWindowForMode();
    // 10.
    if (!w.msfgMain->isVisible()) {
        p.log(QStringLiteral("setting msfgMain.Visible"));
        w.msfgMain->setVisible(true);
        p.log(QStringLiteral("finished setting msfgMain.Visible"));
    }
    w.lblStatus->setText(shell::status::ready);
    QApplication::processEvents();
    w.callForm_Resize();
}

void StartupController::readCommandLine()
{
    model::TracedProc p(QStringLiteral("initializeForm"));
    p.log(QStringLiteral("theCommand: -->") + w.theCommand + QStringLiteral("<--"));
    const CommandLine c = parseCommandLine(w.theCommand);
    switch (c.kind) {
    case CommandLineKind::RepairRun:
        w.state.progMode = 2;
        // The window shows before the file is chosen and loaded: its commands wait for the load.
        w.setFileLoading(true);
        w.Timer2->start();
        return;
    case CommandLineKind::WrongOption:
        platform::msgBox(c.message, platform::MsgButtons::OK, platform::MsgIcon::None,
                         QString());
        w.exitProg(model::ExitStatus::WrongCommandLine);
        return;
    case CommandLineKind::WrongNewLineDialogType:
        // Only the program starts second copies, always of a known type: a command line it did
        // not write is traced and the copy ends, with nothing shown.
        w.state.progMode = 4;
        model::writeLog(QStringLiteral("Form_Load"), c.message);
        w.processEnding = true;
        w.endProcess(int(model::ExitStatus::WrongCommandLine));
        return;
    case CommandLineKind::BadSecondCopyLine:
        w.state.progMode = 4;
        w.newLineDialogType = 3;
        platform::msgBox(c.message, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), true);
        w.exitProg(model::ExitStatus::WrongCommandLine);
        return;
    case CommandLineKind::SecondCopy:
        break;
    }
    w.state.progMode = 4;
    w.newLineDialogType = c.newLineDialogType;
    // The repair copy fixes the lines table; the coordination's copies work on its working copy.
    w.lblNewLines->setText(secondCopyCaption(c.newLineDialogType));
    w.lblNewLines->setVisible(true);
    w.grid.tableName = c.newLineDialogType == 3 ? QStringLiteral("dunmar") : model::kWorkingLines;
    w.parentMessagesHwnd = c.parentMessagesHwnd;
    w.callerTextHwnd = c.callerTextHwnd;
    w.callerFocusHwnd = c.callerFocusHwnd;
    w.startedByCaller = c.hasCaller;
    w.commandLineFile = c.commandLineFile;
    // The copy ends when the first copy that started it has gone.
    if (SecondCopy* copy = SecondCopy::of(w))
        copy->watchFirstCopy();
    if (!openFileOrEnd())
        return;
    if (isCallerFolder(platform::folders::programDir(), m_callerFolder)) {
        w.startedByCaller = true;
        w.setLTRB(QStringLiteral("25 300 770 300"));
    }
    w.openDB(false);
    if (w.processEnding)
        return;
    if (w.grid.lastOpenDBResult == OpenDBResult::Ended) {
        w.exitProg(w.grid.lastOpenDBStatus);
        return;
    }
    w.Timer3->start();
}

void StartupController::setUpWindowForMode()
{
    w.mnuClose->setText(QStringLiteral("יציאה"));
    if (w.state.progMode == 4) {
        for (QMenu* m : {w.mnuFile, w.mnuHelp, w.mnuActions, w.mnuReports})
            frmMain::setMenuVisible(m, false);
        w.mnuResetBankData->setVisible(false);
        w.cmdGoToIpusLine->hide();
        w.cmdIpus->hide();
        w.cmdReport->hide();
        w.Timer4->start();
        w.cmdOK->show();
        w.cmdCancel->show();
        if (w.newLineDialogType == 3)
            w.cmdDelAll->show();
        w.cmdTzefi->hide();
        w.cmdSubtractFromTzefi->hide();
    } else if (w.state.progMode == 2) {
        if (!w.startedByCaller) {
            frmMain::setMenuVisible(w.mnuActions, true);
            frmMain::setMenuVisible(w.mnuDefs, true);
        }
        frmMain::setMenuVisible(w.mnuReports, true);
        w.cmdReport->show();
        w.mnuOpenAnotherDunmar->setVisible(true);
        w.mnuPerformBankCoordination->setVisible(true);
        w.cmdBankCoordination->show();
    }
}

void StartupController::Timer2_Timer()
{
    w.Timer2->stop();
    showOpenFileDialog();
}

QString StartupController::readStartFolder()
{
    model::TracedProc p(QStringLiteral("showOpenFileDialog"));
    p.log(QStringLiteral("sysdir: -->") + platform::folders::systemDir() + QStringLiteral("<--"));
    QString dfltDir = shell::readParameter(QStringLiteral("directory")).value_or(QString()).trimmed();
    p.log(QStringLiteral("dfltDir: -->") + dfltDir + QStringLiteral("<--"));
    if (dfltDir.isEmpty() || !QFileInfo(dfltDir).isDir())
        dfltDir = QDir::homePath();
    return dfltDir;
}

void StartupController::showOpenFileDialog()
{
    model::TracedProc p(QStringLiteral("showOpenFileDialog"));
    const QString startDir = readStartFolder();

    p.log(QStringLiteral("going to show the dialog"));
    // The dialog is gone before the file is opened: nothing of it looks at the folder while the
    // file loads.
    const QString fileName = platform::chooseFiles({&w, QStringLiteral("בחר קובץ"), startDir}).value(0);
    p.log(QStringLiteral(".FileName: -->") + fileName + QStringLiteral("<--"));
    if (fileName.isEmpty()) {
        // Cancelled: the process ends at once, without the shut-down steps.
        w.processEnding = true;
        w.endProcess(int(model::ExitStatus::StoppedByUser));
        return;
    }
    w.chosenFilePath = fileName;
    w.lblStatus->setText(shell::status::openingConnection);
    QApplication::processEvents();
    if (!openFileOrEnd())
        return;
    w.openDB(false);
    if (w.processEnding)
        return;
    while (w.timerCoordinationMessageChecker->isActive() && !w.processEnding)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (w.processEnding)
        return;
    if (w.grid.lastOpenDBResult != OpenDBResult::Loaded) {
        // The load ended early or showed an error: the run ends in order, and the file is
        // not reported as repaired.
        w.exitProg(w.grid.lastOpenDBStatus);
        return;
    }
    w.show();
    w.Timer3->start();
}

bool StartupController::openFileOrEnd()
{
    std::optional<platform::DbFailure> failure;
    try {
        w.OpenCon();
        // SQLite opens any file lazily: a file that is not a database fails here, and an empty
        // one opens as an empty database that has no lines table.
        if (!w.state.cn->tableExists(QStringLiteral("dunmar"))) {
            model::writeLog(QStringLiteral("OpenCon"), QStringLiteral("cannot open: no lines table"));
            failure = QFileInfo(w.state.currentFilePath).size() == 0 ? platform::DbFailure::NotADatabase
                                                                     : platform::DbFailure::ForeignDatabase;
        } else {
            // The ids of the lines are the first thing read from the lines table: a table the
            // program cannot read (a view, a table without ids, damaged pages) fails here. A
            // file whose line ids the load will refuse is not written. A second copy works on
            // the working tables its first copy made; any other run finds none of its own yet.
            const bool idsRefused = !lineIdsRefusal(*w.state.cn, w.grid.linesTable()).isEmpty();
            if (w.state.progMode != 4)
                failure = dropLeftoversUnlessHeld(idsRefused);
        }
    } catch (const platform::DbError& e) {
        model::dbFailureForUser(QStringLiteral("OpenCon"), e);
        failure = e.failure();
        // A read that failed on a file the check is still reading: a damaged file is
        // refused as damaged, whatever the read's own failure was.
        try {
            if (w.state.cn && w.state.cn->isOpen())
                w.state.cn->awaitCheck();
        } catch (const platform::DbError& check) {
            model::dbFailureForUser(QStringLiteral("OpenCon"), check);
            failure = check.failure();
        }
    }
    if (!failure)
        return true;
    const QString path = w.state.currentFilePath;
    try {
        w.closeCn();
    } catch (const platform::DbError&) {
    }
    w.isCnOpen = false;
    // Nothing more is written to a file that could not be opened, and no load of it is waited for.
    w.state.currentFilePath.clear();
    w.setFileLoading(false);
    shell::Connections::sayCannotOpen(path, *failure);
    w.exitProg(model::exitStatusOf(*failure));
    return false;
}

std::optional<platform::DbFailure> StartupController::dropLeftoversUnlessHeld(bool idsRefused)
{
    // Asked at once: a run that coordinates the file holds it exclusive for as long as its
    // working tables live, and the system frees it when that run dies. This run holds it shared
    // until it ends, so no coordination starts beside it.
    const QString& path = w.state.currentFilePath;
    using platform::FileLock;
    w.grid.fileLock = std::make_unique<FileLock>(path, FileLock::Range::Open, FileLock::Mode::Shared);
    // Another run has coordinated the file; or no descriptor for the lock could be had, and the
    // run would go on with the file unguarded and could open nothing more (its settings, its log).
    if (const auto refusal = platform::openLockRefusal(*w.grid.fileLock, path)) {
        model::writeLog(QStringLiteral("OpenCon"), QStringLiteral("file refused, no lock: ") + w.grid.fileLock->problem());
        return refusal;
    }
    if (idsRefused)
        return std::nullopt;
    if (!w.grid.fileLock->held()) {
        // Whether a live run holds them cannot be told: they are kept.
        model::writeLog(QStringLiteral("OpenCon"), QStringLiteral("working tables kept: ") + w.grid.fileLock->problem());
        return std::nullopt;
    }
    model::dropLeftoverWorkingTables(*w.state.cn);
    return std::nullopt;
}

void StartupController::Timer3_Timer()
{
    w.Timer3->stop();
    // A command the user started as soon as the window showed may be loading the file again:
    // the start-up ends (and may end the run) only once that load has finished.
    if (w.grid.openDBisBusy) {
        w.Timer3->start();
        return;
    }
    w.activateWindow();
    w.msfgMain->setFocus();
    if (w.state.progMode == 4)
        return;
    if (stayAfterLoad)
        return;
    repairDone = true;
    platform::msgBox(QStringLiteral("תיקון הקובץ הסתיים בהצלחה"), platform::MsgButtons::OK,
                     platform::MsgIcon::Exclamation, QStringLiteral("דונמר"));
    w.exitProg(model::ExitStatus::Done);
}

void StartupController::Form_Activate()
{
    if (w.msfgMain->isVisible() && w.msfgMain->isEnabled())
        w.msfgMain->setFocus();
}

void StartupController::Form_GotFocus()
{
    model::TracedProc p(QStringLiteral("Form_GotFocus"), true);
    Form_Activate();
}

} // namespace startup
