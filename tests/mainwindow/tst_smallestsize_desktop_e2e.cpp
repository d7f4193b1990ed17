// The daily summary, the consolidation window and the period report window at the smallest size
// each takes, and at a small size a user may choose (614x432), as a user's desktop shows them: the
// real program on a plain X11 desktop, the window made smaller through the window manager as a
// drag of its frame does, the screen pictured from outside. The window keeps to its smallest size;
// every button of the daily summary's strip stands whole inside the strip and the window, apart
// from the others; the chart keeps three figures of its value axis or more, apart and inside it;
// every button of the consolidation's task pane stands whole across the pane, in view or within
// the reach of its scroll bar, and the page's headings strip has no scroll bar of its own; the
// period report's buttons, its task pane's controls and its two pages stand whole and apart, the
// list shows entries and the report its names beside the total's and the first period's figures,
// rows of them. Pictures in <build>/renders.
#include "support/DesktopWindows.h"
#include "support/Fixtures.h"
#include "support/PlainDesktop.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>

#include <unistd.h>

namespace {

using Rects = QMap<QString, QRect>;

// The smallest sizes the two windows take.
const QSize kMainSmallest(600, 420);
const QSize kConsolidationSmallest(560, 400);
const QSize kPeriodReportSmallest(600, 400);
// What a user asks for: the window manager's smallest, or a small window of a small screen.
const QSize kAskSmallest(1, 1);
const QSize kUsersChoice(614, 432);

// The buttons of the daily summary's strip, its right-hand chain and its left-hand group.
const QStringList kDayButtons{QStringLiteral("cmdTzefi"), QStringLiteral("cmdSubtractFromTzefi"),
                              QStringLiteral("cmdClose"),  QStringLiteral("cmdFind"),
                              QStringLiteral("cmdRefresh"), QStringLiteral("cmdMove"),
                              QStringLiteral("cmdDel"),    QStringLiteral("cmdAdd"),
                              QStringLiteral("cmdGoToIpusLine"), QStringLiteral("cmdMonthReport")};

// The task pane's buttons, top to bottom, that no control of the main window shares a name with
// (the add, monthly and exit buttons, which do, stand in the same groups between them).
const QStringList kPaneButtons{
    QStringLiteral("cmdRemove"),      QStringLiteral("cmdSaveInIni"),  QStringLiteral("cmdShow"),
    QStringLiteral("cmdWeekReport"),  QStringLiteral("cmdDayReport"),  QStringLiteral("cmdTransfer"),
    QStringLiteral("chkShowIncomeAndExpenseCols"), QStringLiteral("chkShowGraphs"),
    QStringLiteral("cmdExport"),      QStringLiteral("cmdPrintPreview")};

// Run in the consolidation page once it is complete: the headings strip's scroll bars (the
// differences of its outer and inner sizes) and the width it and the sums show of their tables,
// into the body's data-strip.
const char* const kHeadingsStrip =
    "(function(){function go(){if(document.readyState!='complete'){setTimeout(go,50);return;}"
    "requestAnimationFrame(function(){var s=document.querySelector('#divscr #sums'),h=document.querySelector('#divscr #hdrs');"
    "document.body.setAttribute('data-strip',[h.offsetWidth-h.clientWidth,h.offsetHeight-h.clientHeight,"
    "h.clientWidth,s.clientWidth].join(','));});}go();})()";

// The script's actions that have the program tell where each named widget stands, and what it
// told, by name.
QStringList geometryActions(testsupport::ProgramRun& run, const QStringList& names)
{
    QStringList actions;
    for (const QString& name : names)
        actions << QStringLiteral("geometry %1 %2").arg(name, run.path(name + QStringLiteral(".txt")));
    return actions;
}

QMap<QString, Rects> toldGeometries(testsupport::ProgramRun& run, const QStringList& names)
{
    QMap<QString, Rects> at;
    for (const QString& name : names)
        at[name] = testsupport::ProgramRun::rectLines(run.read(name + QStringLiteral(".txt")));
    return at;
}

// What is wrong with the figures of a chart's value axis (from its "chart" or "geometry" file):
// fewer than three, one outside the chart or not left of its plot, one over another. Empty when
// all hold.
QString figuresApart(const Rects& drawn, const QRect& chart)
{
    const auto show = &testsupport::ProgramRun::rectText;
    const QRect plot = drawn.value(QStringLiteral("plot"));
    QVector<QRect> figures;
    for (int i = 0; drawn.contains(QStringLiteral("figure%1").arg(i)); ++i)
        figures << drawn.value(QStringLiteral("figure%1").arg(i));
    const QString where = QStringLiteral("the chart at %1, its plot at %2").arg(show(chart), show(plot));
    if (figures.size() < 3)
        return where + QStringLiteral(": %1 figures").arg(figures.size());
    for (int i = 0; i < figures.size(); ++i) {
        const QString figure = where + QStringLiteral(", figure %1 at %2").arg(i).arg(show(figures[i]));
        if (!chart.contains(figures[i]) || figures[i].right() >= plot.left())
            return figure;
        for (int j = i + 1; j < figures.size(); ++j)
            if (figures[i].intersects(figures[j]))
                return figure + QStringLiteral(" over ") + show(figures[j]);
    }
    return {};
}

// The data rows: both screens, each window asked for its smallest and for the user's choice.
void addSizeRows()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("asked");
    for (const QSize& screen : testsupport::PlainDesktop::testScreens()) {
        const QByteArray name = testsupport::PlainDesktop::screenName(screen);
        QTest::newRow(name + ", smallest") << screen << kAskSmallest;
        QTest::newRow(name + ", 614x432") << screen << kUsersChoice;
    }
}

