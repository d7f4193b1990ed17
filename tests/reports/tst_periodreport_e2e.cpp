// The period report in the real program, driven by its test script: the Reports menu opens the
// monthly report with its default range; a zero cell opens the add-line dialog, whose line
// (apostrophe kept) is in the rebuilt report; a non-zero cell starts a copy that this edition
// refuses, and the window stays usable; printing writes a PDF; closing leaves no page behind and
// the main window usable. The title's range of dates is never broken over two lines. The printed
// pages read as the screen's: the same dates and figures, as text, the widest figures too. Long
// names give way to the figures.
#include "support/PageCells.h"
#include "support/PdfReads.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include "platform/Connection.h"
#include "platform/FittedText.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTest>

namespace {

// Whether the run's script got to its last action, the dump of the main window into main.txt,
// before the program ended.
bool dumpedTheMainWindow(testsupport::ProgramRun& run)
{
    const QString dump = run.path(QStringLiteral("main.txt"));
    return run.waitFor([&] { return QFile::exists(dump) || run.process.state() != QProcess::Running; })
           && QFile::exists(dump);
}

} // namespace

class tst_periodreport_e2e : public QObject {
    Q_OBJECT
private slots:
    void reportThroughTheProgram();
    void viewsStayOnTheirPages();
    void titleRangeOnOneLine_data();
    void titleRangeOnOneLine();
    void previewAfterSaveRepeatedly_data();
    void previewAfterSaveRepeatedly();
    void printReadsAsTheScreen_data();
    void printReadsAsTheScreen();
    void longNamesGiveWay_data();
    void longNamesGiveWay();
};

