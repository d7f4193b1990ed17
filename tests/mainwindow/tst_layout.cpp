// The main window's layout arithmetic: strip height and grid height by mode, the two-row strip,
// the second copy's OK row, cmdCoordinate, the smallest window, the confined window, and that
// nothing overlaps or leaves the window in the two start-up modes; then applying it to widgets.
#include "mainwindow/MainLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVector>

#include <array>
#include <tuple>

using namespace mainwindow;

namespace {

// The window's design: sizes of every control, tops of the labels above the grid.
Placements design(int mode, int newLineDialogType = 0)
{
    Placements p;
    auto put = [&](const QString& n, int l, int t, int w, int h, bool v = true) {
        p.insert(n, Placement{QRect(l, t, w, h), v});
    };
    put("lblFileName", 150, 150, 12000, 300);
    put("Label1", 150, 0, 12000, 150, false);
    put("lblNewLines", 150, 450, 12000, 300, mode == 4 && newLineDialogType != 0);
    put("msfgMain", 150, 450, 12000, 5000);
    put("msfgBank", 150, 7000, 12000, 3000, mode == 0 || mode == 6);
    put("lblBankInfo", 150, 6700, 12000, 300, mode == 0);
    put("Label2", 150, 6400, 12000, 300, false);
    put("wbMain", 150, 7000, 12000, 3000, false);
    put("txtDebug", 150, 7000, 12000, 3000, false);
    for (const char* n : {"lblMainTotalIn", "lblMainTotalOut", "lblMainLinesSelected",
                          "lblBankTotalIn", "lblBankTotalOut", "lblBankLinesSelected"})
        put(n, 0, 0, 1000, 240, false);
    put("frameButtons", 150, 6000, 12000, 440);
    put("cmbColors", 15, 60, 1500, 315);
    put("lblColor", 0, 90, 600, 255);
    for (const char* n : {"lblTotal", "lblTotalIncome", "lblTotalExpense"})
        put(n, 0, 60, 1000, 255, false);
    for (const char* n : {"cmdTzefi", "cmdIpus", "cmdGoToIpusLine", "cmdAdd", "cmdDel", "cmdMove",
                          "cmdRefresh", "cmdFind", "cmdBankCoordination", "cmdReport", "cmdMonthReport"})
        put(n, 0, 0, 1000, 375);
    // The coordination screen hides these two while the balances agree.
    for (const char* n : {"cmdSubtractFromTzefi", "cmdClose"})
        put(n, 0, 0, 1000, 375, mode != 0);
    put("cmdGoToAutomaticCoordination", 0, 0, 1000, 375, false);
    for (const char* n : {"cmdSpecialFind", "cmdNext", "cmdPrev", "cmdExitCoordination",
                          "cmdSetTargetDate", "cmdCoordinate"})
        put(n, 0, 0, 800, 375, mode == 0);
    put("chkShowCoordinatedRows", 0, 0, 1200, 255, mode == 0);
    put("cmdOK", 0, 0, 1200, 375, mode == 4);
    put("cmdCancel", 0, 0, 1200, 375, mode == 4);
    put("cmdDelAll", 0, 0, 1200, 375, mode == 4 && newLineDialogType == 3);
    put("cmdSubt1", 0, 0, 900, 375, false);
    for (const char* n : {"lblChart", "lblMin", "HScrollChart", "lblMax", "picChart"})
        put(n, 0, 0, 600, 255, mode == 6);
    return p;
}

LayoutInput input(int mode, int widthPx, int heightPx, int newLineDialogType = 0)
{
    LayoutInput in;
    in.progMode = mode;
    in.newLineDialogType = newLineDialogType;
    in.window = QSize(widthPx * 15, heightPx * 15);
    in.screen = in.window;
    in.controls = design(mode, newLineDialogType);
    in.mainRows = 10;
    in.mainRowHeight1 = 240;
    in.mainColWidths = QVector<int>(in.idx.colCount(), 600);
    return in;
}

// Lays out twice: the second run starts from the first one's result, like the window's resize
// events after start-up.
LayoutResult settled(LayoutInput in)
{
    LayoutResult r = computeMainLayout(in);
    in.controls = r.controls;
    in.mainColWidths = r.mainColWidths;
    return computeMainLayout(in);
}

QRect rectOf(const LayoutResult& r, const char* n) { return r.controls.value(n).twips; }

} // namespace

class TstLayout : public QObject {
    Q_OBJECT
private slots:
    void stripHeightByMode_data();
    void stripHeightByMode();
    void gridHeight_data();
    void gridHeight();
    void twoRowStripOfFileMode();
    void okRowOfSecondCopy_data();
    void okRowOfSecondCopy();
    void coordinateButtonWidth_data();
    void coordinateButtonWidth();
    void coordinationControlsPutAway();
    void smallestWindow_data();
    void smallestWindow();
    void confinedWindow();
    void dayGridAndChartBand();
    void dayGridGivesWayToTheChart_data();
    void dayGridGivesWayToTheChart();
    void linesGridGivesHeightToTheChart_data();
    void linesGridGivesHeightToTheChart();
    void splitStripRows_data();
    void splitStripRows();
    void nothingOverlapsOrLeaves_data();
    void nothingOverlapsOrLeaves();
    void markedTotalsPlaces_data();
    void markedTotalsPlaces();
    void markedTotalsInTheirBands_data();
    void markedTotalsInTheirBands();
    void applyToWidgets();
};