// A run of the program on a plain desktop of its own whose window the test makes smaller from
// outside, as a user's drag of its frame does, while the script waits for "resized.txt"; the
// script ends waiting for "seen.txt", written once the test has pictured the screen.
struct SmallerWindowRun {
    explicit SmallerWindowRun(testsupport::PlainDesktop& desktop) : desktop(desktop) {}

    // Starts the program with the script on the desktop; false when the program did not start.
    bool start(const QStringList& script, const QString& today)
    {
        windows.emplace(desktop.display());
        return windows->connected()
               && run.start(script + QStringList{QStringLiteral("waitfile ") + run.path(QStringLiteral("seen.txt"))},
                            {{QStringLiteral("DUNMAR_TODAY"), today},
                             {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                             {QStringLiteral("DISPLAY"), desktop.display()}});
    }
    // Waits for the window of that title, asks the window manager for the size, waits until the
    // window has taken the size it keeps (no smaller than its smallest) and lets the script go
    // on; that size (empty when the window did not show).
    QSize makeSmaller(const QString& title, const QSize& asked, const QSize& smallest)
    {
        std::uint32_t window = 0;
        if (!run.waitFor([&] { return (window = windows->managedNormalWindow(title)) != 0; }))
            return {};
        windows->resize(window, asked);
        QSize now;
        testsupport::waitUntil([&] { return (now = windows->size(window)) == asked.expandedTo(smallest); });
        QFile(run.path(QStringLiteral("resized.txt"))).open(QIODevice::WriteOnly);
        return now;
    }
    // Waits until the script has written that file (false when it stopped first).
    bool waitForFile(const QString& name)
    {
        const QString path = run.path(name);
        return run.waitFor([&] {
            return QFile::exists(path) || run.process.state() != QProcess::Running
                   || run.messages().contains(QStringLiteral("script: cannot"));
        }) && QFile::exists(path);
    }
    // Keeps a picture of the screen under that name and lets the script end.
    void picture(const QString& name)
    {
        testsupport::PlainDesktop::keepPicture(desktop.picture(), name);
        QFile(run.path(QStringLiteral("seen.txt"))).open(QIODevice::WriteOnly);
    }

    testsupport::PlainDesktop& desktop;
    std::optional<testsupport::DesktopWindows> windows;
    testsupport::ProgramRun run;
};

// The period report window's controls: the row of buttons above (but Close, whose name a button
// of the main window shares), the task pane and the pane's own, and the shown report and list.
const QStringList kReportTopRow{QStringLiteral("cmdSave"), QStringLiteral("cmdPrintPreview"),
                                QStringLiteral("chkPrintBGColors")};
const QStringList kReportPane{QStringLiteral("Frame2"), QStringLiteral("cmdToggleTaskpane"), QStringLiteral("cmdShow"),
                              QStringLiteral("optKindsOrTypes0"), QStringLiteral("optKindsOrTypes1"),
                              QStringLiteral("frameLists")};

// Run in the report page once it is laid out: how wide the sums area shows its figures and how
// wide the total's and the first period's columns are, how high it is and how high a row, how
// wide the names column is and how wide its widest name that the page writes itself, and whether
// the page reaches beyond its view; into the body's data-room.
const char* const kReportRoom =
    "(function(){function go(){if(document.readyState!='complete'){setTimeout(go,50);return;}"
    "requestAnimationFrame(function(){var d=document.getElementById('divscr'),q=function(id){return d.querySelector('[id=\"'+id+'\"]');};"
    "var s=q('sums'),n=q('kinds_or_types'),t=d.querySelectorAll('[id=\"tblperiodsums\"]'),figures=0;"
    "for(var i=0;i<Math.min(2,t.length);i++)figures+=t[i].getBoundingClientRect().width;"
    "var row=t.length?t[0].rows[0].getBoundingClientRect().height:0,names=0,r=document.createRange();"
    "n.querySelectorAll('td').forEach(function(td){if(td.hasAttribute('title'))return;r.selectNodeContents(td);"
    "names=Math.max(names,Math.ceil(r.getBoundingClientRect().width));});"
    "var de=document.documentElement;"
    "document.body.setAttribute('data-room',[s.clientWidth,Math.ceil(figures),s.clientHeight,Math.ceil(row),"
    "n.clientWidth,names,de.scrollWidth>de.clientWidth?1:0].join(','));});}go();})()";

// Run in the list page: how many of its entries stand whole in its view, into the body's data-list.
const char* const kListInView =
    "(function(){var v=window.innerHeight,c=0;document.querySelectorAll('input[type=checkbox]').forEach(function(b){"
    "var r=b.closest('tr').getBoundingClientRect();if(r.top>=0&&r.bottom<=v)c++;});"
    "document.body.setAttribute('data-list',c);})()";

} // namespace

