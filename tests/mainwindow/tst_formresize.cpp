// The layout's wiring in the real main window with the sample file loaded through openDB (no
// layout asked for by the test): the columns' widths after the load, the user's column
// resizing balanced by timerColWidth and copied to the bank grid, the red line
// drawn again by the closing steps, the label clicks, the compare item and the bank and report
// commands switched together.
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "mainwindow/FormResize.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QVector>

#include <memory>

using namespace model;

class tst_formresize : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    frmMain* w = nullptr;
    mainwindow::FormResize* layout = nullptr;

    // The sample file (its damaged lines mended) loaded in mode 2 at 1024x768.
    void openSample()
    {
        testsupport::LoadedWindow::Setup setup;
        setup.endProcess = [](int) { QFAIL("no end expected"); };
        setup.size = QSize(1024, 768);
        setup.fileName = QStringLiteral("s.cfx");
        lw = testsupport::LoadedWindow::fromSql(testsupport::mendedSampleSql(), setup);
        w = lw->window();
        layout = mainwindow::FormResize::of(*w);
        QVERIFY(layout);
        QVERIFY(w->grid.nLines > 30);
    }

    // The timer has run since the load (at least twice: a balance it made would show).
    void waitForColumnTicks()
    {
        QSignalSpy ticks(layout->timerColWidth, &QTimer::timeout);
        WAIT_VERIFY(ticks.count() >= 2);
    }

    // The user drags the border of a column of msfgMain by dx pixels in the heading row, as
    // the mouse does; returns the width the drag gave the column.
    int dragColumnBorder(int column, int dx)
    {
        platform::FlexGrid* m = w->msfgMain;
        QWidget* vp = m->viewport();
        // Right to left: the column's border is its left edge, where the columns to its right
        // (0 .. column) end.
        int fromRight = 0;
        for (int c = 0; c <= column; ++c)
            fromRight += m->colWidth(c) / 15;
        const QPoint border(vp->width() - fromRight, 5);
        QTest::mousePress(vp, Qt::LeftButton, {}, border);
        QTest::mouseMove(vp, border - QPoint(dx, 0));
        const int width = m->colWidth(column);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, border - QPoint(dx, 0));
        return width;
    }

private slots:
    void init() { openSample(); }
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        layout = nullptr;
    }

    void timerRunsAfterLoad();
    void userColumnResize_data();
    void userColumnResize();
    void redLineFollowsTheGrid_data();
    void redLineFollowsTheGrid();
    void labelClicks_data();
    void labelClicks();
    void bankAndReportCommands_data();
    void bankAndReportCommands();
    void compareShowsModeSevenWhileOpen();
};

// The widths after a load and a few ticks of the timer, with no layout asked for by the test:
// every column has the layout's width and the detail column the rest of the grid.
void tst_formresize::timerRunsAfterLoad()
{
    QTimer* t = w->findChild<QTimer*>(QStringLiteral("timerColWidth"));
    QVERIFY(t);
    QCOMPARE(t, layout->timerColWidth);
    QCOMPARE(t->interval(), 300);
    QVERIFY(t->isActive());
    waitForColumnTicks();
    platform::FlexGrid* m = w->msfgMain;
    QCOMPARE(m->cols(), colBalance + 1);
    // The reference and type columns are narrower on a screen exactly 800 pixels wide.
    const bool narrowScreen = w->screen()->size().width() == 800;
    const QVector<int> fixed{15, 500, 1120, narrowScreen ? 1050 : 1350, -1, 1350, 1350,
                             narrowScreen ? 1500 : 1900, 1350};
    // The date and amount columns are wider where a bold date or amount needs it.
    QFont bold = m->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const auto needs = [&](const char* text) { return (metrics.horizontalAdvance(QLatin1String(text)) + 4) * 15; };
    for (int c = colMark; c <= colBalance; ++c) {
        if (c == colDate)
            QVERIFY(m->colWidth(c) >= fixed[c - colMark] && m->colWidth(c) >= needs("00/00/0000"));
        else if (c == colIn || c == colOut || c == colBalance)
            QVERIFY(m->colWidth(c) >= fixed[c - colMark] && m->colWidth(c) >= needs("0,000,000.00-"));
        else if (c != colDetail)
            QCOMPARE(m->colWidth(c), fixed[c - colMark]);
    }
    QVERIFY(m->colWidth(colDetail) >= 2700);
    int sum = 0;
    for (int c = 0; c < m->cols(); ++c)
        sum += m->colWidth(c);
    const int rest = m->width() * 15 - 80 - (layout->vertScrollBarIsVisible ? 270 : 0);
    QCOMPARE(sum, rest);
    // The snapshot matches the grid: the ticks changed nothing.
    for (int c = 0; c < m->cols(); ++c)
        QCOMPARE(layout->savedColWidths[c], m->colWidth(c));
}

void tst_formresize::userColumnResize_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("dx");           // the user's drag, pixels; 999 stands for "more than detail can give"
    QTest::addColumn<int>("target");       // the column that gives or takes (-1: none)
    QTest::addColumn<bool>("reverts");     // the dragged column goes back

    QTest::newRow("date wider by 20 px") << colDate << 20 << colDetail << false;
    QTest::newRow("type narrower by 30 px") << colType << -30 << colDetail << false;
    QTest::newRow("detail wider by 20 px") << colDetail << 20 << colConfirm << false;
    QTest::newRow("mark column reverts") << colMark << 30 << -1 << true;
    QTest::newRow("date beyond the detail column") << colDate << 999 << colDetail << false;
}