void TstLayout::stripHeightByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("stripVisible");
    QTest::newRow("coordination") << 0 << 440 << true;
    QTest::newRow("full screen") << 1 << 900 << true;
    QTest::newRow("file dialog") << 2 << 900 << true;
    QTest::newRow("detail copy") << 3 << 440 << true;
    QTest::newRow("second copy") << 4 << 440 << false;
    QTest::newRow("daily summary") << 6 << 440 << true;
    QTest::newRow("comparison") << 7 << 440 << true;
}

void TstLayout::stripHeightByMode()
{
    QFETCH(int, mode);
    QFETCH(int, height);
    QFETCH(bool, stripVisible);
    const LayoutResult r = computeMainLayout(input(mode, 1024, 768));
    QCOMPARE(rectOf(r, "frameButtons").height(), height);
    QCOMPARE(r.controls.value("frameButtons").visible, stripVisible);
    QVERIFY(r.runClosingSteps);
}

void TstLayout::gridHeight_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bankVisible");
    QTest::addColumn<int>("screenHeightPx");
    QTest::addColumn<int>("expected");
    const int H = 700 * 15;   // the window
    const int T = 450;        // the grid's top before the layout
    // Coordination with the bank grid: the bottom of lblNewLines is 450 (height 0).
    QTest::newRow("split with bank") << 0 << true << 1024 << (H - 350 - 450 - 440 - 300 - 35 - 495) / 2;
    QTest::newRow("daily summary") << 6 << false << 1024 << (H - 350 - 450 - 440 - 300 - 35 - 495) / 2;
    const double half = (H - T - 350 - 350 - 400) / 2.0;
    QTest::newRow("no bank 600 px screen") << 0 << false << 600 << int(std::nearbyint(half / 17 * 12));
    QTest::newRow("no bank 768 px screen") << 0 << false << 768 << int(std::nearbyint(half / 17 * 13));
    QTest::newRow("no bank 769 px screen") << 0 << false << 769 << int(std::nearbyint(half));
    QTest::newRow("full screen") << 1 << false << 1024 << H - T - 350 - 1300;
    QTest::newRow("file dialog") << 2 << false << 1024 << H - T - 350 - 1300;
    QTest::newRow("second copy") << 4 << false << 1024 << H - T - 440 - 345 - 375;
    QTest::newRow("comparison") << 7 << false << 1024 << H - T - 440 - 545;
}

void TstLayout::gridHeight()
{
    QFETCH(int, mode);
    QFETCH(bool, bankVisible);
    QFETCH(int, screenHeightPx);
    QFETCH(int, expected);
    LayoutInput in = input(mode, 1000, 700);
    in.screen = QSize(1280 * 15, screenHeightPx * 15);
    in.controls["msfgBank"].visible = bankVisible;
    in.controls["lblBankInfo"].visible = bankVisible;
    const LayoutResult r = computeMainLayout(in);
    QCOMPARE(rectOf(r, "msfgMain").height(), expected);
    QCOMPARE(rectOf(r, "msfgMain").width(), 1000 * 15 - 300);
    if (mode == 0 && bankVisible)
        QCOMPARE(rectOf(r, "msfgBank").height(), expected + 30);
    if (mode == 6)
        QCOMPARE(rectOf(r, "msfgBank").height(), expected);
}

void TstLayout::twoRowStripOfFileMode()
{
    const LayoutResult r = settled(input(2, 1024, 768));
    QCOMPARE(rectOf(r, "frameButtons").height(), 900);
    QCOMPARE(rectOf(r, "cmdTzefi").top(), 30);
    QVERIFY(r.controls.value("cmdTzefi").visible);
    const int secondRow = 30 + 375 + 15;
    for (const char* n : {"cmdIpus", "cmdGoToIpusLine", "cmdAdd", "cmdDel", "cmdMove",
                          "cmdRefresh", "cmdFind", "cmdClose"})
        QCOMPARE(rectOf(r, n).top(), secondRow);
    for (const char* n : {"cmdSubtractFromTzefi", "cmdBankCoordination", "cmdReport", "cmdMonthReport"})
        QCOMPARE(rectOf(r, n).top(), 30);
    // The grid starts under the file-name label; the strip 15 under the grid.
    QCOMPARE(rectOf(r, "msfgMain").top(), 450);
    QCOMPARE(rectOf(r, "frameButtons").top(), rectOf(r, "msfgMain").bottom() + 1 + 15);
    // cmdTzefi and cmdIpus end 450 less the strip's Left before the strip's right edge.
    const int stripW = rectOf(r, "frameButtons").width();
    QCOMPARE(rectOf(r, "cmdTzefi").left() + 1000, 150 + stripW - 450);
    QCOMPARE(rectOf(r, "cmdIpus").left() + 1000, 150 + stripW - 450);
    // The chain, left to right: close, find, refresh, move, delete, add, go to reset line, reset.
    const char* chain[] = {"cmdClose", "cmdFind", "cmdRefresh", "cmdMove", "cmdDel", "cmdAdd",
                           "cmdGoToIpusLine", "cmdIpus"};
    for (int i = 0; i + 1 < 8; ++i)
        QCOMPARE(rectOf(r, chain[i]).left() + rectOf(r, chain[i]).width(), rectOf(r, chain[i + 1]).left());
    QCOMPARE(rectOf(r, "cmdReport").left(), 15 + 1500 + 60 + 600 + 60 + 1000);
    QVERIFY(!r.controls.value("wbMain").visible);
    QVERIFY(r.putAwayCoordinationControls);
    QCOMPARE(r.stripColor, QColor(128, 128, 128));
}