class tst_smallestsize_desktop_e2e : public QObject {
    Q_OBJECT
private slots:
    void dailySummaryButtonsAndChart_data() { addSizeRows(); }
    void dailySummaryButtonsAndChart();
    void consolidationTaskPaneAndHeadings_data() { addSizeRows(); }
    void consolidationTaskPaneAndHeadings();
    void periodReportPaneAndPages_data() { addSizeRows(); }
    void periodReportPaneAndPages();
};

void tst_smallestsize_desktop_e2e::dailySummaryButtonsAndChart()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, asked);
    START_PLAIN_DESKTOP(desktop, screen);
    SmallerWindowRun small(desktop);
    testsupport::ProgramRun& run = small.run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QStringList names = QStringList{QStringLiteral("frameButtons"), QStringLiteral("lblChart"),
                                          QStringLiteral("HScrollChart"), QStringLiteral("lblMin"),
                                          QStringLiteral("lblMax")} + kDayButtons;
    // Once the day grid shows, the window is made smaller from outside.
    QStringList script{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("waitfile ") + run.path(QStringLiteral("resized.txt")),
                       QStringLiteral("chart picChart ") + run.path(QStringLiteral("picChart.txt"))};
    script << geometryActions(run, names);
    QVERIFY(small.start(script, QStringLiteral("2024-03-12")));
    const QSize size = small.makeSmaller(QStringLiteral("דונמר - basic"), asked, kMainSmallest);
    QCOMPARE(size, asked.expandedTo(kMainSmallest));
    QVERIFY2(small.waitForFile(kDayButtons.last() + QStringLiteral(".txt")), qPrintable(run.messages()));

    QMap<QString, Rects> at = toldGeometries(run, names + QStringList{QStringLiteral("picChart")});
    const auto show = &testsupport::ProgramRun::rectText;
    const auto widget = [&at](const QString& name) { return at[name].value(QStringLiteral("widget")); };
    const QRect window = at[QStringLiteral("frameButtons")].value(QStringLiteral("window"));
    QCOMPARE(window.size(), size);
    const QRect strip = widget(QStringLiteral("frameButtons"));
    QVERIFY2(window.contains(strip), qPrintable(show(strip)));
    for (const QString& name : kDayButtons) {
        const QString what = QStringLiteral("%1 at %2 in the strip at %3").arg(name, show(widget(name)), show(strip));
        QVERIFY2(strip.contains(widget(name)), qPrintable(what));
        for (const QString& other : kDayButtons)
            QVERIFY2(other == name || !widget(other).intersects(widget(name)),
                     qPrintable(what + QStringLiteral(", ") + other + QStringLiteral(" at ") + show(widget(other))));
    }
    // The chart's strip in the window; the chart's title above its plot, the figures of its value
    // axis inside the chart, left of the plot, each apart from the next.
    for (const QString& name : {QStringLiteral("lblChart"), QStringLiteral("HScrollChart"), QStringLiteral("lblMin"),
                                QStringLiteral("lblMax"), QStringLiteral("picChart")})
        QVERIFY2(window.contains(widget(name)), qPrintable(name + QLatin1Char(' ') + show(widget(name))));
    const Rects& drawn = at[QStringLiteral("picChart")];
    const QRect chart = widget(QStringLiteral("picChart"));
    const QRect plot = drawn.value(QStringLiteral("plot"));
    const QRect title = drawn.value(QStringLiteral("title"));
    const QString where = QStringLiteral("the chart at %1: its title at %2, its plot at %3")
                              .arg(show(chart), show(title), show(plot));
    QVERIFY2(!plot.isEmpty() && chart.contains(title) && title.bottom() < plot.top(), qPrintable(where));
    QCOMPARE(figuresApart(drawn, chart), QString());

    small.picture(QStringLiteral("smallest-dailysummary"));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