void tst_periodreport_e2e::reportThroughTheProgram()
{
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    const auto linkOf = [](const QString& code, bool nonZero) {
        return QStringLiteral("Array.from(document.querySelectorAll('#divscr a.sumlink')).filter(function(a){"
                              "var h=a.getAttribute('href');return h.indexOf(\"'%1',\")>0&&h.endsWith(',%2)');})[1].click()")
            .arg(code)
            .arg(nonZero ? 1 : 0);
    };
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"), QStringLiteral("menu mnuOpenMonthKindReport"),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("text txtFrom ") + run.path(QStringLiteral("from.txt")),
                       QStringLiteral("text txtTo ") + run.path(QStringLiteral("to.txt")),
                       QStringLiteral("js wbReport1 ") + linkOf(QStringLiteral("+1"), false),
                       QStringLiteral("window הוספת שורה"), QStringLiteral("focus txtDate"),
                       QStringLiteral("type 20/04/2010"), QStringLiteral("focus txtIn"), QStringLiteral("type 777"),
                       QStringLiteral("focus txtDetails"), QStringLiteral("type it's"), QStringLiteral("click cmdOK"),
                       QStringLiteral("click optKindsOrTypes1"),   // after the rebuild
                       QStringLiteral("page wbReport1 ") + run.path(QStringLiteral("after.html")),
                       QStringLiteral("printto ") + run.path(QStringLiteral("report.pdf")),
                       QStringLiteral("click cmdPrintPreview"),
                       QStringLiteral("waitfile ") + run.path(QStringLiteral("report.pdf")),
                       // The window waits disabled for the copy; Close can be clicked once it is
                       // usable again.
                       QStringLiteral("js wbReport1 ") + linkOf(QStringLiteral("+1"), true),
                       QStringLiteral("click frmMonthReportMain/cmdClose"),
                       QStringLiteral("dump ") + run.path(QStringLiteral("main.txt"))}));
    QVERIFY2(dumpedTheMainWindow(run), qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    QCOMPARE(run.read(QStringLiteral("from.txt")).trimmed(), QStringLiteral("15/03/2010"));
    QCOMPARE(run.read(QStringLiteral("to.txt")).trimmed(), QStringLiteral("31/12/2010"));
    // The added line: on the open file, as typed, and in the rebuilt report.
    platform::Connection cn;
    cn.open(cfx);
    const auto line = cn.queryOne(QStringLiteral("SELECT * FROM dunmar WHERE \"in\"=777"));
    QVERIFY(line);
    QCOMPARE(line->text(QStringLiteral("detail")), QStringLiteral("it's"));
    QCOMPARE(line->text(QStringLiteral("kind")), QStringLiteral("+0"));
    QCOMPARE(line->text(QStringLiteral("date")).left(10), QStringLiteral("2010-04-20"));
    QVERIFY2(run.read(QStringLiteral("after.html")).contains(QStringLiteral(">777<")), "the rebuilt report lacks the line");
    // The copy for the non-zero cell was refused by this edition: the copy, another process,
    // writes its refusal to the log.
    QVERIFY2(run.waitFor([&] { return run.messages().contains(QStringLiteral("wrong option")); }),
             qPrintable(run.messages()));
    QVERIFY(QFile(run.path(QStringLiteral("report.pdf"))).size() > 0);
    // No page is left in the temp folders.
    QDirIterator pages(run.env.root.path(), {QStringLiteral("*Report.htm"), QStringLiteral("*List.htm")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QVERIFY2(!pages.hasNext(), qPrintable(pages.hasNext() ? pages.next() : QString()));
}

// The report's views show only their own pages: told by a page to go to a system file they stay
// where they are, and an event the page never writes (three fields) is traced and ignored,
// with no message.
void tst_periodreport_e2e::viewsStayOnTheirPages()
{
    testsupport::ProgramRun run;
    {
        QFile ini(run.env.ini());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[misc]\ndebug=1\n");
    }
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    const QString go = run.path(QStringLiteral("go"));
    const QString toPasswd = QStringLiteral("location.href='file:///etc/passwd'");
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"), QStringLiteral("menu mnuOpenMonthKindReport"),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("js wbReport1 ") + toPasswd,
                       QStringLiteral("js wbList1 ") + toPasswd,
                       QStringLiteral("js wbReport1 document.getElementById('theID').value='3 +1 0';"
                                      "document.getElementById('notifier').click()"),
                       QStringLiteral("waitfile ") + go,
                       QStringLiteral("page wbReport1 ") + run.path(QStringLiteral("report.html")),
                       QStringLiteral("page wbList1 ") + run.path(QStringLiteral("list.html")),
                       QStringLiteral("click frmMonthReportMain/cmdClose"),
                       QStringLiteral("dump ") + run.path(QStringLiteral("main.txt"))}));
    // Both refusals and the ignored event are in the trace before the pages are written.
    const auto traced = [&run] {
        QFile f(run.env.log + QStringLiteral("/dunmar-trace.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QVERIFY2(run.waitFor([&] {
        const QString t = traced();
        return t.count(QStringLiteral("refused an address the page asked for: file:///etc/passwd")) >= 2
               && t.contains(QStringLiteral("error in split: 3 +1 0"));
    }), qPrintable(run.messages()));
    QVERIFY(QFile(go).open(QIODevice::WriteOnly));
    QVERIFY2(dumpedTheMainWindow(run), qPrintable(run.messages()));
    const QString report = run.read(QStringLiteral("report.html")), list = run.read(QStringLiteral("list.html"));
    QVERIFY2(report.contains(QStringLiteral("sumlink")), qPrintable(report.left(300)));
    QVERIFY2(list.contains(QStringLiteral("notifier")), qPrintable(list.left(300)));
    for (const QString& html : {report, list})
        QVERIFY(!html.contains(QStringLiteral("root:")));
    QCOMPARE(run.messages(), QString());
}

void tst_periodreport_e2e::titleRangeOnOneLine_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

