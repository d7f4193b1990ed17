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

// A page loaded in a view of 800 x 600 pixels, its script errors recorded.
struct ShownPage {
    QWebEngineView view;
    RecordingPage page{&view};

    bool load(const QString& html)
    {
        view.setPage(&page);
        view.resize(800, 600);
        view.show();
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.setHtml(html);
        return loaded.wait(testsupport::testWaitLimit()) && loaded.first().first().toBool();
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
            ShownPage loaded;
            QVERIFY(loaded.load(html));
            RecordingPage& page = loaded.page;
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

    // On the screen a name from the file wider than the names column keeps its beginning in
    // reading order: the letters kept stand in the order and on the sides of one another they
    // stand in the whole name, and the "…" stands where the first letter cut off stood, inside
    // the cell; the title holds it whole. Where the page is wide enough it is whole again, and
    // the printed part shows it whole throughout.
    void pageNamesCutKeepTheirBeginning_data()
    {
        QTest::addColumn<QString>("name");
        const auto ch = [](char16_t u) { return QString(QChar(u)); };
        QTest::newRow("Hebrew") << QStringLiteral("שכר עובדים, משכורות, הפרשות לפנסיה ולקרן השתלמות של כל עובדי החברה");
        QTest::newRow("Latin") << QStringLiteral("Consulting services for properties across the whole country and abroad");
        QTest::newRow("digits") << QStringLiteral("12345678901234567890123456789012345678901234567890");
        QTest::newRow("Hebrew holding Latin words")
            << QStringLiteral("תשלום ל Microsoft Azure Cloud Services עבור מנויים שנתיים ללא הגבלה");
        QTest::newRow("Latin first, then Hebrew") << QStringLiteral("VISA 1234 חיוב כרטיס אשראי חודשי של הוראות הקבע לספקים");
        QTest::newRow("Hebrew holding a long number")
            << QStringLiteral("תשלום 12345678901234567890123456789012345 לספק חומרי גלם עבור הזמנה");
        QTest::newRow("two lines") << QStringLiteral("שורה ראשונה של שם ארוך מאוד\nשורה שנייה של השם הארוך");
        QTest::newRow("a right-to-left mark first") << ch(0x200F) + QStringLiteral("תשלום לספק ").repeated(8);
        QTest::newRow("right-to-left override") << ch(0x202E) + QStringLiteral("Transfer order ").repeated(5) + ch(0x202C);
        QTest::newRow("Latin isolated in Hebrew")
            << QStringLiteral("תשלום ל") + ch(0x2066) + QStringLiteral("Microsoft Azure Cloud Services") + ch(0x2069)
                   + QStringLiteral(" עבור מנויים שנתיים");
    }
    void pageNamesCutKeepTheirBeginning()
    {
        QFETCH(QString, name);
        ReportData d;
        d.kinds = makeReportKinds({"+0", "-0", "-1"}, {"הכנסה", "הוצאה", name});
        ShownPage loaded;
        QVERIFY(loaded.load(kindReportHtml(d, kindReport(d, 3), {"shop", "יומי"}, 100)));
        RecordingPage& page = loaded.page;
        // For each width of the page: "faults" about the named cell as it shows, then its text.
        const QString check = QStringLiteral(R"((function (width) {
  pageWidth = width; handle_load();
  var named = function (part) {   // the long name's cell
      return Array.from(document.getElementById(part).querySelectorAll('td[title]')).filter(function (c) {
          return c.getAttribute('title').length > 20; })[0];
  };
  var td = named('divscr');
  var shown = td.textContent, rg = document.createRange(), faults = [];
  var places = function (text) {
      var out = {};
      for (var k = 0; k < text.length; k++) {
          if (/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]/.test(text[k])) continue;
          rg.setStart(td.firstChild, k); rg.setEnd(td.firstChild, k + 1);
          var r = rg.getBoundingClientRect();
          if (r.width > 0) out[k] = (r.left + r.right) / 2;
      }
      return out;
  };
  if (td.scrollWidth > td.clientWidth) faults.push('runs out of its cell');
  var dots = shown.lastIndexOf('\u2026');
  if (dots >= 0 && shown !== td.getAttribute('title')) {
      var cell = td.getBoundingClientRect(), cut = places(shown);
      var kept = Object.keys(cut).map(Number).filter(function (k) { return k !== dots; });
      if (!(cut[dots] > cell.left && cut[dots] < cell.right)) faults.push('"…" out of sight');
      kept.forEach(function (k) { if (!(cut[k] > cell.left && cut[k] < cell.right)) faults.push(k + ' out of sight'); });
      td.textContent = td.wholeName;
      var whole = places(td.wholeName);
      td.textContent = shown;
      var order = function (p) { return kept.slice().sort(function (a, b) { return p[a] - p[b]; }).join(','); };
      if (order(cut) !== order(whole)) faults.push('kept in the order ' + order(cut) + ', whole ' + order(whole));
      var first = Object.keys(whole).map(Number).filter(function (k) { return k >= dots - 1; })[0];
      var leftOf = function (p, x) { return kept.filter(function (k) { return p[k] < x; }).length; };
      if (leftOf(cut, cut[dots]) !== leftOf(whole, whole[first]))
          faults.push('"…" after ' + leftOf(cut, cut[dots]) + ' letters from the left, the letter cut off after ' + leftOf(whole, whole[first]));
  }
  var printed = named('divprn');
  if (printed.textContent !== printed.getAttribute('title').replace(/\n/g, ' ')) faults.push('printed as ' + printed.textContent);
  return faults.join('; ') + '\t' + shown;
}))");
        const auto showAt = [&](int width) {
            QString result;
            bool done = false;
            page.runJavaScript(check + QStringLiteral("(%1)").arg(width), [&](const QVariant& v) {
                result = v.toString();
                done = true;
            });
            return testsupport::waitUntil([&] { return done; }) ? result : QStringLiteral("no answer\t");
        };
        const QString whole = platform::oneLine(name);
        for (const int width : {2000, 420, 300, 2000}) {
            const QString result = showAt(width);
            const QString faults = result.section(QLatin1Char('\t'), 0, 0);
            const QString shown = result.section(QLatin1Char('\t'), 1);
            const QString what = QStringLiteral("%1 px: \"%2\" %3").arg(width).arg(shown, faults);
            QVERIFY2(faults.isEmpty(), qPrintable(what));
            if (width == 2000) {
                QCOMPARE(shown, whole);
                continue;
            }
            const QString letters = platform::withoutMarks(shown);
            QVERIFY2(letters.endsWith(QChar(0x2026)) && letters.size() > 10, qPrintable(what));
            QVERIFY2(whole.startsWith(shown.left(shown.lastIndexOf(QChar(0x2026)) - 1)), qPrintable(what));
        }
        QVERIFY2(page.errors.isEmpty(), qPrintable(page.errors.join("\n")));
    }
};

QTEST_MAIN(tst_reportpage)
#include "tst_reportpage.moc"