void tst_smallestsize_desktop_e2e::consolidationTaskPaneAndHeadings()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, asked);
    START_PLAIN_DESKTOP(desktop, screen);
    SmallerWindowRun small(desktop);
    testsupport::ProgramRun& run = small.run;
    const QString first = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QString second = testsupport::buildCfxFromSql(
        run.env.data, testsupport::fixtureText(QStringLiteral("basic.sql")), QStringLiteral("second.cfx"));
    QFile ini(run.env.prog + QStringLiteral("/merge.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[files]\nfile1=%1\nfile2=%2\n").arg(first, second).toUtf8());
    ini.close();
    const QString page = QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
    const QString title = QStringLiteral("דו\"ח איחוד בנקים");
    const QStringList names = QStringList{QStringLiteral("paneScroll"), QStringLiteral("paneGroups")} + kPaneButtons;
    QStringList script{QStringLiteral("stay"), QStringLiteral("open ") + first,
                       QStringLiteral("window דונמר - basic"), QStringLiteral("menu mnuOpenBankReport"),
                       QStringLiteral("waitfile ") + page, QStringLiteral("window ") + title,
                       QStringLiteral("waitpage wb tblallsums"),
                       QStringLiteral("waitfile ") + run.path(QStringLiteral("resized.txt")),
                       QStringLiteral("js wb ") + QString::fromLatin1(kHeadingsStrip),
                       QStringLiteral("waitpage wb data-strip=")};
    script << geometryActions(run, names);
    script << QStringLiteral("page wb ") + run.path(QStringLiteral("page.html"));
    QVERIFY(small.start(script, QStringLiteral("2024-03-10")));
    const QSize size = small.makeSmaller(title, asked, kConsolidationSmallest);
    QCOMPARE(size, asked.expandedTo(kConsolidationSmallest));
    QVERIFY2(small.waitForFile(QStringLiteral("page.html")), qPrintable(run.messages()));

    QMap<QString, Rects> at = toldGeometries(run, names);
    const auto show = &testsupport::ProgramRun::rectText;
    const auto widget = [&at](const QString& name) { return at[name].value(QStringLiteral("widget")); };
    const QRect window = at[QStringLiteral("paneScroll")].value(QStringLiteral("window"));
    QCOMPARE(window.size(), size);
    // The pane's view of its groups in the window; the groups as tall as they are, scrolled in
    // it where they are taller.
    const QRect view = widget(QStringLiteral("paneScroll"));
    const QRect groups = widget(QStringLiteral("paneGroups"));
    QVERIFY2(window.contains(view), qPrintable(show(view)));
    // The groups whole across the view: no button of theirs is cut at the side.
    QVERIFY2(groups.left() >= view.left() && groups.right() <= view.right(),
             qPrintable(QStringLiteral("the groups at %1 in the view at %2").arg(show(groups), show(view))));
    for (const QString& name : kPaneButtons) {
        const QRect b = widget(name);
        const QString what = QStringLiteral("%1 at %2, the pane's view at %3, its groups at %4")
                                 .arg(name, show(b), show(view), show(groups));
        // whole across the view, and within the groups that scroll in it
        QVERIFY2(b.left() >= view.left() && b.right() <= view.right(), qPrintable(what));
        QVERIFY2(groups.contains(b), qPrintable(what));
        // in view, or below it where the groups reach further than the view shows
        QVERIFY2(view.contains(b) || groups.height() > view.height(), qPrintable(what));
    }
    // The headings strip: no scroll bar of its own, as wide as the figures below it show.
    const QRegularExpressionMatch strip =
        QRegularExpression(QStringLiteral("data-strip=\"(\\d+),(\\d+),(\\d+),(\\d+)\"")).match(run.read(QStringLiteral("page.html")));
    QVERIFY2(strip.hasMatch(), "the page was not measured");
    QCOMPARE(strip.captured(1).toInt(), 0);
    QCOMPARE(strip.captured(2).toInt(), 0);
    QCOMPARE(strip.captured(3).toInt(), strip.captured(4).toInt());

    small.picture(QStringLiteral("smallest-consolidation"));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

