// The daily summary in the real program, driven by its test script: the Reports command turns
// the bank grid into the day grid, where a day without lines carries the balance before it, and a
// day link in the page of the main window's browser selects the row of its own day.
#include "support/CoordRun.h"
#include "support/Fixtures.h"
#include "support/Render.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "model/GridSetup.h"

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>

class tst_dailysummary_e2e : public QObject {
    Q_OBJECT
private slots:
    void dayGridThroughTheProgram();
    void doubleClickStartsARefusedDetailCopy();
    void dayLinkSelectsItsOwnDay();
    void chartBandReadable_data();
    void chartBandReadable();
    void dayKeptAfterAMonthlyReport();
    void storedAmountsShowTheirOwnDigitsRounded();
};

void tst_dailysummary_e2e::dayGridThroughTheProgram()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QString dump = run.path(QStringLiteral("days.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("grid msfgBank ") + dump},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    // The dump is written once the day grid shows: its headings and 31 days.
    const auto dumpedRows = [&run] { return int(run.read(QStringLiteral("days.txt")).count(QLatin1Char('\n'))); };
    QVERIFY2(run.waitFor([&] {
        return dumpedRows() >= 33 || run.process.state() != QProcess::Running;
    }) && dumpedRows() >= 33,
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QStringList rows = run.read(QStringLiteral("days.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 1 + 1 + 31);   // widths, headings, 1 .. 31 March
    const QStringList second = rows[3].split(QLatin1Char('\t'));
    QVERIFY2(second.contains(QStringLiteral("02/03/2024")), qPrintable(rows[3]));
    QVERIFY2(second.contains(QStringLiteral("7,500.00")), qPrintable(rows[3]));
}

// The double click on a day starts the `detail` copy of that day; this edition refuses it, the
// copy ends at once, and the main window stays usable (it answers a refresh and a dump after).
void tst_dailysummary_e2e::doubleClickStartsARefusedDetailCopy()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("dblclick msfgBank 5"),
                       QStringLiteral("reload"),
                       // The dump waits for the reload to end.
                       QStringLiteral("dump ") + run.path(QStringLiteral("main.txt")),
                       QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("days.txt"))},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.waitFor([&] { return run.messages().contains(QStringLiteral("wrong option")); }),
             qPrintable(run.messages()));
    // The window still reloads and shows its days.
    QVERIFY2(run.waitFor([&] { return run.read(QStringLiteral("days.txt")).contains(QStringLiteral("05/03/2024")); }),
             qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

// The browser of the main window is made by the coordination (here the visual one that a failed
// download leads to). Back on the full screen, the daily summary shows a page with day links in
// it: a link selects the row of its date and the page stays, also after links to no day of the
// file or with no date.
void tst_dailysummary_e2e::dayLinkSelectsItsOwnDay()
{
    testsupport::CoordRun run;
    const QString page = run.path(QStringLiteral("links.html"));
    QFile f(page);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"(<html><body><p>day-links</p>
<a id="d15" href="blabla15/03/2024">15</a>
<a id="late" href="blabla15/04/2024">late</a>
<a id="nodate" href="blabla15/03/2024x">no date</a>
<a id="d20" href="BLABLA20/03/2024">20</a>
</body></html>)");
    f.close();
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("property cmdBankCoordination text יציאה"),
               QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("property cmdBankCoordination text התאמת בנק"),
               QStringLiteral("menu mnuDailySummary"),
               QStringLiteral("browse wbMain ") + page,
               QStringLiteral("waitpage wbMain day-links"),
               QStringLiteral("js wbMain document.getElementById('d15').click()"),
               QStringLiteral("property msfgBank Row 15"),
               QStringLiteral("js wbMain document.getElementById('late').click()"),
               QStringLiteral("js wbMain document.getElementById('nodate').click()"),
               QStringLiteral("js wbMain document.getElementById('d20').click()"),
               QStringLiteral("property msfgBank Row 20"),
               QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("days.txt")),
               QStringLiteral("page wbMain ") + run.path(QStringLiteral("after.html")),
               // The close command leaves the daily summary first; the close word waits until
               // the full screen is loaded again (a word that comes during a load is ignored).
               QStringLiteral("click cmdClose"),
               QStringLiteral("property cmdClose text סגור"),
               QStringLiteral("dump ") + run.path(QStringLiteral("full.txt"))},
              QStringLiteral("closed"));
    QVERIFY(run.finished());
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    const auto days = run.grid(QStringLiteral("days.txt"));
    // widths, headings, then the day rows from 1 March.
    QVERIFY(days.size() > 22);
    QCOMPARE(days[1 + 15].value(1), QStringLiteral("15/03/2024"));
    QCOMPARE(days[1 + 20].value(1), QStringLiteral("20/03/2024"));
    QVERIFY(run.read(QStringLiteral("after.html")).contains(QStringLiteral("day-links")));
}