// The title of the monthly report on a file with a long name: its range of dates stands on one
// line in the window as it opens, and at every width of the title from 250 pixels up (the title
// then wraps elsewhere), so that no date reads as negative. The window is pictured in
// <build>/renders.
void tst_periodreport_e2e::titleRangeOnOneLine()
{
    QFETCH(QSize, screen);
    testsupport::ProgramRun run;
    const QString name = QStringLiteral("תזרים המזומנים של העסק המשפחתי");
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"), name + QStringLiteral(".cfx"));
    // The lines the range's characters are drawn on, now and at the widest of the widths tried.
    const QString measure = QStringLiteral(
        "(function(){var td=document.getElementById('tdTitle'),r=document.createRange(),tb=td.closest('table');"
        "r.selectNodeContents(td.querySelector('bdi'));"
        "function lines(){var tops={},rs=r.getClientRects();for(var k=0;k<rs.length;k++)"
        "if(rs[k].width>0)tops[Math.round(rs[k].top)]=1;return Object.keys(tops).length;}"
        "var now=lines(),worst=0,wraps=false;for(var w=250;w<=900;w+=3){tb.style.width=w+'px';"
        "worst=Math.max(worst,lines());wraps=wraps||td.getClientRects()[0].height>40;}"
        "tb.style.width='';document.body.setAttribute('data-range','now'+now+'-worst'+worst+'-wraps'+wraps);})()");
    const QString shot = testsupport::rendersDir()
                         + QStringLiteral("/periodreport-title-%1x%2.png").arg(screen.width()).arg(screen.height());
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - ") + name, QStringLiteral("menu mnuOpenMonthKindReport"),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("shot frmMonthReportMain ") + shot,
                       QStringLiteral("js wbReport1 ") + measure,
                       QStringLiteral("waitpage wbReport1 data-range="),
                       QStringLiteral("page wbReport1 ") + run.path(QStringLiteral("report.html")),
                       QStringLiteral("click frmMonthReportMain/cmdClose"),
                       QStringLiteral("dump ") + run.path(QStringLiteral("main.txt"))},
                      {{QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)}}));
    QVERIFY2(dumpedTheMainWindow(run), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    const QString report = run.read(QStringLiteral("report.html"));
    // The title did wrap at some of the widths, and never inside its range.
    QVERIFY2(report.contains(QStringLiteral("data-range=\"now1-worst1-wrapstrue\"")),
             qPrintable(report.mid(report.indexOf(QStringLiteral("data-range")), 40)));
    qInfo("rendered %s", qPrintable(shot));
}

void tst_periodreport_e2e::previewAfterSaveRepeatedly_data()
{
    titleRangeOnOneLine_data();   // the same screens
}

// "שמור" cancelled with Esc, then "הדפס", round after round: the print preview opens each time
// and closes with Esc, the program stays up and the report window closes as usual. The first
// preview is pictured in <build>/renders.
void tst_periodreport_e2e::previewAfterSaveRepeatedly()
{
    QFETCH(QSize, screen);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report2010.sql"));
    const QString preview = QStringLiteral("תצוגה לפני הדפסה");
    const QString shot = testsupport::rendersDir()
                         + QStringLiteral("/periodreport-preview-%1x%2.png").arg(screen.width()).arg(screen.height());
    QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                        QStringLiteral("window דונמר - report2010"), QStringLiteral("menu mnuOpenMonthKindReport"),
                        QStringLiteral("click optKindsOrTypes1")};   // enabled once the pages are ready
    for (int round = 0; round < 4; ++round) {
        actions << QStringLiteral("click cmdSave") << QStringLiteral("window שמירת הדוח")
                << QStringLiteral("key Escape") << QStringLiteral("gone שמירת הדוח")
                << QStringLiteral("click cmdPrintPreview") << QStringLiteral("window ") + preview;
        if (round == 0)
            actions << QStringLiteral("shot ") + preview + QLatin1Char(' ') + shot;
        actions << QStringLiteral("key Escape") << QStringLiteral("gone ") + preview;
    }
    actions << QStringLiteral("click frmMonthReportMain/cmdClose") << QStringLiteral("dump ") + run.path(QStringLiteral("main.txt"));
    QVERIFY(run.start(actions, {{QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)}}));
    QVERIFY2(dumpedTheMainWindow(run), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QVERIFY(QFile::exists(shot));
    qInfo("rendered %s", qPrintable(shot));
}


void tst_periodreport_e2e::printReadsAsTheScreen_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("view");   // the page printed: "1" kinds, "0" types
    const QString month = QStringLiteral("mnuOpenMonthKindReport");
    // Empty dates: the window's own range.
    QTest::newRow("monthly") << QStringLiteral("report2010") << month << QString() << QString() << QStringLiteral("1");
    QTest::newRow("daily, three short dates") << QStringLiteral("report2010") << QStringLiteral("mnuOpenDayKindReport")
                                              << QStringLiteral("15/03/2010") << QStringLiteral("17/03/2010")
                                              << QStringLiteral("1");
    // Sums of up to fourteen digits, above and below zero, in the items, the sides' totals and the
    // balances: eleven columns of them on one printed page, and on the first of two.
    QTest::newRow("monthly, amounts near 10^12") << QStringLiteral("report-huge") << month << QString() << QString()
                                                 << QStringLiteral("1");
    QTest::newRow("monthly, amounts near 10^12 on two pages")
        << QStringLiteral("report-huge") << month << QStringLiteral("01/01/2010") << QStringLiteral("31/12/2010")
        << QStringLiteral("1");
    QTest::newRow("monthly types, amounts near 10^12") << QStringLiteral("report-huge") << month << QString() << QString()
                                                       << QStringLiteral("0");
}

