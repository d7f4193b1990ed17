// The report page writer: one column table per column in each part, print pages of eleven
// columns, names from the file shown as text, and pages that a browser loads without a script
// error.
#include "platform/FittedText.h"
#include "reports/ReportPages.h"
#include "reports/SelectionLists.h"
#include "support/TestWaits.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>
#include <QVector>

using namespace reports;

namespace {

// A page that records the script errors of what it loads.
class RecordingPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList errors;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString&) override
    {
        if (level == ErrorMessageLevel)
            errors << QStringLiteral("%1: %2").arg(line).arg(message);
    }
};

ReportData sampleData()
{
    ReportData d;
    d.kinds = makeReportKinds({"+0", "+1", "-0", "-1"}, {"הכנסה", "<b>x</b>", "הוצאה", "a&b"});
    d.types = makeReportTypes({{"<i>cat</i>", true}, {"הוצאות", false}},
                              {{1, "העברה", "<i>cat</i>", false}, {2, "<script>t</script>", "הוצאות", false}});
    d.credit = -10000;   // agorot
    return d;
}

ReportRange days(int n)
{
    return fitRange(PeriodKind::Day, QDate(2024, 1, 1), QDate(2024, 1, 1).addDays(n - 1), QDate(2020, 1, 1),
                    QDate(2030, 1, 1));
}

KindReport kindReport(const ReportData& d, int n)
{
    QVector<LineGroup> lines{{QDate(2024, 1, 1), "+1", 1, " ", 50000, 0}, {QDate(2024, 1, 2), "-1", 2, " ", 0, 7000}};   // agorot
    return buildKindReport(d, lines, days(n), 1000);
}

int count(const QString& html, const QString& what)
{
    return int(html.count(what));
}

} // namespace