void tst_smallestsize_desktop_e2e::periodReportPaneAndPages()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, asked);
    START_PLAIN_DESKTOP(desktop, screen);
    SmallerWindowRun small(desktop);
    testsupport::ProgramRun& run = small.run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    const QString title = QStringLiteral("סיכום חודשי");
    const QStringList names = QStringList{QStringLiteral("frameParams"), QStringLiteral("wbReport1"),
                                          QStringLiteral("wbList1")} + kReportTopRow + kReportPane;
    QStringList script{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"), QStringLiteral("menu mnuOpenMonthKindReport"),
                       QStringLiteral("window ") + title,
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("waitfile ") + run.path(QStringLiteral("resized.txt")),
                       QStringLiteral("js wbReport1 ") + QString::fromLatin1(kReportRoom),
                       QStringLiteral("waitpage wbReport1 data-room="),
                       QStringLiteral("js wbList1 ") + QString::fromLatin1(kListInView),
                       QStringLiteral("waitpage wbList1 data-list=")};
    script << geometryActions(run, names);
    script << QStringLiteral("page wbList1 ") + run.path(QStringLiteral("list.html"))
           << QStringLiteral("page wbReport1 ") + run.path(QStringLiteral("report.html"));
    QVERIFY(small.start(script, QStringLiteral("2010-03-20")));
    const QSize size = small.makeSmaller(title, asked, kPeriodReportSmallest);
    QCOMPARE(size, asked.expandedTo(kPeriodReportSmallest));
    QVERIFY2(small.waitForFile(QStringLiteral("report.html")), qPrintable(run.messages()));

    QMap<QString, Rects> at = toldGeometries(run, names);
    const auto show = &testsupport::ProgramRun::rectText;
    const auto widget = [&at](const QString& name) { return at[name].value(QStringLiteral("widget")); };
    const QRect window = at[QStringLiteral("frameParams")].value(QStringLiteral("window"));
    QCOMPARE(window.size(), size);
    const QRect pane = widget(QStringLiteral("frameParams"));
    const QRect report = widget(QStringLiteral("wbReport1"));
    // Each whole in the window (the pane's own in the pane, the list in its frame), apart from the others.
    const auto apart = [&](const QStringList& group, const QRect& in, const QString& inName) {
        for (const QString& name : group) {
            const QString what = QStringLiteral("%1 at %2 in %3 at %4").arg(name, show(widget(name)), inName, show(in));
            QVERIFY2(in.contains(widget(name)), qPrintable(what));
            for (const QString& other : group)
                QVERIFY2(other == name || !widget(other).intersects(widget(name)),
                         qPrintable(what + QStringLiteral(", ") + other + QStringLiteral(" at ") + show(widget(other))));
        }
    };
    apart(kReportTopRow + QStringList{QStringLiteral("frameParams"), QStringLiteral("wbReport1")}, window,
          QStringLiteral("the window"));
    apart(kReportPane, pane, QStringLiteral("the pane"));
    apart({QStringLiteral("wbList1")}, widget(QStringLiteral("frameLists")), QStringLiteral("the list's frame"));

    // The list shows entries; the report its names beside the figures of the total and the first
    // period, whole, rows of them, and nothing beyond its view.
    const QRegularExpressionMatch list =
        QRegularExpression(QStringLiteral("data-list=\"(\\d+)\"")).match(run.read(QStringLiteral("list.html")));
    QVERIFY2(list.hasMatch(), "the list was not measured");
    QVERIFY2(list.captured(1).toInt() >= 4, qPrintable(list.captured(0)));
    const QRegularExpressionMatch room = QRegularExpression(QStringLiteral("data-room=\"([\\d,]+)\""))
                                             .match(run.read(QStringLiteral("report.html")));
    QVERIFY2(room.hasMatch(), "the report was not measured");
    const QStringList r = room.captured(1).split(QLatin1Char(','));
    const QString what = QStringLiteral("the report at %1: %2").arg(show(report), room.captured(1));
    QVERIFY2(r.size() == 7, qPrintable(what));
    QVERIFY2(r[0].toInt() >= r[1].toInt() && r[1].toInt() > 0, qPrintable(what));   // the two columns whole
    QVERIFY2(r[2].toInt() >= 4 * r[3].toInt() && r[3].toInt() > 0, qPrintable(what));   // four rows or more
    QVERIFY2(r[4].toInt() >= r[5].toInt() && r[5].toInt() > 0, qPrintable(what));   // the page's own names whole
    QCOMPARE(r[6], QStringLiteral("0"));

    small.picture(QStringLiteral("smallest-periodreport"));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

QTEST_MAIN(tst_smallestsize_desktop_e2e)
#include "tst_smallestsize_desktop_e2e.moc"
