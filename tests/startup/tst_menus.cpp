// The main window's menu commands: each item runs its command in its order; windows that the
// program does not have yet say so and leave the window usable; tracing on and off from the
// menu writes and stops the trace file.
#include "support/TestEnv.h"
#include "support/TestSupport.h"

#include "platform/FlexGrid.h"
#include "startup/CommandChannel.h"
#include "app/MainWindowServices.h"
#include "startup/MenuCommands.h"
#include "model/Trace.h"
#include "shell/frmMain.h"
#include "startup/StartupController.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

#include <memory>

using startup::MenuCommands;

namespace {

// Builds a real main window whose outward steps are replaced by recorders, so a click can be
// judged by the order of names in calls. Members are built in declared order and destroyed in
// reverse, so the window is created after env and responder exist and is gone before they are.
struct Fixture {
    testsupport::TestEnv env;
    testsupport::ScriptedResponder responder;
    std::unique_ptr<frmMain> w = std::make_unique<frmMain>();
    MenuCommands* menus = nullptr;
    QStringList calls;

    explicit Fixture(bool withWindows = true)
    {
        startup::installStartupAndShutdown(*w);
        menus = &MenuCommands::install(*w);
        // The recorders capture this, so the fixture must stay where it was built. They are set
        // after the install calls above, so nothing done there can replace them.
        auto rec = [this](const QString& name) { return [this, name] { calls << name; }; };
        w->call_msfgMainLeaveCellProc = rec(QStringLiteral("call_msfgMainLeaveCell"));
        w->call_msfgMainEnterCellProc = rec(QStringLiteral("call_msfgMainEnterCell"));
        w->switchToHebrewProc = rec(QStringLiteral("switchToHebrew"));
        // Records the command instead of launching a process, and reports success. The bar
        // separates program from arguments, so a start without arguments ends in a bare bar.
        menus->startProgram = [this](const QString& program, const QStringList& args) {
            calls << QStringLiteral("start ") + program + QLatin1Char('|') + args.join(' ');
            return true;
        };
        startup::CommandChannel& c = startup::CommandChannel::install(*w);
        c.cmdIpus_ClickProc = rec(QStringLiteral("cmdIpus_Click"));
        c.cmdAdd_ClickProc = rec(QStringLiteral("cmdAdd_Click"));
        // Without windows, the four steps below keep whatever the install calls gave them.
        if (!withWindows)
            return;
        w->cmdBankCoordination_ClickProc = rec(QStringLiteral("cmdBankCoordination_Click"));
        menus->showConstantTransactionsProc = rec(QStringLiteral("frmConstantTransactions"));
        menus->loadBankReportProc = rec(QStringLiteral("frmBankReportMain"));
        menus->makePeriodReportProc = [this](const QString& t) {
            calls << QStringLiteral("makePeriodReport ") + t;
        };
    }
    // Tracing is a process-wide switch, so a test that failed with it on would otherwise pass it
    // to the next. This body runs before the members are destroyed.
    ~Fixture() { model::setTraceEnabled(false); }