void TstLayout::okRowOfSecondCopy_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("bad lines of the repair run") << 3;
    QTest::newRow("unconfirmed bank rows") << 1;
    QTest::newRow("several lines one bank row") << 0;
}

void TstLayout::okRowOfSecondCopy()
{
    QFETCH(int, type);
    const LayoutResult r = settled(input(4, 1024, 768, type));
    const QRect grid = rectOf(r, "msfgMain");
    const QRect ok = rectOf(r, "cmdOK");
    const QRect cancel = rectOf(r, "cmdCancel");
    QCOMPARE(grid.top(), type != 0 ? 450 + 300 : 450);   // under lblNewLines when it is kept
    QCOMPARE(ok.top(), grid.top() + grid.height() + 45);
    QCOMPARE(cancel.top(), ok.top());
    QCOMPARE(cancel.left() + cancel.width(), grid.left() + grid.width() / 2);
    QCOMPARE(ok.left(), cancel.left() + cancel.width() + 45);
    if (type == 3) {
        QCOMPARE(rectOf(r, "cmdDelAll").top(), ok.top());
        QCOMPARE(rectOf(r, "cmdDelAll").left(), ok.left() + ok.width() + 45);
    }
    QCOMPARE(r.controls.value("cmdSubt1").visible, type == 1);
    if (type == 1) {
        QCOMPARE(rectOf(r, "cmdSubt1").top(), ok.top());
        int left = grid.left() + grid.width();
        for (int i = 0; i <= ColumnIndexes{}.colDate(); ++i)
            left -= r.mainColWidths[i];
        QCOMPARE(rectOf(r, "cmdSubt1").left(), left);
    }
    QCOMPARE(r.controls.value("lblNewLines").visible, type != 0);
    QCOMPARE(rectOf(r, "lblNewLines").height(), type != 0 ? 300 : 0);
    QVERIFY(!r.controls.value("frameButtons").visible);
}

void TstLayout::coordinateButtonWidth_data()
{
    QTest::addColumn<int>("windowPx");
    QTest::addColumn<bool>("capped");
    QTest::newRow("wide window: capped at 5430") << 1600 << true;
    QTest::newRow("narrow window: takes the space") << 1024 << false;
}

void TstLayout::coordinateButtonWidth()
{
    QFETCH(int, windowPx);
    QFETCH(bool, capped);
    const LayoutResult r = computeMainLayout(input(0, windowPx, 768));
    const QRect chk = rectOf(r, "chkShowCoordinatedRows");
    const int chkRight = chk.left() + chk.width();
    const int findLeft = rectOf(r, "cmdFind").left();
    const QRect c = rectOf(r, "cmdCoordinate");
    QVERIFY(c.width() <= 5430);
    if (capped) {
        QCOMPARE(c.width(), 5430);
        QVERIFY(findLeft - chkRight - 30 > 5430);
    } else {
        QCOMPARE(c.width(), findLeft - chkRight - 30);
    }
    // Centred between the check box and cmdFind (within half a twip).
    const int leftGap = c.left() - chkRight;
    const int rightGap = findLeft - (c.left() + c.width());
    QVERIFY2(std::abs(leftGap - rightGap) <= 1, qPrintable(QString("%1 %2").arg(leftGap).arg(rightGap)));
    QVERIFY(r.controls.value("cmdCoordinate").visible);
    // The coordination row: exit (after the colour's label), bank coordination, special find,
    // the check box.
    const int rowStart = 15 + 1500 + 60 + 600 + 60;
    QCOMPARE(rectOf(r, "cmdExitCoordination").left(), rowStart);
    QCOMPARE(rectOf(r, "cmdBankCoordination").left(), rowStart + 800);
    // Without the label the row starts right of the combo box.
    LayoutInput noLabel = input(0, windowPx, 768);
    noLabel.controls["lblColor"].visible = false;
    QCOMPARE(rectOf(computeMainLayout(noLabel), "cmdExitCoordination").left(), 15 + 1500 + 45);
    QCOMPARE(rectOf(r, "cmdReport").left(), rectOf(r, "cmdBankCoordination").left());
    QCOMPARE(rectOf(r, "cmdSubtractFromTzefi").top(), 30);
    QCOMPARE(chk.top(), 30 + 375 / 2 - 255 / 2);
    for (const char* n : {"lblMainTotalIn", "lblBankTotalOut", "lblMainLinesSelected"})
        QVERIFY(r.controls.value(n).visible);
}