class tst_reportpage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void columnTables_data()
    {
        QTest::addColumn<int>("nPeriods");
        QTest::addColumn<int>("printPages");
        QTest::newRow("10 periods") << 10 << 1;
        QTest::newRow("11 periods") << 11 << 2;
        QTest::newRow("21 periods") << 21 << 2;
        QTest::newRow("one day") << 1 << 1;
    }
    void columnTables()
    {
        QFETCH(int, nPeriods);
        QFETCH(int, printPages);
        const ReportData d = sampleData();
        const KindReport r = kindReport(d, nPeriods);
        QCOMPARE(r.range.nPeriods, nPeriods);
        const QString html = kindReportHtml(d, r, {"shop", "יומי"}, 100);
        QCOMPARE(printPageCount(nPeriods), printPages);
        QCOMPARE(count(html, "id=tblperiodsums "), 2 * (nPeriods + 1));
        QCOMPARE(count(html, "id=tblperiodkinds "), 1 + printPages);
        QCOMPARE(count(html, "id=tblTitle "), 1 + printPages);
        // every column table has the rows of the names table: 4 kinds, 2 sides, 3 fixed rows
        const QVector<PageRow> rows = kindPageRows(d, r);
        QCOMPARE(rows.size(), 9);
        for (const PageRow& row : rows)
            QCOMPARE(row.cells.size(), nPeriods + 1);
    }

    // A name from the file is text on the page; a code that is not a kind id gets no link.
    void namesEscaped()
    {
        const ReportData d = sampleData();
        const QString kinds = kindReportHtml(d, kindReport(d, 3), {"<shop>", "יומי"}, 100);
        QVERIFY(!kinds.contains("<b>x</b>"));
        QVERIFY(kinds.contains("&lt;b&gt;x&lt;/b&gt;"));
        QVERIFY(kinds.contains("a&amp;b"));
        QVERIFY(!kinds.contains("<shop>"));
        const TypeReport t = buildTypeReport(d, {}, days(3), 0, QVector<model::AgorotSum>(3));
        const QString types = typeReportHtml(d, t, {"shop", "יומי"}, 100, {0, 1});
        QVERIFY(!types.contains("<script>t</script>"));
        QVERIFY(!types.contains("<i>cat</i>"));
        QVERIFY(types.contains(QStringLiteral("לפי סוגים")));
        const QString list = typeListHtml(d.types);
        QVERIFY(!list.contains("<script>t</script>"));
        QVERIFY(!kindListHtml(d.kinds).contains("<b>x</b>"));

        QCOMPARE(linkCell(3, "+1');alert(1);//", 0, true, "5"), QStringLiteral("<td class=sumtd>5</td>"));
        QVERIFY(linkCell(3, "-12", 4, false, "0").contains("event_handler(this,3,'-12',4,0)"));
    }

    // A name from the file stands in its cell in one direction whether the screen shows it whole
    // or cut, the one in which it reads from its beginning: from the right when it holds a Hebrew
    // letter, wherever that stands; from the left when it is Latin letters or digits alone. Its
    // cell's title holds it whole, as text that no quote in it ends.
    void nameCells_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fromLeft");
        QTest::newRow("Hebrew") << QStringLiteral("שכר עובדים ומשכורות") << false;
        QTest::newRow("Latin first, then Hebrew") << QStringLiteral("VISA 1234 חיוב כרטיס אשראי") << false;
        QTest::newRow("digits first, then Hebrew") << QStringLiteral("2024 הוצאות") << false;
        QTest::newRow("Hebrew first, then Latin") << QStringLiteral("חיוב VISA 1234") << false;
        QTest::newRow("Latin alone") << QStringLiteral("Properties across the whole country") << true;
        QTest::newRow("digits alone") << QStringLiteral("12345678901234567890") << true;
        QTest::newRow("a quote in it") << QStringLiteral("x\" onmouseover=\"alert(1)") << true;
    }
    void nameCells()
    {
        QFETCH(QString, name);
        QFETCH(bool, fromLeft);
        ReportData d;
        d.kinds = makeReportKinds({"-0", "+0"}, {name, "הכנסה"});
        d.types = makeReportTypes({{name, true}}, {{1, name, name, true}});
        const QString kindCell = kindPageRows(d, kindReport(d, 2)).at(1).nameCell;
        const TypeReport t = buildTypeReport(d, {}, days(2), 0, QVector<model::AgorotSum>(2));
        const QVector<PageRow> typeRows = typePageRows(d, t, {0});
        const TypePageRows numbers = typePageRowNumbers(d.types);
        const QStringList cells{kindCell, typeRows.at(numbers.typeRow[0]).nameCell};
        for (const QString& cell : cells) {
            QCOMPARE(cell.contains(QStringLiteral(" dir=ltr")), fromLeft);
            QVERIFY2(cell.contains(QStringLiteral("title=\"") + name.toHtmlEscaped() + QLatin1Char('"')), qPrintable(cell));
            QVERIFY2(!cell.contains(QStringLiteral("onmouseover=\"")), qPrintable(cell));
        }
        // the category's total, named after it, reads from the right after "סך הכל"
        const QString category = typeRows.at(numbers.categoryRow[0]).nameCell;
        QVERIFY(!category.contains(QStringLiteral(" dir=ltr")));
        QVERIFY2(category.contains(QStringLiteral("title=\"סך הכל ") + name.toHtmlEscaped() + QLatin1Char('"')),
                 qPrintable(category));
    }

    // The pages load without a script error and the screen part's sums show as text.
    void pagesLoad()
    {
        const ReportData d = sampleData();
        const KindReport r = kindReport(d, 12);
        const TypeReport t = buildTypeReport(d, {{QDate(2024, 1, 1), "+1", 1, " ", 50000, 0}}, days(12), 0,
                                             QVector<model::AgorotSum>(12));
        const QStringList pages{kindReportHtml(d, r, {"shop", "יומי"}, 100),
                                typeReportHtml(d, t, {"shop", "יומי"}, 100, {0, 1}), kindListHtml(d.kinds),
                                typeListHtml(d.types)};
        for (const QString& html : pages) {
            QWebEngineView view;
            RecordingPage page(&view);
            view.setPage(&page);
            view.resize(800, 600);
            view.show();
            QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
            page.setHtml(html);
            QVERIFY(loaded.wait(testsupport::testWaitLimit()));
            QVERIFY(loaded.first().first().toBool());
            // run the load handler again, and scroll, as the window does after sizing the areas
            QVariant result;
            bool done = false;
            page.runJavaScript(QStringLiteral("(function(){ if (typeof handle_load == 'function') { handle_load();"
                                              " handle_sums_scroll(); handle_hdrs_scroll(); handle_kinds_or_types_scroll(); }"
                                              " return document.getElementsByTagName('b').length + '|' + document.body.innerText; })()"),
                               [&](const QVariant& v) { result = v; done = true; });
            WAIT_VERIFY(done);
            QVERIFY2(page.errors.isEmpty(), qPrintable(page.errors.join("\n")));
            const QString text = result.toString();
            QVERIFY2(text.startsWith("0|"), qPrintable(text.left(200)));   // no element made of a name
        }
        {
            // the kind named <b>x</b> reads as that text
            QWebEngineView view;
            QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
            view.setHtml(pages[0]);
            QVERIFY(loaded.wait(testsupport::testWaitLimit()));
            QString text;
            bool done = false;
            view.page()->runJavaScript(QStringLiteral("document.getElementById('divscr').innerText"),
                                       [&](const QVariant& v) { text = v.toString(); done = true; });
            WAIT_VERIFY(done);
            QVERIFY(text.contains("<b>x</b>"));
        }
    }

    // In the kinds' list beside the report (228 px wide, its table 171 px), a name wider than its
    // line keeps its beginning and ends with "…" on one line, Latin and all-digit names as Hebrew
    // ones, and shows whole on hover (its title); a name that fits is whole. Nothing is left to
    // scroll sideways.
    void kindListNamesGiveWay()
    {
        const QStringList names{QStringLiteral("Properties across the whole country and its regions"),
                                QStringLiteral("12345678901234567890123456789012345678901234567890"),
                                QStringLiteral("הוצאות אחזקה של כל הנכסים ברחבי הארץ ובאזורים שסביבה"),
                                QStringLiteral("שכר")};
        ReportData d;
        d.kinds = makeReportKinds({"-1", "-2", "-3", "-4"}, names);
        QWebEngineView view;
        view.resize(228, 368);
        view.show();
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.setHtml(kindListHtml(d.kinds));
        QVERIFY(loaded.wait(testsupport::testWaitLimit()));
        QVariant result;
        bool done = false;
        view.page()->runJavaScript(
            QStringLiteral("(function(){ var out = [document.body.scrollWidth <= document.body.clientWidth ? 'fits' : 'scrolls'];"
                           " var boxes = document.querySelectorAll('[id=\"chkKind\"]');"
                           " for (var i = 0; i < boxes.length; ++i) { var td = boxes[i].parentNode;"
                           "  var span = td.querySelector('span');"
                           "  out.push([td.innerText.replace(/\\u00a0/g, ' ').trim(), span ? span.title : '',"
                           "            td.getBoundingClientRect().height].join('\\t')); }"
                           " return out.join('\\n'); })()"),
            [&](const QVariant& v) { result = v; done = true; });
        WAIT_VERIFY(done);
        const QStringList lines = result.toString().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("fits"));
        QCOMPARE(lines.size(), 1 + names.size());
        const QString ellipsis = QStringLiteral("\u2026");
        qreal lineHeight = 0;
        for (int i = 0; i < names.size(); ++i) {
            const QStringList f = lines[1 + i].split(QLatin1Char('\t'));
            QCOMPARE(f.size(), 3);
            const QString shown = platform::withoutMarks(f[0]);
            if (names[i].size() < 10) {
                QCOMPARE(shown, names[i]);
                QCOMPARE(f[1], QString());
                lineHeight = f[2].toDouble();
                continue;
            }
            QVERIFY2(shown.endsWith(ellipsis) && shown.size() > 6 && names[i].startsWith(shown.chopped(1)), qPrintable(shown));
            QCOMPARE(f[1], names[i]);
        }
        for (int i = 0; i < names.size(); ++i)   // each on one line, as high as the short name's
            QVERIFY2(lines[1 + i].section(QLatin1Char('\t'), 2).toDouble() <= lineHeight + 0.5, qPrintable(lines[1 + i]));
    }
};

QTEST_MAIN(tst_reportpage)
#include "tst_reportpage.moc"
