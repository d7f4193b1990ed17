// Every figure whole in the windows that show a file's amounts beside the main window, as the real
// program lays them out on a 1024x768 and a 1280x1024 screen, over a file of thirty lines of
// income and thirty of expense near the largest amount the program keeps (10^12 shekels), and as
// many bank rows, so that a kind's total reaches 3x10^13: the pages of the comparison, of the
// consolidation, of the period report and of the bank coordination's match proposals, the
// transfer dialog's grid with the largest amount typed, and the charts of the comparison, of the
// consolidation and of the daily summary. Each text of a page's cell that holds a figure stands
// inside its cell (the page measures its drawn text against the cell's box), each amount of the
// transfer grid takes no more room than its cell gives it in the cell's own font, and each figure
// of a chart's value axis stands whole in the chart's box, left of its plot. The windows are
// pictured in <build>/renders.
#include "support/CoordRun.h"
#include "support/Render.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace {

// A script for a page: every shown cell whose text holds a digit and stands (in part) outside
// the cell's box, or overflows it, is written to the body's data-cut as "text: text width / cell
// width"; "0:" when none does.
const QString kMeasureCells = QStringLiteral(
    "(function(){var cut=[],tds=document.querySelectorAll('td');"
    "for(var i=0;i<tds.length;i++){var td=tds[i];"
    "if(td.querySelector('td')||td.getClientRects().length==0)continue;"
    "var t=td.textContent.trim();if(!/[0-9]/.test(t))continue;"
    "var r=document.createRange();r.selectNodeContents(td);"
    "var a=r.getBoundingClientRect(),b=td.getBoundingClientRect();if(a.width==0)continue;"
    "if(a.left<b.left-0.5||a.right>b.right+0.5||td.scrollWidth>td.clientWidth+1)"
    "cut.push(t+': '+Math.round(a.width)+'/'+Math.round(b.width));}"
    "document.body.setAttribute('data-cut',cut.length+':'+cut.join(' | '));})()");

enum class Window {
    Comparison, Consolidation, PeriodReport, Matches, Transfer, ComparisonCharts, ConsolidationGraphs, DailySummary
};

} // namespace

class tst_windowfigures_e2e : public QObject {
    Q_OBJECT
private slots:
    void figuresWhole_data();
    void figuresWhole();
};

void tst_windowfigures_e2e::figuresWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Window>("window");
    for (const QSize& screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::newRow(size + ", the comparison") << screen << Window::Comparison;
        QTest::newRow(size + ", the consolidation") << screen << Window::Consolidation;
        QTest::newRow(size + ", the period report") << screen << Window::PeriodReport;
        QTest::newRow(size + ", the matches") << screen << Window::Matches;
        QTest::newRow(size + ", the transfer") << screen << Window::Transfer;
        QTest::newRow(size + ", the comparison's charts") << screen << Window::ComparisonCharts;
        QTest::newRow(size + ", the consolidation's graphs") << screen << Window::ConsolidationGraphs;
        QTest::newRow(size + ", the daily summary's graph") << screen << Window::DailySummary;
    }
}