void TstLayout::coordinationControlsPutAway()
{
    LayoutInput in = input(0, 1024, 768);
    in.controls["cmdGoToAutomaticCoordination"].visible = true;
    const LayoutResult r = computeMainLayout(in);
    QVERIFY(r.putAwayCoordinationControls);
    for (const char* n : {"cmdCoordinate", "chkShowCoordinatedRows", "cmdSpecialFind", "cmdNext",
                          "cmdPrev", "cmdSetTargetDate", "cmdExitCoordination"})
        QVERIFY2(!r.controls.value(n).visible, n);
    const int bankRight = rectOf(r, "cmdBankCoordination").left() + 1000;
    QCOMPARE(rectOf(r, "cmdGoToAutomaticCoordination").left(), bankRight + 60);
    QCOMPARE(rectOf(r, "cmdReport").left(), bankRight + 60 + 1000 + 60);
}

void TstLayout::smallestWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("499 wide") << 2 << 499 << 6000;
    QTest::newRow("499 high") << 2 << 6000 << 499;
    QTest::newRow("second copy 499 wide") << 4 << 499 << 6000;
}

void TstLayout::smallestWindow()
{
    QFETCH(int, mode);
    QFETCH(int, w);
    QFETCH(int, h);
    LayoutInput in = input(mode, 100, 100);
    in.window = QSize(w, h);
    const LayoutResult r = computeMainLayout(in);
    QVERIFY(!r.fullLayout);
    QVERIFY(r.runClosingSteps);
    QVERIFY(r.mainColWidths.isEmpty());
    for (const char* n : {"msfgMain", "cmdIpus", "cmdOK", "cmdCancel"})
        QCOMPARE(rectOf(r, n), in.controls.value(n).twips);
    QCOMPARE(rectOf(r, "frameButtons").top(), in.controls.value("frameButtons").twips.top());
    QCOMPARE(r.controls.value("frameButtons").visible, mode != 4);
}

void TstLayout::confinedWindow()
{
    LayoutInput in = input(2, 1024, 768);
    in.startedByCaller = true;
    in.allowedLeft = 1500;
    in.allowedTop = 750;
    in.allowedRight = 1500 + 900 * 15;
    in.allowedBottom = 750 + 600 * 15;

    in.enableResizing = false;   // the user dragged the border: only the strip height changes
    LayoutResult r = computeMainLayout(in);
    QVERIFY(!r.runClosingSteps);
    QVERIFY(!r.windowGeometry);
    QCOMPARE(rectOf(r, "frameButtons").height(), 440);
    QCOMPARE(rectOf(r, "msfgMain"), in.controls.value("msfgMain").twips);

    in.enableResizing = true;    // a layout started by code moves the window into the rectangle
    in.windowMaximized = true;
    r = computeMainLayout(in);
    QVERIFY(r.windowGeometry);
    QCOMPARE(*r.windowGeometry, QRect(1500, 750, 900 * 15, 600 * 15));
    QVERIFY(r.restoreWindowState);
    QVERIFY(!r.enableResizing);
    QCOMPARE(rectOf(r, "msfgMain").width(), 900 * 15 - 300);
    QCOMPARE(rectOf(r, "frameButtons").height(), 440);

    in.progMode = 4;             // the second copy is never confined
    r = computeMainLayout(in);
    QVERIFY(!r.windowGeometry);
}

void TstLayout::dayGridAndChartBand()
{
    LayoutInput in = input(6, 1280, 1024);
    in.bankRowHeight0 = 480;
    const LayoutResult r = computeMainLayout(in);
    const ColumnIndexes c;
    const QVector<int>& w = r.mainColWidths;
    QCOMPARE(r.bankCols, 7);
    QCOMPARE(r.bankFixedCols, 0);
    QCOMPARE(r.bankColWidths, (QVector<int>{15, w[c.colDate()], w[c.colIn()], w[c.colIn()],
                                            w[c.colIn()], w[c.colBalance()], w[c.colBalance()] + 150}));
    int sum = 80 + 270;   // the frame and the vertical scroll bar
    for (int x : r.bankColWidths)
        sum += x;
    const QRect bank = rectOf(r, "msfgBank");
    QCOMPARE(bank.width(), sum);
    // right-aligned with the lines grid (and the file's band above it), not beyond it
    QCOMPARE(bank.left() + bank.width(), rectOf(r, "msfgMain").left() + rectOf(r, "msfgMain").width());
    QCOMPARE(bank.left(), 1280 * 15 - sum - 150);
    QCOMPARE(rectOf(r, "lblChart").width(), bank.left() - 150 - 30);
    QCOMPARE(rectOf(r, "lblChart").height(), 450);
    QCOMPARE(rectOf(r, "picChart").top(), bank.top() + 45 + 450);
    QCOMPARE(rectOf(r, "picChart").height(), bank.height() - 480);
    const QRect hs = rectOf(r, "HScrollChart");
    QCOMPARE(hs.left(), rectOf(r, "lblMin").left() + 600 + 60);
    QCOMPARE(hs.width(), int(std::nearbyint((bank.left() - hs.left() - 30) * 0.7)));
    QCOMPARE(rectOf(r, "cmdClose").width(), 750);
    QVERIFY(!r.controls.value("cmdBankCoordination").visible);
    QVERIFY(!r.controls.value("cmdReport").visible);
    QVERIFY(r.controls.value("cmdTzefi").visible);
    QCOMPARE(rectOf(r, "cmdTzefi").left() + 1000, rectOf(r, "cmdFind").left());
}