// The real timer balances a user's drag within its next ticks; msfgBank follows msfgMain.
void tst_formresize::userColumnResize()
{
    QFETCH(int, column);
    QFETCH(int, dx);
    QFETCH(int, target);
    QFETCH(bool, reverts);
    waitForColumnTicks();
    platform::FlexGrid* m = w->msfgMain;
    const int before = m->colWidth(column);
    const int targetBefore = target >= 0 ? m->colWidth(target) : 0;
    if (dx == 999)
        dx = (targetBefore + 500) / 15;
    const int draggedTo = dragColumnBorder(column, dx);
    QVERIFY(draggedTo != before);
    int kept = draggedTo - before;
    if (targetBefore - kept < 15)
        kept = targetBefore - 15;   // the detail column keeps 15

    if (reverts) {
        WAIT_COMPARE(m->colWidth(column), before);
    } else {
        WAIT_COMPARE(m->colWidth(target), targetBefore - kept);
        QCOMPARE(m->colWidth(column), before + kept);
    }
    for (int c = 0; c <= colBalance; ++c)
        QCOMPARE(w->msfgBank->colWidth(c), m->colWidth(c));
    QCOMPARE(layout->savedColWidths[column], m->colWidth(column));
}

void tst_formresize::redLineFollowsTheGrid_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("800x600") << QSize(800, 600);
}

// The closing steps draw the red line again under the reset row wherever the grid now is.
void tst_formresize::redLineFollowsTheGrid()
{
    QFETCH(QSize, size);
    w->resize(size);
    w->callForm_Resize();
    auto* line = w->findChild<QFrame*>(QStringLiteral("frameLine"));
    QVERIFY(line);
    QVERIFY(line->isVisibleTo(w));
    platform::FlexGrid* m = w->msfgMain;
    const int row = w->grid.iRowAboveRed;
    QVERIFY(m->rowIsVisible(row));
    const int rowBottom = m->y() + m->viewport()->y()
                          + (m->rowPos(row) + m->rowHeight(row)) / 15;
    QVERIFY2(qAbs(line->y() - rowBottom) <= 2,
             qPrintable(QStringLiteral("line at %1, row ends at %2").arg(line->y()).arg(rowBottom)));
    // Across the grid's rows (a pixel's rounding either side).
    QVERIFY(line->x() >= m->x() - 1 && line->geometry().right() <= m->geometry().right() + 1);
}

void tst_formresize::labelClicks_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("bankShown");
    QTest::addColumn<QString>("focus");    // objectName of the widget with the focus afterwards
    QTest::newRow("file name") << "lblFileName" << false << "msfgMain";
    QTest::newRow("Label1") << "Label1" << false << "msfgMain";
    QTest::newRow("bank label, bank grid shown") << "lblBankInfo" << true << "msfgBank";
    QTest::newRow("bank label, bank grid hidden") << "lblBankInfo" << false << "cmbColors";
}

void tst_formresize::labelClicks()
{
    QFETCH(QString, label);
    QFETCH(bool, bankShown);
    QFETCH(QString, focus);
    testsupport::ScriptedResponder answers;
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, testsupport::testWaitLimit()));
    w->msfgBank->setVisible(bankShown);
    auto* l = w->findChild<QLabel*>(label);
    QVERIFY(l);
    l->show();
    l->resize(std::max(l->width(), 40), std::max(l->height(), 15));
    w->cmbColors->setFocus();
    WAIT_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->cmbColors));
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5));
    WAIT_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 focus);
    QVERIFY(answers.shown().isEmpty());
}

void tst_formresize::bankAndReportCommands_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("off") << false;
    QTest::newRow("on again") << true;
}

void tst_formresize::bankAndReportCommands()
{
    QFETCH(bool, enabled);
    // Shown as the start-up of mode 2 shows them (a hidden menu item stays disabled).
    w->mnuPerformBankCoordination->setVisible(true);
    frmMain::setMenuVisible(w->mnuReports, true);
    w->setBankAndReportCommandsEnabled(!enabled);
    w->setBankAndReportCommandsEnabled(enabled);
    QCOMPARE(w->cmdBankCoordination->isEnabled(), enabled);
    QCOMPARE(w->mnuPerformBankCoordination->isEnabled(), enabled);
    QCOMPARE(w->mnuReports->menuAction()->isEnabled(), enabled);
    QCOMPARE(w->cmdReport->isEnabled(), enabled);
}

void tst_formresize::compareShowsModeSevenWhileOpen()
{
    // Without the comparison window the user is told so; the window's mode comes back.
    layout->showCompareProc = nullptr;
    w->state.progMode = 2;
    {
        testsupport::ScriptedResponder answers;
        w->mnuCompare->trigger();
        QCOMPARE(w->state.progMode, 2);
        QCOMPARE(answers.shown().size(), 1);
        QVERIFY(answers.shown().first().text.startsWith(w->mnuCompare->text()));
    }
    // With it: shown in mode 7, and the window's mode is back after it closes.
    w->state.progMode = 2;
    int modeWhileShown = -1;
    layout->showCompareProc = [&] { modeWhileShown = w->state.progMode; };
    testsupport::ScriptedResponder answers;
    w->mnuCompare->trigger();
    QCOMPARE(modeWhileShown, 7);
    QCOMPARE(w->state.progMode, 2);
    QVERIFY(answers.shown().isEmpty());
}

QTEST_MAIN(tst_formresize)
#include "tst_formresize.moc"