void tst_windowfigures_e2e::figuresWhole()
{
    QFETCH(QSize, screen);
    QFETCH(Window, window);
    // The daily summary sums a day's lines: all of them on one day.
    const QString oneDay = window == Window::DailySummary
                               ? QStringLiteral("UPDATE dunmar SET date = '2024-03-07' WHERE date > '2024-03-05';")
                               : QString();
    testsupport::CoordRun run(testsupport::largeBankRows(30), testsupport::largeLines(30) + oneDay);
    run.screen = screen;
    QFile ini(run.env.prog + QStringLiteral("/merge.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[files]\nfile1=%1\n").arg(run.cfx).toUtf8());
    ini.close();
    const QString bankPage = QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
    const QString tag = QString(QTest::currentDataTag()).section(QLatin1Char(','), 1).trimmed()
                            .remove(QLatin1Char('\'')).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString shot = testsupport::rendersDir()
                         + QStringLiteral("/windowfigures-%1-%2x%3.png").arg(tag).arg(screen.width()).arg(screen.height());
    const QString measured = run.path(QStringLiteral("measured.txt"));
    QStringList actions;
    const auto measurePage = [&](const QString& form, const QString& view) {
        actions << QStringLiteral("js %1 %2").arg(view, kMeasureCells) << QStringLiteral("waitpage %1 data-cut=").arg(view)
                << QStringLiteral("shot %1 %2").arg(form, shot) << QStringLiteral("page %1 %2").arg(view, measured);
    };
    switch (window) {
    case Window::Comparison:
        actions << QStringLiteral("menu mnuCompare") << QStringLiteral("waitpage wbReport_1 data-shown=\"1\"");
        measurePage(QStringLiteral("frmCompare"), QStringLiteral("wbReport_1"));
        actions << QStringLiteral("click cmdClose");
        break;
    case Window::Consolidation:
        actions << QStringLiteral("menu mnuOpenBankReport") << QStringLiteral("waitfile ") + bankPage
                << QStringLiteral("waitpage wb tstdate");
        measurePage(QStringLiteral("frmBankReportMain"), QStringLiteral("wb"));
        break;
    case Window::PeriodReport:
        actions << QStringLiteral("menu mnuOpenMonthKindReport")
                << QStringLiteral("click optKindsOrTypes1");   // enabled once the pages are ready
        measurePage(QStringLiteral("frmMonthReportMain"), QStringLiteral("wbReport1"));
        actions << QStringLiteral("click frmMonthReportMain/cmdClose");
        break;
    case Window::Matches:
        actions << QStringLiteral("click cmdBankCoordination") << QStringLiteral("click cmdGo")
                << QStringLiteral("window frmMatches") << QStringLiteral("gone frmWaitMessage")
                << QStringLiteral("focus cmdRefreshMatches");
        measurePage(QStringLiteral("frmMatches"), QStringLiteral("wb"));
        break;
    case Window::Transfer:
        actions << QStringLiteral("menu mnuOpenBankReport") << QStringLiteral("waitfile ") + bankPage
                << QStringLiteral("click cmdTransfer") << QStringLiteral("window frmTransfer")
                << QStringLiteral("focus msfg");
        for (int i = 0; i < 5; ++i)
            actions << QStringLiteral("key Tab");
        actions << QStringLiteral("type 999999999999.99") << QStringLiteral("key Tab")
                << QStringLiteral("shot frmTransfer ") + shot << QStringLiteral("geometry msfg ") + measured
                << QStringLiteral("click cmdCancel");
        break;
    case Window::ComparisonCharts:
    case Window::ConsolidationGraphs:
    case Window::DailySummary:
        break;   // their charts are measured below
    }
    QStringList charts;   // the chart boxes, each measured into <name>.txt, the last also into measured.txt
    QString chartWindow;
    QStringList grids;    // grids beside the charts, measured into <name>.txt
    switch (window) {
    case Window::ComparisonCharts:
        actions << QStringLiteral("menu mnuCompare") << QStringLiteral("waitpage wbReport_1 data-shown=\"1\"");
        charts << QStringLiteral("picChartOut_1") << QStringLiteral("picChartIn_1");
        chartWindow = QStringLiteral("frmCompare");
        break;
    case Window::ConsolidationGraphs:
        actions << QStringLiteral("menu mnuOpenBankReport") << QStringLiteral("waitfile ") + bankPage
                << QStringLiteral("waitpage wb tstdate") << QStringLiteral("click cmdShowGraphpane");
        charts << QStringLiteral("picTotalGraph") << QStringLiteral("picSeparateGraphs");
        chartWindow = QStringLiteral("frmBankReportMain");
        break;
    case Window::DailySummary:
        actions << QStringLiteral("menu mnuDailySummary");
        charts << QStringLiteral("picChart");
        grids << QStringLiteral("msfgBank");
        chartWindow = QStringLiteral("דונמר - coord");
        break;
    default:
        break;
    }
    if (!charts.isEmpty()) {
        for (const QString& chart : charts)
            actions << QStringLiteral("chart %1 %2").arg(chart, run.path(chart + QStringLiteral(".txt")));
        for (const QString& grid : grids)
            actions << QStringLiteral("geometry %1 %2").arg(grid, run.path(grid + QStringLiteral(".txt")));
        actions << QStringLiteral("shot %1 %2").arg(chartWindow, shot)
                << QStringLiteral("chart %1 %2").arg(charts.last(), measured);
    }
    run.start(actions);
    QVERIFY2(run.waitForFile(QStringLiteral("measured.txt")), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    const QString text = run.read(QStringLiteral("measured.txt"));
    qInfo("rendered %s", qPrintable(shot));
    for (const QString& chart : charts) {
        const QMap<QString, QRect> at = testsupport::ProgramRun::rectLines(run.read(chart + QStringLiteral(".txt")));
        const QRect box = at.value(QStringLiteral("widget")), plot = at.value(QStringLiteral("plot"));
        QVERIFY2(at.contains(QStringLiteral("figure8")), qPrintable(chart + QStringLiteral(" shows no value axis")));
        QVERIFY2(at.contains(QStringLiteral("plot")), qPrintable(chart + QStringLiteral(" shows no chart")));
        for (auto it = at.cbegin(); it != at.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String("figure")))
                continue;
            const QString what = QStringLiteral("%1: %2 at %3 in the box at %4, the plot at %5")
                                     .arg(chart, it.key(), testsupport::ProgramRun::rectText(it.value()),
                                          testsupport::ProgramRun::rectText(box), testsupport::ProgramRun::rectText(plot));
            QVERIFY2(box.contains(it.value()) && it.value().right() < plot.left(), qPrintable(what));
        }
    }
    for (const QString& grid : grids) {
        // The day grid: the day's income, expense, movement, balance and distance from the credit;
        // beside the chart it scrolls sideways to the columns it has no room for.
        const QMap<QString, QRect> at = testsupport::ProgramRun::rectLines(run.read(grid + QStringLiteral(".txt")));
        QVERIFY2(at.contains(QStringLiteral("text1,2")), qPrintable(grid + QStringLiteral(" shows no day")));
        const QStringList cut = testsupport::ProgramRun::cutCellTexts(
            at, {2, 3, 4, 5, 6}, testsupport::ProgramRun::BeyondEdge::ScrolledOutOfView);
        QVERIFY2(cut.isEmpty(), qPrintable(grid + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
    }
    if (!charts.isEmpty())
        return;
    if (window == Window::Transfer) {
        const QMap<QString, QRect> at = testsupport::ProgramRun::rectLines(text);
        QVERIFY2(at.contains(QStringLiteral("text2,5")) && at.contains(QStringLiteral("text6,4")), qPrintable(text));
        const QStringList cut = testsupport::ProgramRun::cutCellTexts(at, {4, 5});
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        return;
    }
    // The page shows figures of twelve digits and more, and every one of them whole.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral(">-?[0-9]{1,3}(,[0-9]{3}){3}"))), qPrintable(text.left(2000)));
    const int at = text.indexOf(QStringLiteral("data-cut=\""));
    QVERIFY(at >= 0);
    const QString cut = text.mid(at + 10, text.indexOf(QLatin1Char('"'), at + 10) - at - 10);
    QVERIFY2(cut == QStringLiteral("0:"), qPrintable(cut));
}

QTEST_MAIN(tst_windowfigures_e2e)
#include "tst_windowfigures_e2e.moc"
