/*
 * Connects the main window's menu items and several of its buttons to handlers, and runs the
 * command behind each. install() builds one MenuCommands child of the window and makes the
 * connections, after which control arrives through Qt signals. Handlers either work on the window
 * and grid directly, pass the command to CommandChannel, or call a std::function hook. An empty
 * hook leads to shell::notYetAvailable with the caption of the item or button. The two commands
 * that change grid lines first leave the current cell, focus the grid and let pending events run,
 * in that order.
 */
#include "startup/MenuCommands.h"

#include "platform/FlexGrid.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "startup/CommandChannel.h"
#include "model/Trace.h"
#include "shell/NotYetAvailable.h"
#include "shell/Settling.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

namespace startup {

using model::TracedProc;

namespace {

// Gives trace lines the words True and False for a flag.
QString yesNo(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

MenuCommands::MenuCommands(frmMain& window) : QObject(&window), w(window)
{
    // of() finds the object by this exact name among the window's direct children, so the two
    // strings must stay equal.
    setObjectName(QStringLiteral("menuCommands"));
    // A default that tests can replace; mnuOpenAnotherDunmar_Click goes through this member
    // instead of calling the platform function itself.
    startProgram = [](const QString& program, const QStringList& args) {
        return platform::processes::startDetached(program, args);
    };
}

MenuCommands* MenuCommands::of(frmMain& window)
{
    return window.findChild<MenuCommands*>(QStringLiteral("menuCommands"),
                                           Qt::FindDirectChildrenOnly);
}

MenuCommands& MenuCommands::install(frmMain& window)
{
    // A repeated call returns here, before any connect, so no command can end up running twice for
    // one click.
    if (MenuCommands* existing = of(window))
        return *existing;
    auto* m = new MenuCommands(window);
    CommandChannel& channel = CommandChannel::install(window);
    // Items that need nothing but a call to their own handler are listed here; a new one takes a
    // single row. The rest are connected separately below.
    const std::pair<QAction*, void (MenuCommands::*)()> items[] = {
        {window.mnuOpenAnotherDunmar, &MenuCommands::mnuOpenAnotherDunmar_Click},
        {window.mnuSetIpusLine, &MenuCommands::mnuSetIpusLine_Click},
        {window.mnuAddNewLine, &MenuCommands::mnuAddNewLine_Click},
        {window.mnuAddConstantTransactions, &MenuCommands::mnuAddConstantTransactions_Click},
        {window.mnuPerformBankCoordination, &MenuCommands::mnuPerformBankCoordination_Click},
        {window.mnuOpenBankReport, &MenuCommands::mnuOpenBankReport_Click},
        {window.mnuOpenMonthKindReport, &MenuCommands::mnuOpenMonthKindReport_Click},
        {window.mnuOpenWeekKindReport, &MenuCommands::mnuOpenWeekKindReport_Click},
        {window.mnuOpenDayKindReport, &MenuCommands::mnuOpenDayKindReport_Click},
        {window.mnuCreateLogFile, &MenuCommands::mnuCreateLogFile_Click},
    };
    for (const auto& [action, handler] : items) {
        // A C++17 lambda cannot capture a structured binding, so the member pointer is copied into
        // an ordinary variable, which the connection then holds by value.
        auto h = handler;
        connect(action, &QAction::triggered, m, [m, h] { (m->*h)(); });
    }
    connect(window.cmdReport, &QPushButton::clicked, m, [m] { m->cmdReport_Click(); });
    // The bank coordination button does what its menu item does.
    connect(window.cmdBankCoordination, &QPushButton::clicked, m,
            [m] { m->mnuPerformBankCoordination_Click(); });
    // The coordination buttons do what their command words do.
    connect(window.cmdCoordinate, &QPushButton::clicked, m,
            [&channel] { channel.cmdCoordinate_Click(); });
    // With m as the context object, Qt drops this connection when m is destroyed.
    connect(window.cmdGoToAutomaticCoordination, &QPushButton::clicked, m,
            [&channel] { channel.cmdGoToAutomaticCoordination_Click(); });
    // The strip's monthly report button opens the Reports menu's monthly report.
    connect(window.cmdMonthReport, &QPushButton::clicked, m,
            [&window] { window.mnuOpenMonthKindReport->trigger(); });
    // The hook is tested at each trigger and not at install time, so the application may set it
    // after install() has run.
    connect(window.mnuNDays, &QAction::triggered, m, [m, &window] {
        if (m->mnuNDays_ClickProc)
            m->mnuNDays_ClickProc();
        else
            shell::notYetAvailable(window.mnuNDays->text());
    });
    return *m;
}

void MenuCommands::mnuOpenAnotherDunmar_Click()
{
    TracedProc p(QStringLiteral("mnuOpenAnotherDunmar_Click"), true);
    // Only the file name is taken from programPath(); the folder comes from programDir().
    const QString program = QDir(platform::folders::programDir())
                                .filePath(QFileInfo(platform::processes::programPath()).fileName());
    p.log(QStringLiteral("going to shell this: -->") + QDir::toNativeSeparators(program)
          + QStringLiteral("<--"));
    // Not waited for; whether it started is not checked.
    startProgram(program, {});
}

void MenuCommands::mnuSetIpusLine_Click()
{
    TracedProc p(QStringLiteral("mnuSetIpusLine_Click"), true);
    // The grid changes after the yield below: what it shows meanwhile is not yet the command's.
    const shell::RefreshAhead commandAhead(w);
    // The cell is left before the focus moves and before cmdIpus_Click runs, so the command starts
    // after the edit has been dealt with.
    w.call_msfgMainLeaveCell();
    p.log(QStringLiteral("I'll set the focus now"));
    w.msfgMain->setFocus();
    // Lets events already queued, such as those caused by the focus change, run before the command
    // touches the grid.
    QCoreApplication::processEvents();
    // Runs also when the commit was refused.
    CommandChannel::install(w).cmdIpus_Click();
}

void MenuCommands::mnuAddNewLine_Click()
{
    TracedProc p(QStringLiteral("mnuAddNewLine_Click"), true);
    // The grid changes after the yield below: what it shows meanwhile is not yet the command's.
    const shell::RefreshAhead commandAhead(w);
    w.call_msfgMainLeaveCell();
    p.log(QStringLiteral("will set the focus now"));
    w.msfgMain->setFocus();
    QCoreApplication::processEvents();
    // Read after the yield, so the value logged and tested includes whatever the handlers run by
    // processEvents() did to it.
    p.log(QStringLiteral("mustGoBack=") + yesNo(w.grid.mustGoBack));
    if (w.grid.mustGoBack) {
        // Entering the cell again puts the user back at the refused entry, and the return keeps a
        // new line from being added while that entry is unresolved.
        w.call_msfgMainEnterCell();
        return;
    }
    CommandChannel::install(w).cmdAdd_Click();
}

void MenuCommands::mnuAddConstantTransactions_Click()
{
    TracedProc p(QStringLiteral("mnuAddConstantTransactions_Click"), true);
    p.log(QStringLiteral("going to show frmConstantTransactions"));
    if (showConstantTransactionsProc)
        showConstantTransactionsProc();
    else
        shell::notYetAvailable(w.mnuAddConstantTransactions->text());
    p.log(QStringLiteral("will set focus now"));
    // Reached whether the dialog was shown or reported as unavailable, so the keyboard is back on
    // the grid in both cases.
    w.msfgMain->setFocus();
}

void MenuCommands::mnuPerformBankCoordination_Click()
{
    TracedProc p(QStringLiteral("mnuPerformBankCoordination_Click"), true);
    // The window's hook is tested here first so that an empty one gives the user a message. The
    // button shares this path through its connection in install().
    if (w.cmdBankCoordination_ClickProc)
        w.cmdBankCoordination_Click();
    else
        shell::notYetAvailable(w.mnuPerformBankCoordination->text());
}

void MenuCommands::cmdReport_Click()
{
    TracedProc p(QStringLiteral("cmdReport_Click"), true);
    w.switchToHebrew();
    p.log(QStringLiteral("going to do SetFocus"));
    // The focus goes to the grid before the report is loaded, not afterwards, so the report window
    // is free to take it.
    w.msfgMain->setFocus();
    p.log(QStringLiteral("going to load frmBankReportMain"));
    if (loadBankReportProc)
        loadBankReportProc();
    else
        shell::notYetAvailable(w.cmdReport->text());
}

void MenuCommands::mnuOpenBankReport_Click()
{
    TracedProc p(QStringLiteral("mnuOpenBankReport_Click"), true);
    // The menu item shares the button's whole path, so an empty loadBankReportProc is reported
    // with the button's caption, not the menu item's.
    cmdReport_Click();
}

void MenuCommands::mnuOpenMonthKindReport_Click()
{
    TracedProc p(QStringLiteral("mnuOpenMonthKindReport_Click"), true);
    // The letter is both the argument handed to the report hook and the key by which
    // makePeriodReport picks a caption.
    makePeriodReport(QStringLiteral("m"));
}

void MenuCommands::mnuOpenWeekKindReport_Click()
{
    TracedProc p(QStringLiteral("mnuOpenWeekKindReport_Click"), true);
    makePeriodReport(QStringLiteral("w"));
}

void MenuCommands::mnuOpenDayKindReport_Click()
{
    TracedProc p(QStringLiteral("mnuOpenDayKindReport_Click"), true);
    makePeriodReport(QStringLiteral("d"));
}

void MenuCommands::makePeriodReport(const QString& periodType)
{
    TracedProc p(QStringLiteral("makePeriodReport"));
    p.log(QStringLiteral("periodType=") + periodType);
    // The hook receives the letter unchanged. Without a hook, "m" and "w" select the month and
    // week captions, and any other value falls through to the day caption.
    if (makePeriodReportProc)
        makePeriodReportProc(periodType);
    else   // no report window to show: the main window stays enabled
        shell::notYetAvailable(periodType == QLatin1String("m")   ? w.mnuOpenMonthKindReport->text()
                        : periodType == QLatin1String("w") ? w.mnuOpenWeekKindReport->text()
                                                           : w.mnuOpenDayKindReport->text());
}

void MenuCommands::mnuCreateLogFile_Click()
{
    TracedProc p(QStringLiteral("mnuCreateLogFile_Click"), true);
    // Turning tracing on opens the trace file, turning it off closes it.
    const bool on = model::toggleTracing();
    // The mark is set from the state toggleTracing() returned, so it matches the tracing even if
    // the click had already changed it. setChecked() does not emit triggered, so this handler is
    // not entered again.
    w.mnuCreateLogFile->setChecked(on);
}

} // namespace startup