void TstLayout::linesGridGivesHeightToTheChart_data()
{
    QTest::addColumn<int>("heightPx");
    QTest::addColumn<int>("readablePx");   // the chart's least height
    QTest::newRow("roomy") << 768 << 97;
    QTest::newRow("614x432") << 432 << 97;
    QTest::newRow("smallest") << 420 << 97;
    QTest::newRow("more than half can give") << 420 << 300;
}

// The daily summary's chart box gets the height its chart needs to stay readable from the lines
// grid above it, where the even split leaves it lower: the two grids keep their height together,
// the lines grid at least half of its share.
void TstLayout::linesGridGivesHeightToTheChart()
{
    QFETCH(int, heightPx);
    QFETCH(int, readablePx);
    LayoutInput in = input(6, 614, heightPx);
    in.bankRowHeight0 = 270;
    const LayoutResult even = settled(in);
    in.chartReadableHeight = readablePx * 15;
    const LayoutResult r = settled(in);
    const auto height = [](const LayoutResult& l, const char* n) { return rectOf(l, n).height(); };
    const int share = height(even, "msfgMain");
    QCOMPARE(height(even, "msfgBank"), share);
    QCOMPARE(height(r, "msfgMain") + height(r, "msfgBank"), 2 * share);
    QVERIFY(height(r, "msfgMain") >= share / 2);
    const QString what = QStringLiteral("lines grid %1, day grid %2, chart %3 of %4 twips")
                             .arg(height(r, "msfgMain")).arg(height(r, "msfgBank")).arg(height(r, "picChart"))
                             .arg(readablePx * 15);
    if (height(even, "picChart") >= readablePx * 15)
        QVERIFY2(height(r, "msfgMain") == share, qPrintable(what));
    else
        QVERIFY2(height(r, "picChart") == readablePx * 15 || height(r, "msfgMain") == share - share / 2,
                 qPrintable(what));
    // the strip follows the lines grid
    QCOMPARE(rectOf(r, "frameButtons").top(), rectOf(r, "msfgMain").bottom() + 1 + 15);
}

void TstLayout::dayGridGivesWayToTheChart_data()
{
    QTest::addColumn<int>("widthPx");
    QTest::addColumn<int>("figureTwips");     // the figure columns' need
    QTest::addColumn<int>("readablePx");      // the chart's
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("shownColumns");    // of the day grid's seven
    QTest::addColumn<int>("besideColumns");   // the grid's width beside them: its frame and scroll bar
    QTest::addColumn<bool>("chartReadable");
    // With room for every column: the frame and a scroll bar's room as the lines grid keeps.
    QTest::newRow("1280, small figures") << 1280 << 0 << 300 << 365 << 7 << 80 + 270 << true;
    QTest::newRow("1024, small figures") << 1024 << 0 << 300 << 365 << 7 << 80 + 270 << true;
    // Giving way: exactly its frame (30) and its vertical scroll bar (240), none for a few days.
    QTest::newRow("1280, figures past 10^13") << 1280 << 2300 << 400 << 365 << 6 << 30 + 240 << true;
    QTest::newRow("1024, figures past 10^13") << 1024 << 2300 << 400 << 365 << 5 << 30 + 240 << true;
    QTest::newRow("1024, figures past 10^13, ten days") << 1024 << 2300 << 400 << 10 << 5 << 30 << true;
    // No room for both: the day and its income stay, the chart takes what is left.
    QTest::newRow("640, figures past 10^13") << 640 << 2300 << 400 << 365 << 3 << 30 + 240 << false;
}

// Beside a day grid of wide figures the chart band keeps the width its chart and its strip need:
// the grid shows as many whole columns as the rest of the width holds (from the day on, the day
// and its income always), no part of the next one, and scrolls sideways to the others; with the
// room for all of them it shows all.
void TstLayout::dayGridGivesWayToTheChart()
{
    QFETCH(int, widthPx);
    QFETCH(int, figureTwips);
    QFETCH(int, readablePx);
    QFETCH(int, days);
    QFETCH(int, shownColumns);
    QFETCH(int, besideColumns);
    QFETCH(bool, chartReadable);
    LayoutInput in = input(6, widthPx, 768);
    in.bankRowHeight0 = 480;
    in.figureWidths = FigureWidths{figureTwips, figureTwips, figureTwips + 150, 0};
    in.chartReadableWidth = readablePx * 15;
    in.chartTextHeight = 240;
    in.chartMinWidth = 200;
    in.chartMaxWidth = 300;
    in.chartCaptionWidth = 1500;
    in.bankFrameWidth = 30;
    in.bankScrollBarExtent = 240;
    in.bankRowsHeight = (days + 1) * 240;
    const LayoutResult r = settled(in);
    const QRect bank = rectOf(r, "msfgBank");
    const QRect chart = rectOf(r, "picChart");
    const QRect main = rectOf(r, "msfgMain");
    QCOMPARE(bank.left() + bank.width(), main.left() + main.width());
    QVERIFY(chart.left() + chart.width() <= bank.left());
    QCOMPARE(rectOf(r, "lblChart").width(), chart.width());
    // The grid as wide as its frame and a number of whole columns from the day on.
    QVector<int> ends{besideColumns};
    QStringList widths;
    for (int x : r.bankColWidths) {
        ends << ends.last() + x;
        widths << QString::number(x);
    }
    const qsizetype shown = ends.indexOf(bank.width());
    QVERIFY2(shown == shownColumns, qPrintable(QStringLiteral("%1 twips wide, the chart %2, columns %3")
                                                   .arg(bank.width()).arg(chart.width()).arg(widths.join(QLatin1Char(' ')))));
    // The strip's least: its texts, a bar of 40 pixels, and the gaps between them.
    const int least = std::max(readablePx * 15, 30 + 260 + 60 + 600 + 30 + 360 + 30 + 1500 + 60);
    QCOMPARE(chart.width() >= least, chartReadable);
    if (shown < r.bankColWidths.size() && shown > 3)   // no whole column more would leave the chart its least
        QVERIFY(chart.width() - r.bankColWidths[shown] < least);
}