// The chart band on a 1024x768 and a 1280x1024 screen, beside the day grid of a small file and
// of one whose days sum to 3x10^13: the scale's numbers "15" and "365" are drawn whole in their
// labels, clear of the caption "גרף יתרה 60 יום", of the scroll bar and of the chart below; the
// strip is wholly inside the window; the chart keeps its title whole, a value axis and a plot
// wide enough for its fifteen slanted dates; the day grid shows each figure whole, the columns it
// has no room for out of view (it scrolls sideways to them) rather than cut at its edge.
void tst_dailysummary_e2e::chartBandReadable_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("extraLines");
    // Thirty incomes near 10^12 on one day, thirty expenses on another: balances past 3x10^13.
    const QString large = testsupport::largeLines(30)
                          + QStringLiteral("UPDATE dunmar SET date = '2024-03-07' WHERE date > '2024-03-05' "
                                           "AND \"in\" > 1000000;"
                                           "UPDATE dunmar SET date = '2024-03-09' WHERE date > '2024-03-05' "
                                           "AND out > 1000000;");
    for (const QSize& screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::newRow(size + ", small figures") << screen << QString();
        QTest::newRow(size + ", figures past 10^13") << screen << large;
    }
}

void tst_dailysummary_e2e::chartBandReadable()
{
    QFETCH(QSize, screen);
    QFETCH(QString, extraLines);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data, testsupport::fixtureText(QStringLiteral("basic.sql")) + extraLines, QStringLiteral("days.cfx"));
    const QStringList labels{QStringLiteral("lblChart"), QStringLiteral("lblMin"), QStringLiteral("lblMax"),
                             QStringLiteral("HScrollChart"), QStringLiteral("msfgBank")};
    QStringList script{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - days"), QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("days.txt")),
                       // once the chart is drawn
                       QStringLiteral("chart picChart ") + run.path(QStringLiteral("picChart.txt"))};
    for (const QString& name : labels)
        script << QStringLiteral("geometry %1 %2").arg(name, run.path(name + QStringLiteral(".txt")));
    const QString tag = QString(QTest::currentDataTag()).remove(QLatin1Char('^')).replace(QLatin1String(", "), QLatin1String("-"))
                            .replace(QLatin1Char(' '), QLatin1Char('-'));
    script << QStringLiteral("shot דונמר - days ") + testsupport::rendersDir() + QStringLiteral("/dailysummary-%1.png").arg(tag)
           << QStringLiteral("text lblChart ") + run.path(QStringLiteral("done.txt"));
    QVERIFY(run.start(script, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")},
                               {QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)}}));
    const QString last = run.path(QStringLiteral("done.txt"));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(last) || run.process.state() != QProcess::Running
               || run.messages().contains(QStringLiteral("script: cannot"));
    }) && QFile::exists(last), qPrintable(run.messages()));

    QMap<QString, QMap<QString, QRect>> at;
    for (const QString& name : labels + QStringList{QStringLiteral("picChart")})
        at[name] = testsupport::ProgramRun::rectLines(run.read(name + QStringLiteral(".txt")));
    const auto show = &testsupport::ProgramRun::rectText;
    const QRect window = at[QStringLiteral("lblChart")].value(QStringLiteral("window"));
    const QRect strip = at[QStringLiteral("lblChart")].value(QStringLiteral("widget"));
    const QRect caption = at[QStringLiteral("lblChart")].value(QStringLiteral("text"));
    const QRect bar = at[QStringLiteral("HScrollChart")].value(QStringLiteral("widget"));
    const QRect chart = at[QStringLiteral("picChart")].value(QStringLiteral("widget"));
    QVERIFY2(window.contains(strip), qPrintable(show(strip)));
    QVERIFY2(strip.contains(caption) && !caption.intersects(bar),
             qPrintable(QStringLiteral("the caption at %1 in the strip at %2, the scroll bar at %3")
                            .arg(show(caption), show(strip), show(bar))));
    for (const QString& name : {QStringLiteral("lblMin"), QStringLiteral("lblMax")}) {
        const QRect label = at[name].value(QStringLiteral("widget"));
        const QRect text = at[name].value(QStringLiteral("text"));
        const QString what = QStringLiteral("%1 at %2, its text at %3, the caption at %4, the chart at %5")
                                 .arg(name, show(label), show(text), show(caption), show(chart));
        QVERIFY2(!text.isEmpty() && label.contains(text), qPrintable(what));
        QVERIFY2(!text.intersects(caption) && !text.intersects(chart) && !text.intersects(bar), qPrintable(what));
        QVERIFY2(window.contains(label), qPrintable(what));
    }

    // The chart: its title, the figures of its value axis left of the plot, the plot.
    const QMap<QString, QRect>& drawn = at[QStringLiteral("picChart")];
    const QRect title = drawn.value(QStringLiteral("title"));
    const QRect plot = drawn.value(QStringLiteral("plot"));
    const QString where = QStringLiteral("the chart at %1: its title at %2, its plot at %3")
                              .arg(show(chart), show(title), show(plot));
    QVERIFY2(!title.isEmpty() && chart.contains(title) && title.bottom() < plot.top(), qPrintable(where));
    QVERIFY2(drawn.contains(QStringLiteral("figure0")) && drawn.contains(QStringLiteral("figure8")), qPrintable(where));
    for (int i = 0; i <= 8; ++i) {
        const QRect figure = drawn.value(QStringLiteral("figure%1").arg(i));
        QVERIFY2(chart.contains(figure) && figure.right() < plot.left(),
                 qPrintable(where + QStringLiteral(", figure %1 at %2").arg(i).arg(show(figure))));
    }
    // Fifteen dates slanted at 45 degrees under the plot, a fourteenth of it apart: 15 pixels
    // apart, the digits of one stay clear of the next.
    QVERIFY2(plot.width() >= 14 * 15, qPrintable(where));

    // The day grid beside it: each figure whole in its cell, its cell in view or out of it.
    const QMap<QString, QRect>& grid = at[QStringLiteral("msfgBank")];
    const QRect view = grid.value(QStringLiteral("viewport"));
    QVERIFY2(!chart.intersects(at[QStringLiteral("msfgBank")].value(QStringLiteral("widget"))), qPrintable(where));
    const QStringList cut = testsupport::ProgramRun::cutCellTexts(
        grid, {1, 2, 3, 4, 5, 6}, testsupport::ProgramRun::BeyondEdge::ScrolledOutOfView);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // The day and its income read first, from the right.
    for (const char* cell : {"cell2,1", "cell2,2"}) {
        const QRect c = grid.value(QLatin1String(cell));
        QVERIFY2(c.left() >= view.left() && c.right() <= view.right(), qPrintable(QLatin1String(cell) + show(c)));
    }
}