    // Looks for a push button first and then for an action, as the rows name both kinds. The
    // control must exist. Qt ignores a click or trigger on a disabled one, which then shows up as
    // missing calls.
    void run(const QString& control)
    {
        if (auto* b = w->findChild<QPushButton*>(control))
            b->click();
        else
            w->findChild<QAction*>(control)->trigger();
    }
};

// Reads the file afresh at each call. A file that can't be opened gives an empty string, so a
// search for an expected line fails.
QString traceText()
{
    QFile f(model::traceFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Qt Test runs a test once for each row of its _data function, and each run builds its own
// Fixture, so calls starts empty.
class TstMenus : public QObject {
    Q_OBJECT
private slots:
    void items_data();
    void items();
    void tracingOnAndOff();
    void statusTextHasRoom_data();
    void statusTextHasRoom();
};

void TstMenus::items_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("mustGoBack");
    QTest::addColumn<QStringList>("expected");

    const QString leave = QStringLiteral("call_msfgMainLeaveCell");
    // The program folder belongs to the fixture, which doesn't exist yet when rows are built, so
    // <prog> holds its place until items() fills it in.
    QTest::newRow("open another copy")
        << "mnuOpenAnotherDunmar" << "פ&תח דונמר נוסף" << false
        << QStringList{QStringLiteral("start <prog>/") + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + "|"};
    QTest::newRow("set reset line")
        << "mnuSetIpusLine" << "קבע שורת איפוס" << false << QStringList{leave, "cmdIpus_Click"};
    QTest::newRow("set reset line after a refused commit")
        << "mnuSetIpusLine" << "קבע שורת איפוס" << true << QStringList{leave, "cmdIpus_Click"};
    QTest::newRow("add new line")
        << "mnuAddNewLine" << "הוסף שורה חדשה" << false << QStringList{leave, "cmdAdd_Click"};
    // With mustGoBack set, the cell is entered again in place of adding a line. The reset line
    // rows above expect the same calls whether it is set or not.
    QTest::newRow("add new line after a refused commit goes back")
        << "mnuAddNewLine" << "הוסף שורה חדשה" << true
        << QStringList{leave, "call_msfgMainEnterCell"};
    QTest::newRow("recurring transactions")
        << "mnuAddConstantTransactions" << "הוסף פעולות קבועות" << false
        << QStringList{"frmConstantTransactions"};
    // The caption's leading space counts, because captions are compared exactly.
    QTest::newRow("bank coordination")
        << "mnuPerformBankCoordination" << " התאמת בנק" << false
        << QStringList{"cmdBankCoordination_Click"};
    QTest::newRow("bank coordination button")
        << "cmdBankCoordination" << "התאמת בנק" << false
        << QStringList{"cmdBankCoordination_Click"};
    QTest::newRow("bank report button")
        << "cmdReport" << "דוח איחוד בנקים" << false
        << QStringList{"switchToHebrew", "frmBankReportMain"};
    QTest::newRow("bank report menu")
        << "mnuOpenBankReport" << "דוח איחוד בנקים" << false
        << QStringList{"switchToHebrew", "frmBankReportMain"};
    QTest::newRow("monthly report")
        << "mnuOpenMonthKindReport" << "דוח סיווגים חודשי" << false
        << QStringList{"makePeriodReport m"};
    QTest::newRow("weekly report")
        << "mnuOpenWeekKindReport" << "דוח סיווגים שבועי" << false
        << QStringList{"makePeriodReport w"};
    QTest::newRow("daily report")
        << "mnuOpenDayKindReport" << "דוח סיווגים יומי" << false
        << QStringList{"makePeriodReport d"};
}

void TstMenus::items()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(bool, mustGoBack);
    QFETCH(QStringList, expected);
    Fixture f;
    expected.replaceInStrings(QStringLiteral("<prog>"), f.env.prog);
    // Set by hand because the leave-cell step is only a recorder here and can't refuse a commit
    // itself.
    f.w->grid.mustGoBack = mustGoBack;

    QObject* item = f.w->findChild<QObject*>(control);
    QVERIFY(item);
    // Read as a property because buttons and actions share no class that declares text.
    QCOMPARE(item->property("text").toString(), caption);
    f.run(control);
    QCOMPARE(f.calls, expected);
    QVERIFY(f.responder.shown().isEmpty());
    QVERIFY(f.w->isEnabled());
}

void TstMenus::tracingOnAndOff()
{
    Fixture f;
    // Switched off before the file is removed, so the test starts from no file and its first click
    // turns tracing on.
    model::setTraceEnabled(false);
    QFile::remove(model::traceFilePath());
    QAction* item = f.w->mnuCreateLogFile;

    f.run(QStringLiteral("mnuCreateLogFile"));   // on
    QVERIFY(item->isChecked());
    QVERIFY(model::traceEnabled());
    f.run(QStringLiteral("mnuOpenMonthKindReport"));
    QString trace = traceText();
    // Tracing is still off when this click begins, so only its finishing line is looked for.
    QVERIFY(trace.contains(QStringLiteral("*** mnuCreateLogFile_Click: >>>> finished\n")));
    QVERIFY(trace.contains(QStringLiteral("*** mnuOpenMonthKindReport_Click: <<<< starting\n")));
    // The report step is a recorder that writes no trace, so this line has to come from the menu
    // command's side.
    QVERIFY(trace.contains(QStringLiteral("*** makePeriodReport: periodType=m\n")));

    f.run(QStringLiteral("mnuCreateLogFile"));   // off
    QVERIFY(!item->isChecked());
    QVERIFY(!model::traceEnabled());
    // Measured after the click that turns tracing off, so anything that click wrote is already
    // counted.
    const qint64 sizeWhenOff = QFileInfo(model::traceFilePath()).size();
    f.run(QStringLiteral("mnuOpenWeekKindReport"));
    QCOMPARE(QFileInfo(model::traceFilePath()).size(), sizeWhenOff);
    QVERIFY(!traceText().contains(QStringLiteral("periodType=w")));

    f.run(QStringLiteral("mnuCreateLogFile"));   // on again: appends
    QVERIFY(item->isChecked());
    f.run(QStringLiteral("mnuOpenDayKindReport"));
    trace = traceText();
    // The monthly line from the first stretch must survive, which shows that turning tracing on
    // again keeps the file.
    QVERIFY(trace.contains(QStringLiteral("*** makePeriodReport: periodType=m\n")));
    QVERIFY(trace.contains(QStringLiteral("*** makePeriodReport: periodType=d\n")));
}

void TstMenus::statusTextHasRoom_data()
{
    QTest::addColumn<QString>("text");
    for (const char* t : {"מוכן", "פותח קשר...", "קורא סיווגים...", "קורא סוגים...", "קורא שורות...",
                          "מעדכן תצוגה..."})
        QTest::newRow(t) << QString::fromUtf8(t);
}

// The status label in the menu bar's corner shows each of its texts whole, whichever text it
// showed when the menu bar was laid out.
void TstMenus::statusTextHasRoom()
{
    QFETCH(QString, text);
    Fixture f;
    // The bar is laid out with this text, and the row's text is set only once the window is
    // exposed.
    f.w->lblStatus->setText(QStringLiteral("מוכן"));
    f.w->resize(1024, 768);
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w.get(), testsupport::testWaitLimit()));
    f.w->lblStatus->setText(text);
    // Lets the layout requests posted by the text change run before the label is measured.
    QCoreApplication::processEvents();
    QLabel* l = f.w->lblStatus;
    QVERIFY(l->isVisible());
    const int needed = l->fontMetrics().horizontalAdvance(text);
    QVERIFY2(l->contentsRect().width() >= needed,
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(l->contentsRect().width()).arg(needed)));
    // and its letters keep clear of the window's edges
    const QRect inside(l->mapTo(f.w.get(), l->contentsRect().topLeft()), l->contentsRect().size());
    // QRect's right() is the last column inside. In a window 1024 wide the limit is 1019, leaving
    // columns 1020 to 1023 free, just as 0 to 3 are on the left.
    QVERIFY2(inside.left() >= 4 && inside.right() <= f.w->width() - 5,
             qPrintable(QStringLiteral("text from %1 to %2 in %3").arg(inside.left()).arg(inside.right()).arg(f.w->width())));
}

QTEST_MAIN(TstMenus)
#include "tst_menus.moc"
