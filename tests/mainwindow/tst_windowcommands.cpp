// Small commands of the main window: the title labels give their grid the focus (a hidden grid
// leaves it where it was), the bank and report commands are enabled together, the compare item
// leaves the mode at 7.
#include "model/MainPublicState.h"
#include "mainwindow/MainWindowCommands.h"
#include "support/TestWaits.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace mainwindow;

namespace {
// The tests build a small window of line edits, buttons and menus, call the command functions on
// it and read back focus, enabled states or the mode. The functions receive only the QMainWindow,
// so the object names given here are what ties the widgets to them. Construction shows and
// activates the window and leaves the focus in a third edit, which belongs to neither grid, so a
// focus change is visible. The compare test needs no window and works on the public state alone.
struct Window {
    QMainWindow w;
    QWidget* central = new QWidget(&w);
    QLineEdit* main = new QLineEdit(central);
    QLineEdit* bank = new QLineEdit(central);
    QLineEdit* other = new QLineEdit(central);
    QPushButton* cmdBankCoordination = new QPushButton(central);
    QPushButton* cmdReport = new QPushButton(central);
    QMenu* mnuActions = nullptr;
    QMenu* mnuReports = nullptr;
    QAction* mnuPerformBankCoordination = nullptr;
    Window()
    {
        w.setCentralWidget(central);
        main->setObjectName("msfgMain");
        bank->setObjectName("msfgBank");
        // There is no layout, so without the two moves the three edits would all lie at the same
        // spot.
        bank->move(0, 40);
        other->move(0, 80);
        cmdBankCoordination->setObjectName("cmdBankCoordination");
        cmdReport->setObjectName("cmdReport");
        mnuActions = w.menuBar()->addMenu("Actions");
        mnuPerformBankCoordination = mnuActions->addAction("bank");
        mnuPerformBankCoordination->setObjectName("mnuPerformBankCoordination");
        mnuReports = w.menuBar()->addMenu("Reports");
        mnuReports->setObjectName("mnuReports");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, testsupport::testWaitLimit()));
        w.activateWindow();
        other->setFocus();
    }
};
} // namespace

class TstWindowCommands : public QObject {
    Q_OBJECT
private slots:
    void labelClicksFocusGrid_data();
    void labelClicksFocusGrid();
    void bankAndReportCommandsTogether_data();
    void bankAndReportCommandsTogether();
    void compareGivesTheModeBack();
};

void TstWindowCommands::labelClicksFocusGrid_data()
{
    // The label number picks the function to call, and the last column is the object name expected
    // to hold the focus afterwards. The rows that expect "other" are those where the label's own
    // grid cannot take it.
    QTest::addColumn<int>("label");   // 0 lblFileName, 1 Label1, 2 lblBankInfo
    QTest::addColumn<bool>("gridHidden");
    QTest::addColumn<bool>("gridDisabled");
    QTest::addColumn<QString>("focused");
    QTest::newRow("file name label") << 0 << false << false << "msfgMain";
    QTest::newRow("Label1") << 1 << false << false << "msfgMain";
    QTest::newRow("bank label") << 2 << false << false << "msfgBank";
    QTest::newRow("bank label, bank grid hidden") << 2 << true << false << "other";
    QTest::newRow("file name label, grid disabled") << 0 << false << true << "other";
}

void TstWindowCommands::labelClicksFocusGrid()
{
    QFETCH(int, label);
    QFETCH(bool, gridHidden);
    QFETCH(bool, gridDisabled);
    QFETCH(QString, focused);
    Window win;
    // Hiding and disabling apply only to the grid that belongs to the clicked label: label 2 goes
    // with the bank grid, 0 and 1 with the main one.
    QLineEdit* grid = label == 2 ? win.bank : win.main;
    grid->setHidden(gridHidden);
    grid->setEnabled(!gridDisabled);
    win.other->setObjectName("other");
    win.other->setFocus();
    if (label == 0)
        lblFileName_Click(&win.w);
    else if (label == 1)
        Label1_Click(&win.w);
    else
        lblBankInfo_Click(&win.w);
    // focusWidget() of a window gives the child that last received setFocus, so the result does
    // not hinge on the window manager having activated the window. The null check must come before
    // the name is read.
    QVERIFY(win.w.focusWidget());
    QCOMPARE(win.w.focusWidget()->objectName(), focused);
}

void TstWindowCommands::bankAndReportCommandsTogether_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("disable") << false;
    QTest::newRow("enable") << true;
}

void TstWindowCommands::bankAndReportCommandsTogether()
{
    QFETCH(bool, enabled);
    Window win;
    // The opposite state is set first, because new widgets are enabled: in the "enable" row a call
    // that did nothing would otherwise pass. With enabled true the calls are false, then true.
    setBankAndReportCommandsEnabled(&win.w, !enabled);
    setBankAndReportCommandsEnabled(&win.w, enabled);
    QCOMPARE(win.cmdBankCoordination->isEnabled(), enabled);
    QCOMPARE(win.mnuPerformBankCoordination->isEnabled(), enabled);
    QCOMPARE(win.mnuReports->menuAction()->isEnabled(), enabled);
    QCOMPARE(win.mnuReports->isEnabled(), enabled);
    QCOMPARE(win.cmdReport->isEnabled(), enabled);
    QVERIFY(win.mnuActions->isEnabled());   // only the four
}

void TstWindowCommands::compareGivesTheModeBack()
{
    MainPublicState st;
    st.progMode = 2;
    // Starts at a value that is no expected mode, so a callback that never runs fails the
    // comparison with 7. The callback has to run before mnuCompare_Click returns, since seenMode
    // is read straight after it.
    int seenMode = -1;
    mnuCompare_Click(st, [&] { seenMode = st.progMode; });
    QCOMPARE(seenMode, 7);        // the report reads mode 7 when it loads
    QCOMPARE(st.progMode, 2);     // and the window's own mode is back after it closes
}

QTEST_MAIN(TstWindowCommands)
#include "tst_windowcommands.moc"