// The monthly report opened from the daily summary's strip, then closed: the day grid stays on
// the day it showed (the reset day, 05/03/2024, where the daily summary opens).
void tst_dailysummary_e2e::dayKeptAfterAMonthlyReport()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("property msfgBank Row 5"),
                       QStringLiteral("click cmdMonthReport"), QStringLiteral("window frmMonthReportMain"),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("click frmMonthReportMain/cmdClose"),
                       QStringLiteral("focus msfgMain"),   // once the main window takes commands again
                       QStringLiteral("property msfgBank Row 5"),
                       QStringLiteral("text lblBankInfo ") + run.path(QStringLiteral("after.txt"))},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.waitFor([&] {
        return QFile::exists(run.path(QStringLiteral("after.txt")))
               || run.messages().contains(QStringLiteral("script: cannot"));
    }), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

// Amounts stored with parts of an agora (agora-digits.sql): the main grid and the day grid show
// each rounded from the digits it was typed with, halves away from zero (1.005 is 1.01 though
// the double is 1.00499...; 777,239,042,415.5549 is ...415.55 though times 100 the double
// carries to ...56), a text amount from its own digits, and less than half an agora as 0.00
// without a minus.
void tst_dailysummary_e2e::storedAmountsShowTheirOwnDigitsRounded()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("agora-digits.sql"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - agora-digits"),
                       QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("main.txt")),
                       QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("days.txt"))},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    // The dump is written once the day grid shows its days, up to the last line's.
    QVERIFY2(run.waitFor([&] {
        return run.read(QStringLiteral("days.txt")).contains(QStringLiteral("09/03/2024"))
               || run.process.state() != QProcess::Running;
    }) && run.read(QStringLiteral("days.txt")).contains(QStringLiteral("09/03/2024")),
             qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    // detail, income, expense, balance
    const QList<QStringList> lines{
        {QStringLiteral("הכנסה 1.005"), QStringLiteral("1.01"), QStringLiteral("0.00"), QStringLiteral("1.01")},
        {QStringLiteral("הוצאה 0.285"), QStringLiteral("0.00"), QStringLiteral("0.29"), QStringLiteral("0.72")},
        {QStringLiteral("הכנסה 2.675"), QStringLiteral("2.68"), QStringLiteral("0.00"), QStringLiteral("3.40")},
        {QStringLiteral("הכנסה 250.505"), QStringLiteral("250.51"), QStringLiteral("0.00"), QStringLiteral("253.91")},
        {QStringLiteral("הכנסה גדולה"), QStringLiteral("777,239,042,415.55"), QStringLiteral("0.00"),
         QStringLiteral("777,239,042,669.46")},
        {QStringLiteral("הוצאה גדולה"), QStringLiteral("0.00"), QStringLiteral("777,239,042,415.55"),
         QStringLiteral("253.91")},
        {QStringLiteral("הכנסה כטקסט"), QStringLiteral("1.01"), QStringLiteral("0.00"), QStringLiteral("254.92")},
        {QStringLiteral("הוצאה כטקסט"), QStringLiteral("0.00"), QStringLiteral("12.00-"), QStringLiteral("266.92")},
        {QStringLiteral("הכנסה זעירה"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("266.92")},
        {QStringLiteral("הוצאה זעירה"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("266.92")}};
    const QStringList main = run.read(QStringLiteral("main.txt")).split(QLatin1Char('\n'));
    for (const QStringList& line : lines) {
        QStringList cells;
        for (const QString& row : main)
            if (row.split(QLatin1Char('\t')).value(model::colDetail) == line[0])
                cells = row.split(QLatin1Char('\t'));
        QVERIFY2(!cells.isEmpty(), qPrintable(line[0]));
        const QStringList shown{cells.value(model::colDetail), cells.value(model::colIn),
                                cells.value(model::colOut), cells.value(model::colBalance)};
        QCOMPARE(shown, line);
    }

    // day, income, expense, balance
    const QList<QStringList> days{
        {QStringLiteral("02/03/2024"), QStringLiteral("1.01"), QStringLiteral("0.29"), QStringLiteral("0.72")},
        {QStringLiteral("04/03/2024"), QStringLiteral("253.19"), QStringLiteral("0.00"), QStringLiteral("253.91")},
        {QStringLiteral("06/03/2024"), QStringLiteral("777,239,042,415.55"), QStringLiteral("777,239,042,415.55"),
         QStringLiteral("253.91")},
        {QStringLiteral("08/03/2024"), QStringLiteral("1.01"), QStringLiteral("12.00-"), QStringLiteral("266.92")},
        {QStringLiteral("09/03/2024"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("266.92")}};
    const QStringList dayRows = run.read(QStringLiteral("days.txt")).split(QLatin1Char('\n'));
    for (const QStringList& day : days) {
        QStringList cells;
        for (const QString& row : dayRows)
            if (row.split(QLatin1Char('\t')).contains(day[0]))
                cells = row.split(QLatin1Char('\t'));
        QVERIFY2(!cells.isEmpty(), qPrintable(day[0]));
        const qsizetype at = cells.indexOf(day[0]);   // the day's column; its balance stands after its net
        const QStringList shown{cells.value(at), cells.value(at + 1), cells.value(at + 2), cells.value(at + 4)};
        QCOMPARE(shown, day);
    }
}

QTEST_GUILESS_MAIN(tst_dailysummary_e2e)
#include "tst_dailysummary_e2e.moc"