namespace {

// The figures a text shows, in order, each as its sign ("-" or none) and its digits: the words of
// the text that are a whole grouped number with a minus before or after it, or none.
QStringList signedFigures(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("\\S+"));
    static const QRegularExpression figure(QStringLiteral("^(-?)(\\d{1,3}(?:,\\d{3})*)(-?)$"));
    QStringList figures;
    for (const auto& w : word.globalMatch(text)) {
        const auto m = figure.match(w.captured());
        if (m.hasMatch() && m.capturedLength(1) + m.capturedLength(3) < 2)
            figures << m.captured(1) + m.captured(3) + m.captured(2);
    }
    return figures;
}

// A report page's HTML without the rows it hides.
QString shownRows(const QString& html)
{
    static const QRegularExpression hidden(QStringLiteral("<tr[^>]*display:\\s*none[^>]*>.*?</tr>"),
                                           QRegularExpression::DotMatchesEverythingOption
                                               | QRegularExpression::CaseInsensitiveOption);
    return QString(html).remove(hidden);
}

} // namespace

// The report printed to a PDF file holds the page's text as the screen shows it: every date of the
// screen's page (the title's range, the opening balance's date, the period headers), each standing
// apart from the next, and every figure of its shown rows whole, with its sign, apart from the
// figures beside it, and no other. Its pages are text, a few kilobytes each, and the table spans
// the landscape page however few its columns. The pages are drawn in <build>/renders.
void tst_periodreport_e2e::printReadsAsTheScreen()
{
    QFETCH(QString, fixture);
    QFETCH(QString, menu);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, view);
    const QString report = QStringLiteral("wbReport") + view;
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, fixture + QStringLiteral(".sql"));
    const QString pdf = run.path(QStringLiteral("report.pdf"));
    QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                        QStringLiteral("window דונמר - ") + fixture, QStringLiteral("menu ") + menu,
                        QStringLiteral("click optKindsOrTypes1")};   // enabled once the pages are ready
    if (!from.isEmpty())
        actions << QStringLiteral("focus txtFrom") << QStringLiteral("key Ctrl+A") << QStringLiteral("type ") + from
                << QStringLiteral("focus txtTo") << QStringLiteral("key Ctrl+A") << QStringLiteral("type ") + to
                << QStringLiteral("click cmdShow")
                << QStringLiteral("waitpage wbReport1 ") + to;   // in the rebuilt page's title
    actions << QStringLiteral("click optKindsOrTypes") + view
            << QStringLiteral("text txtFrom ") + run.path(QStringLiteral("from.txt"))
            << QStringLiteral("text txtTo ") + run.path(QStringLiteral("to.txt"))
            << QStringLiteral("page ") + report + QLatin1Char(' ') + run.path(QStringLiteral("screen.html"))
            << QStringLiteral("printto ") + pdf << QStringLiteral("click cmdPrintPreview")
            << QStringLiteral("waitfile ") + pdf << QStringLiteral("click frmMonthReportMain/cmdClose")
            << QStringLiteral("dump ") + run.path(QStringLiteral("main.txt"));
    QVERIFY(run.start(actions));
    QVERIFY2(dumpedTheMainWindow(run), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    const int pages = testsupport::pdfPageCount(pdf);
    QVERIFY(pages > 0);
    QVERIFY2(QFileInfo(pdf).size() / pages < 100 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
    // The screen's part of the page and the printed pages, as their texts read (a word joiner is
    // no character a reader sees).
    const QString printed = testsupport::pdfLayoutText(pdf).remove(QChar(0x2060));
    const QString html = run.read(QStringLiteral("screen.html"));
    const QString screen =
        testsupport::pageCellText(html.left(html.indexOf(QStringLiteral("id=\"divprn\"")))).remove(QChar(0x2060));
    const QString range = run.read(QStringLiteral("from.txt")).trimmed() + QLatin1Char('-')
                          + run.read(QStringLiteral("to.txt")).trimmed();
    QVERIFY2(screen.contains(range), qPrintable(range));
    QVERIFY2(printed.contains(range), qPrintable(range + QStringLiteral(" not in\n") + printed));
    static const QRegularExpression date(QStringLiteral("\\d{1,2}/\\d{1,2}/\\d{2,4}|\\d{1,2}/\\d{4}"));
    static const QRegularExpression figure(QStringLiteral("\\d{1,3}(,\\d{3})+"));
    QStringList dates;
    for (const auto& m : date.globalMatch(screen))
        dates << m.captured();
    QVERIFY2(dates.size() >= 3, qPrintable(screen));
    for (const QString& d : dates) {
        const QRegularExpression apart(QStringLiteral("(^|\\s)") + QRegularExpression::escape(d) + QStringLiteral("($|\\s|-)"),
                                       QRegularExpression::MultilineOption);
        QVERIFY2(printed.contains(apart) || range.contains(d), qPrintable(d + QStringLiteral(" not in\n") + printed));
    }
    for (const auto& m : figure.globalMatch(screen))
        QVERIFY2(printed.contains(m.captured()), qPrintable(m.captured() + QStringLiteral(" not in\n") + printed));
    // The shown rows' figures, each once on the screen and once on paper: a figure that runs into
    // its neighbour, loses its minus or a digit, is missing on paper or stands there twice makes
    // the two lists differ.
    const qsizetype screenPart = html.indexOf(QStringLiteral("id=\"divscr\""));
    QStringList onScreen = signedFigures(
        testsupport::pageCellText(shownRows(html.mid(screenPart, html.indexOf(QStringLiteral("id=\"divprn\"")) - screenPart)))
            .remove(QChar(0x2060)));
    QStringList onPaper = signedFigures(printed);
    QVERIFY2(!onScreen.isEmpty(), qPrintable(screen));
    onScreen.sort();
    onPaper.sort();
    QStringList missing = onScreen, extra = onPaper;
    for (const QString& f : onPaper)
        missing.removeOne(f);
    for (const QString& f : onScreen)
        extra.removeOne(f);
    QVERIFY2(missing.isEmpty() && extra.isEmpty(),
             qPrintable(QStringLiteral("not on paper: %1\nonly on paper: %2\n")
                            .arg(missing.join(QLatin1Char(' ')), extra.join(QLatin1Char(' ')))
                        + printed));
    // Nor does any word of a printed page stand over another: a figure wider than its column
    // would reach into the next one's.
    const QVector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
    QVERIFY(words.size() > onPaper.size());
    for (qsizetype i = 0; i < words.size(); ++i)
        for (qsizetype j = i + 1; j < words.size() && words[j].page == words[i].page; ++j) {
            const QRectF common = words[i].box.intersected(words[j].box);
            QVERIFY2(common.width() < 0.5 || common.height() < 0.5,
                     qPrintable(words[i].text + QStringLiteral(" over ") + words[j].text));
        }
    const double share = testsupport::pdfInkWidthShare(pdf, 1);
    QVERIFY2(share > 0.85, qPrintable(QStringLiteral("the table spans %1 of the page's width").arg(share)));
    static const QRegularExpression notInName(QStringLiteral("[^a-z0-9]+"));
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(notInName, QStringLiteral("-"));
    for (int page = 1; page <= pages; ++page)
        testsupport::pdfPagePng(pdf, page, 60,
                                testsupport::rendersDir() + QStringLiteral("/periodreport-print-%1-%2").arg(name).arg(page));
}

void tst_periodreport_e2e::longNamesGiveWay_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("paneHidden");   // the task pane collapsed: the report as wide as it gets
    QTest::newRow("1024x768") << QSize(1024, 768) << false;
    QTest::newRow("1280x1024") << QSize(1280, 1024) << false;
    QTest::newRow("1024x768, pane hidden") << QSize(1024, 768) << true;
}