void TstLayout::splitStripRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("differ");   // the balances differ: the remedies' strip
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("rows");   // of the strip: the left-hand group's and the chain's
    // The chains of the remedies' strip (nine buttons of 1000 twips) and of the daily summary
    // (ten) wrap into a third row where the strip is narrower than they are; the coordination's
    // (seven, the target date in the place of the hidden reset button) at 500 pixels.
    for (const auto& [w, rows, differRows, dayRows] :
         {std::tuple{1600, 1, 1, 1}, {1024, 1, 1, 1}, {640, 2, 3, 3}, {500, 3, 3, 3}}) {
        QTest::addRow("coordination %d", w) << 0 << false << w << rows;
        QTest::addRow("balances differ %d", w) << 0 << true << w << differRows;
        QTest::addRow("daily summary %d", w) << 6 << false << w << dayRows;
    }
}

// The split screens' strip keeps one row while its controls stand in it; otherwise the right-hand
// chain takes a second row (and a third and more where it is longer than the strip is wide), the
// grids give up the height, and no control of the strip stands on another or beyond the strip.
void TstLayout::splitStripRows()
{
    QFETCH(int, mode);
    QFETCH(bool, differ);
    QFETCH(int, w);
    QFETCH(int, rows);
    LayoutInput in = input(mode, w, 768);
    if (mode == 0 && !differ)
        in.controls["cmdIpus"].visible = false;
    if (differ) {
        in.controls["cmdGoToAutomaticCoordination"].visible = true;
        for (const char* n : {"cmdSubtractFromTzefi", "cmdClose", "cmdIpus"})
            in.controls[n].visible = true;
        for (const char* n : {"cmdReport", "cmdMonthReport"})
            in.controls[n].visible = false;
    }
    if (mode == 6) {
        for (const char* n : {"cmdSubtractFromTzefi", "cmdClose", "cmdIpus"})
            in.controls[n].visible = true;
        in.controls["wbMain"].visible = true;
    }
    in.controls["cmdCoordinate"].captionWidth = 600;
    const LayoutResult r = settled(in);
    QCOMPARE(r.stripRows, rows);
    QCOMPARE(rectOf(r, "frameButtons").height(), rows == 1 ? 440 : 900 + (rows - 2) * (375 + 15));
    const int stripWidth = rectOf(r, "frameButtons").width();
    const QStringList chain = {"cmdTzefi", "cmdSubtractFromTzefi", "cmdIpus", "cmdGoToIpusLine",
                               "cmdSetTargetDate", "cmdAdd", "cmdDel", "cmdMove", "cmdRefresh",
                               "cmdFind", "cmdClose"};
    QList<QPair<QString, QRect>> chainShown, groupShown;
    int lowestChainRow = 0;
    for (const QString& n : stripControlNames) {
        const Placement p = r.controls.value(n);
        if (!p.visible || p.twips.isEmpty())
            continue;
        QVERIFY2(p.twips.left() >= 0 && p.twips.left() + p.twips.width() <= stripWidth, qPrintable(n));
        if (chain.contains(n)) {
            const int row = rows == 1 ? 0 : (p.twips.top() - (30 + 375 + 15)) / (375 + 15);
            QVERIFY2(p.twips.top() == (rows == 1 ? 30 : 30 + 375 + 15 + row * (375 + 15)), qPrintable(n));
            lowestChainRow = std::max(lowestChainRow, row);
            chainShown.append({n, p.twips});
        } else {
            QVERIFY2(p.twips.top() + p.twips.height() <= 30 + 375, qPrintable(n));
            groupShown.append({n, p.twips});
        }
    }
    QVERIFY(!chainShown.isEmpty());
    QCOMPARE(lowestChainRow, std::max(0, rows - 2));
    for (const auto& [c, cr] : chainShown) {
        for (const auto& [g, gr] : groupShown)
            QVERIFY2(!cr.intersects(gr), qPrintable(c + " / " + g));
        for (const auto& [other, or_] : chainShown)
            QVERIFY2(other == c || !cr.intersects(or_), qPrintable(c + " / " + other));
    }
    if (mode == 0 && !differ)
        QVERIFY(rectOf(r, "cmdCoordinate").width() >= 600);
    // The panes below follow the strip.
    const QRect strip = rectOf(r, "frameButtons");
    if (mode == 6 || r.controls.value("msfgBank").visible)
        QCOMPARE(rectOf(r, "wbMain").top(), strip.top() + strip.height() + 20);
}