// The monthly report of a file whose kinds, types and a type category have names of 50 to 95
// characters (Hebrew, Hebrew holding Latin words, Latin first, all digits) and whose sums run to
// fourteen digits, in the window at its own size, in both its views: the total column and the
// first period's column stand whole inside the sums area, which stands inside the view; the names
// that do not fit are cut inside their cells, each keeping its beginning in sight, "…" where the
// rest of it went on, and its whole text in its title (the Hebrew name holding Latin words keeps
// the Latin's first letters); the names the page writes itself stay whole; every name stands on
// the line of its figures. So too with the task pane hidden, where the names have more room. The
// window is pictured in <build>/renders.
void tst_periodreport_e2e::longNamesGiveWay()
{
    // A Hebrew name holding Latin words.
    static const QString kMixedName = QStringLiteral("תשלום ל Microsoft Azure Cloud Services עבור מנויים שנתיים");
    QFETCH(QSize, screen);
    QFETCH(bool, paneHidden);
    testsupport::ProgramRun run;
    // report-huge's sums under names of 50 to 95 characters: Hebrew, Latin first (two of them) and
    // all digits, far wider than the window at its own size.
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("report-huge.sql"),
                                                  QStringLiteral("report-longnames.cfx"));
    {
        platform::Connection cn;
        cn.open(cfx);
        const QList<std::pair<QString, QString>> kinds{
            {"+1", "מכירות של מוצרים ושירותים ללקוחות עסקיים ופרטיים בכל רחבי הארץ ובחו\"ל לפי חוזים ארוכי טווח"},
            {"+2", "Consulting services for properties across the whole country and abroad, yearly contracts"},
            {"-1", "שכר עובדים, משכורות, הפרשות לפנסיה, לקרן השתלמות ולביטוח לאומי של כל עובדי החברה"},
            {"-2", kMixedName},
            {"-3", "12345678901234567890123456789012345678901234567890"}};
        for (const auto& [id, name] : kinds)
            cn.execute(QStringLiteral("UPDATE category SET category=? WHERE id=?"), {name, id});
        cn.execute(QStringLiteral("UPDATE TypesCategories SET CategoryName=? WHERE CategoryNum=1"),
                   {QStringLiteral("הכנסות מכל המקורות של העסק, מכירות, שירותים, ריבית והחזרים מכל הסוגים")});
        const QList<std::pair<int, QString>> types{
            {1, "העברה בנקאית מחשבונות הלקוחות בכל הבנקים בארץ ובחו\"ל, כולל העברות זהב"},
            {4, "VISA 1234 חיוב כרטיס אשראי חודשי של הוראות הקבע לספקים ולנותני השירותים"}};
        for (const auto& [number, name] : types)
            cn.execute(QStringLiteral("UPDATE Types SET TypeName=? WHERE TypeNum=?"), {name, number});
    }
    // "cut N faults: ..." on the body: N names cut, and what is out of place; measured once the
    // page has drawn two frames since the view was shown, so that the picture taken after it shows
    // what was measured.
    const auto measure = [](const QString& namesTable) {
        return QStringLiteral(
            "requestAnimationFrame(function(){requestAnimationFrame(function(){var scr=document.getElementById('divscr');"
            "var part=function(id){return scr.querySelectorAll('[id=\"'+id+'\"]');};"
            "var faults=[],cut=0,area=part('sums')[0],a=area.getBoundingClientRect();"
            "var inside={left:a.right-area.clientWidth-1,right:a.right+1};"
            "if(a.left<0)faults.push('sums area left '+a.left);"
            "var names=part('%1')[0],sums=part('tblperiodsums');"
            "for(var c=0;c<2;c++)Array.from(sums[c].rows).forEach(function(tr,i){"
            "if(tr.style.display==='none')return;var td=tr.cells[0],r=td.getBoundingClientRect();"
            "if(r.left<inside.left||r.right>inside.right)faults.push('column '+c+' row '+i+' out of sight');"
            "if(td.scrollWidth>td.clientWidth+1)faults.push('column '+c+' row '+i+' cut');"
            "if(c==0&&Math.abs(names.rows[i].getBoundingClientRect().top-r.top)>1)faults.push('row '+i+' off its line');});"
            "Array.from(names.rows).forEach(function(tr,i){if(tr.style.display==='none')return;"
            "var td=tr.cells[0],t=td.getAttribute('title'),shown=td.textContent;"
            "if(td.scrollWidth>td.clientWidth+1)faults.push('runs out of its cell: '+shown);"
            "if(t===null||shown===t)return;cut++;"
            // a cut name: its beginning, then "…", in sight
            "var letters=shown.replace(/[\\u200e\\u200f]/g,''),kept=letters.slice(0,-1);"
            "if(!letters.endsWith('\\u2026')||kept.length<2||!t.startsWith(kept))faults.push('cut as \"'+letters+'\": '+t);"
            "var rg=document.createRange(),node=td.firstChild,r=td.getBoundingClientRect();"
            "var at=function(k){rg.setStart(node,k);rg.setEnd(node,k+1);return rg.getBoundingClientRect();};"
            "var f=at(0),e=at(shown.lastIndexOf('\\u2026'));"
            "if(f.left<r.left-1||f.right>r.right+1)faults.push('beginning out of sight: '+t);"
            "if(e.left<r.left-1||e.right>r.right+1)faults.push('\\u2026 out of sight: '+t);"
            // in a Hebrew name "…" stands where the first letter cut off stood: on the right of
            // the last letter kept where a Latin run goes on after it, else on its left
            "var last=kept.search(/\\s*$/)-1;if(last<0||td.dir==='ltr')return;var l=at(last);"
            "var onRight=/[A-Za-z]/.test(kept[last])&&/^[A-Za-z]/.test(t.slice(last+1).trim());"
            "if(onRight?e.left<l.right-1:e.right>l.left+1)faults.push('\\u2026 on the wrong side: '+letters);});"
            "document.body.setAttribute('data-names','cut'+cut+' faults:'+faults.join('; '));});})")
            .arg(namesTable);
    };
    static const QRegularExpression notInName(QStringLiteral("[^a-z0-9]+"));
    const QString shots = testsupport::rendersDir() + QStringLiteral("/periodreport-longnames-")
                          + QString::fromLatin1(QTest::currentDataTag()).replace(notInName, QStringLiteral("-"));
    const QStringList views{QStringLiteral("kinds"), QStringLiteral("types")};
    QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                        QStringLiteral("window דונמר - report-longnames"), QStringLiteral("menu mnuOpenMonthKindReport"),
                        QStringLiteral("click optKindsOrTypes1")};   // enabled once the pages are ready
    if (paneHidden)
        actions << QStringLiteral("click cmdToggleTaskpane");
    for (int v = 0; v < 2; ++v) {
        const QString report = QStringLiteral("wbReport%1").arg(1 - v);
        actions << QStringLiteral("click optKindsOrTypes%1").arg(1 - v)
                << QStringLiteral("js ") + report + QLatin1Char(' ')
                       + measure(v == 0 ? QStringLiteral("tblperiodkinds") : QStringLiteral("tblperiodtypes"))
                << QStringLiteral("waitpage ") + report + QStringLiteral(" data-names=")
                << QStringLiteral("shot frmMonthReportMain ") + shots + QLatin1Char('-') + views[v] + QStringLiteral(".png")
                << QStringLiteral("page ") + report + QLatin1Char(' ') + run.path(views[v] + QStringLiteral(".html"));
    }
    actions << QStringLiteral("click frmMonthReportMain/cmdClose") << QStringLiteral("dump ") + run.path(QStringLiteral("main.txt"));
    QVERIFY(run.start(actions, {{QStringLiteral("QT_QPA_PLATFORM"), run.offscreenOf(screen)}}));
    QVERIFY2(dumpedTheMainWindow(run), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    static const QRegularExpression result(QStringLiteral("data-names=\"cut(\\d+) faults:([^\"]*)\""));
    for (const QString& view : views) {
        const auto m = result.match(run.read(view + QStringLiteral(".html")));
        QVERIFY2(m.hasMatch(), qPrintable(view));
        QVERIFY2(m.captured(2).isEmpty(), qPrintable(view + QStringLiteral(": ") + m.captured(2)));
        // Every long name of the view, Latin-first and all-digit ones among them, is cut.
        QVERIFY2(m.captured(1).toInt() >= 3, qPrintable(view + QStringLiteral(": ") + m.captured(1)));
    }
    // The Hebrew name holding Latin words keeps its beginning, the Latin's first letters with it.
    static const QRegularExpression mixedCell(QStringLiteral("title=\"") + kMixedName + QStringLiteral("\"[^>]*>([^<]*)</td>"));
    const QString mixed = platform::withoutMarks(mixedCell.match(run.read(QStringLiteral("kinds.html"))).captured(1));
    QVERIFY2(mixed.endsWith(QChar(0x2026)) && mixed.startsWith(QStringLiteral("תשלום ל Micro"))
                 && kMixedName.startsWith(mixed.chopped(1)),
             qPrintable(mixed));
    qInfo("rendered %s-*.png", qPrintable(shots));
}

QTEST_GUILESS_MAIN(tst_periodreport_e2e)
#include "tst_periodreport_e2e.moc"