void TstLayout::nothingOverlapsOrLeaves_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    for (const QSize s : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QString sz = QString("%1x%2").arg(s.width()).arg(s.height());
        QTest::newRow(qPrintable("file dialog " + sz)) << 2 << 0 << s.width() << s.height();
        QTest::newRow(qPrintable("second copy bad lines " + sz)) << 4 << 3 << s.width() << s.height();
        QTest::newRow(qPrintable("second copy bank rows " + sz)) << 4 << 1 << s.width() << s.height();
    }
    // the smallest window, and a narrower strip whose chain takes a third row
    QTest::newRow("file dialog 600x420") << 2 << 0 << 600 << 420;
    QTest::newRow("file dialog 540x420") << 2 << 0 << 540 << 420;
}

void TstLayout::nothingOverlapsOrLeaves()
{
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(int, w);
    QFETCH(int, h);
    const LayoutResult r = settled(input(mode, w, h, type));
    const QRect window(0, 0, w * 15, h * 15);
    const QRect strip = rectOf(r, "frameButtons");
    const bool stripShown = r.controls.value("frameButtons").visible;
    QList<QPair<QString, QRect>> onWindow, inStrip;
    for (auto it = r.controls.cbegin(); it != r.controls.cend(); ++it) {
        if (!it.value().visible || it.value().twips.isEmpty())
            continue;
        if (stripControlNames.contains(it.key())) {
            if (stripShown)
                inStrip.append({it.key(), it.value().twips});
        } else {
            onWindow.append({it.key(), it.value().twips});
        }
    }
    for (const auto& [n, rc] : onWindow)
        QVERIFY2(window.contains(rc), qPrintable(n));
    for (const auto& [n, rc] : inStrip)
        QVERIFY2(QRect(QPoint(0, 0), strip.size()).contains(rc), qPrintable(n));
    for (const auto* list : {&onWindow, &inStrip}) {
        for (int i = 0; i < list->size(); ++i) {
            for (int j = i + 1; j < list->size(); ++j) {
                QVERIFY2(!list->at(i).second.intersects(list->at(j).second),
                         qPrintable(list->at(i).first + " / " + list->at(j).first));
            }
        }
    }
    QVERIFY(r.vertScrollBarIsVisible == (10 * 240 + 45 > rectOf(r, "msfgMain").height()));
}

void TstLayout::markedTotalsPlaces_data()
{
    QTest::addColumn<QRect>("band");
    QTest::addColumn<int>("inLeft");
    QTest::addColumn<int>("outLeft");
    QTest::addColumn<int>("inText");
    QTest::addColumn<int>("outText");
    QTest::addColumn<QRect>("in");
    QTest::addColumn<QRect>("out");
    QTest::addColumn<QRect>("count");
    // Columns of 1500 twips, the expense left of the income as in a right-to-left grid.
    QTest::newRow("lines' band") << QRect(150, 150, 12000, 300) << 7000 << 5500 << 0 << 0
                                 << QRect(7015, 150, 1395, 300) << QRect(5515, 150, 1410, 300)
                                 << QRect(270, 150, 5185, 300);
    QTest::newRow("bank's band, taller") << QRect(150, 6700, 12000, 450) << 7000 << 5500 << 0 << 0
                                         << QRect(7015, 6700, 1395, 450) << QRect(5515, 6700, 1410, 450)
                                         << QRect(270, 6700, 5185, 450);
    QTest::newRow("left to right: the count still left of both") << QRect(0, 0, 9000, 300) << 3000 << 4500
                                                                  << 0 << 0
                                                                  << QRect(3015, 0, 1395, 300)
                                                                  << QRect(4515, 0, 1410, 300)
                                                                  << QRect(120, 0, 2835, 300);
    QTest::newRow("no room for the count") << QRect(0, 0, 9000, 300) << 1500 << 0 << 0 << 0
                                           << QRect(1515, 0, 1395, 300) << QRect(15, 0, 1410, 300)
                                           << QRect(120, 0, 0, 300);
    // Texts that fit their columns keep the columns' places.
    QTest::newRow("texts that fit") << QRect(150, 150, 12000, 300) << 7000 << 5500 << 1395 << 1410
                                    << QRect(7015, 150, 1395, 300) << QRect(5515, 150, 1410, 300)
                                    << QRect(270, 150, 5185, 300);
    // A wider income total reaches left from its column's right edge; the expense total ends a
    // gap short of it and reaches as far left as its own text needs; the count gives way.
    QTest::newRow("wide income total") << QRect(150, 150, 12000, 300) << 7000 << 5500 << 2400 << 0
                                       << QRect(6010, 150, 2400, 300) << QRect(5515, 150, 405, 300)
                                       << QRect(270, 150, 5185, 300);
    QTest::newRow("both wide") << QRect(150, 150, 12000, 300) << 7000 << 5500 << 2400 << 2500
                               << QRect(6010, 150, 2400, 300) << QRect(3420, 150, 2500, 300)
                               << QRect(270, 150, 3090, 300);
    QTest::newRow("both wide, left to right") << QRect(0, 0, 12000, 300) << 3000 << 4500 << 2400 << 2500
                                              << QRect(935, 0, 2400, 300) << QRect(3425, 0, 2500, 300)
                                              << QRect(120, 0, 755, 300);
}

void TstLayout::markedTotalsPlaces()
{
    QFETCH(QRect, band);
    QFETCH(int, inLeft);
    QFETCH(int, outLeft);
    QFETCH(int, inText);
    QFETCH(int, outText);
    const MarkedTotalsPlaces p = mainwindow::markedTotalsPlaces(band, {inLeft, 1500, outLeft, 1500},
                                                                {inText, outText});
    QTEST(p.in, "in");
    QTEST(p.out, "out");
    QTEST(p.count, "count");
}

// The coordination screen's totals and counts as the layout places them: inside their band, apart,
// under their columns and wide enough for the widest texts they show, with or without the lines
// grid's scroll bar.
void TstLayout::markedTotalsInTheirBands_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rows");
    for (const QSize s : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QString sz = QString("%1x%2").arg(s.width()).arg(s.height());
        QTest::newRow(qPrintable(sz)) << s << 10;
        QTest::newRow(qPrintable(sz + " with the scroll bar")) << s << 200;
    }
}

void TstLayout::markedTotalsInTheirBands()
{
    QFETCH(QSize, size);
    QFETCH(int, rows);
    LayoutInput in = input(0, size.width(), size.height());
    in.mainRows = rows;
    const LayoutResult r = settled(in);
    QCOMPARE(r.vertScrollBarIsVisible, rows > 10);
    const QFontMetrics m(QApplication::font());
    const int amountWidth = m.horizontalAdvance("9,876,543.21") * 15;
    const int countWidth = std::max(m.horizontalAdvance(QString::fromUtf8("שורה אחת מסומנת")),
                                    m.horizontalAdvance(QString::fromUtf8("12 שורות מסומנות")))
                           * 15;
    const QRect grid = rectOf(r, "msfgMain");
    for (const auto& [band, names] :
         {std::pair{"lblFileName", std::array{"lblMainTotalIn", "lblMainTotalOut", "lblMainLinesSelected"}},
          std::pair{"lblBankInfo", std::array{"lblBankTotalIn", "lblBankTotalOut", "lblBankLinesSelected"}}}) {
        const QRect b = rectOf(r, band);
        const QRect inRect = rectOf(r, names[0]), outRect = rectOf(r, names[1]), count = rectOf(r, names[2]);
        for (const char* n : names) {
            QVERIFY2(r.controls.value(n).visible, n);
            QVERIFY2(b.contains(rectOf(r, n)), n);
        }
        QVERIFY(!inRect.intersects(outRect));
        QVERIFY(!count.intersects(inRect) && !count.intersects(outRect));
        // Right to left: the count, the expense, the income, each further right, on the grid.
        QVERIFY(count.right() < outRect.left() && outRect.right() < inRect.left());
        QVERIFY(grid.left() <= count.left() && inRect.right() <= grid.right());
        QVERIFY2(inRect.width() >= amountWidth && outRect.width() >= amountWidth,
                 qPrintable(QString("%1 %2 for %3").arg(inRect.width()).arg(outRect.width()).arg(amountWidth)));
        QVERIFY2(count.width() >= countWidth, qPrintable(QString("%1 for %2").arg(count.width()).arg(countWidth)));
    }
    // Under their columns: the income total starts where the expense total's column ends.
    const QVector<int>& w = r.mainColWidths;
    QCOMPARE(rectOf(r, "lblMainTotalIn").left() - rectOf(r, "lblMainTotalOut").left(), w[in.idx.colOut()]);
}

void TstLayout::applyToWidgets()
{
    QWidget window;
    auto* grid = new QFrame(&window);
    grid->setObjectName("msfgMain");
    auto* strip = new QFrame(&window);
    strip->setObjectName("frameButtons");
    auto* ok = new QPushButton(strip);
    ok->setObjectName("cmdIpus");
    auto* coord = new QPushButton(strip);
    coord->setObjectName("cmdCoordinate");
    auto* other = new QLabel(&window);
    other->setObjectName("notPlaced");
    other->setGeometry(1, 2, 3, 4);

    Placements p;
    p.insert("msfgMain", Placement{QRect(150, 450, 15000, 6000), true});
    p.insert("frameButtons", Placement{QRect(150, 6465, 15000, 900), true});
    p.insert("cmdIpus", Placement{QRect(13500, 420, 1005, 375), true});   // 67 px
    p.insert("cmdCoordinate", Placement{QRect(0, 0, 1000, 375), false});
    p.insert("lblMissing", Placement{QRect(0, 0, 10, 10), true});
    applyLayout(&window, p);
    QCOMPARE(grid->geometry(), QRect(10, 30, 1000, 400));
    QCOMPARE(strip->geometry(), QRect(10, 431, 1000, 60));
    QCOMPARE(ok->geometry(), QRect(900, 28, 67, 25));
    QVERIFY(coord->isHidden());
    QVERIFY(!ok->isHidden());
    QCOMPARE(other->geometry(), QRect(1, 2, 3, 4));

    const Placements back = readPlacements(&window);
    QCOMPARE(back.value("msfgMain").twips, QRect(150, 450, 15000, 6000));
    QVERIFY(!back.value("cmdCoordinate").visible);
    QVERIFY(!back.contains("notPlaced"));
    QCOMPARE(twipsToPixels(22.5), 2);   // half to even
    QCOMPARE(twipsToPixels(37.5), 2);
    QCOMPARE(twipsToPixels(52.5), 4);
}

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
