// The kinds' list beside the period report in the real program: a kind named in Latin letters
// and one named in digits only, both wider than the list, keep their beginnings and end with "…"
// on one line, show whole on hover (their titles), and leave nothing to scroll sideways; the
// other names stand whole.
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include "platform/FittedText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

class tst_kindlist_e2e : public QObject {
    Q_OBJECT
private slots:
    void longNamesKeepTheirBeginning();
};

void tst_kindlist_e2e::longNamesKeepTheirBeginning()
{
    const QString latin = QStringLiteral("Properties across the whole country and its regions");
    const QString digits = QStringLiteral("12345678901234567890123456789012345678901234567890");
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data, testsupport::fixtureText(QStringLiteral("report2010.sql"))
                          + QStringLiteral("\nUPDATE category SET category = '%1' WHERE id = '+1';"
                                           "\nUPDATE category SET category = '%2' WHERE id = '-1';\n")
                                .arg(latin, digits),
        QStringLiteral("report2010.cfx"));
    // Each name's line as the page shows it: its text, its title, its height; and whether the
    // page is wider than its view.
    const QString probe = QStringLiteral(
        "var out=[document.body.scrollWidth<=document.body.clientWidth?'fits':'scrolls'];"
        "document.querySelectorAll('[id=\"chkKind\"]').forEach(function(b){var td=b.parentNode;"
        "var s=td.querySelector('span');out.push([td.innerText.replace(/\\u00a0/g,' ').trim(),"
        "s?s.title:'',Math.round(td.getBoundingClientRect().height)].join('|'));});"
        "document.body.setAttribute('data-probe',out.join('~'));");
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - report2010"), QStringLiteral("menu mnuOpenMonthKindReport"),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("js wbList1 ") + probe,
                       QStringLiteral("page wbList1 ") + run.path(QStringLiteral("list.html")),
                       QStringLiteral("click frmMonthReportMain/cmdClose"), QStringLiteral("word close")}));
    QVERIFY2(run.finished() && QFile::exists(run.path(QStringLiteral("list.html"))),
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readErrors())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("data-probe=\"([^\"]*)\"")).match(run.read(QStringLiteral("list.html")));
    QVERIFY(m.hasMatch());
    const QStringList lines = QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().split(QLatin1Char('~'));
    QCOMPARE(lines.value(0), QStringLiteral("fits"));
    const QString ellipsis = QStringLiteral("\u2026");
    int cut = 0, lineHeight = 0;
    for (const QString& line : lines.mid(1)) {
        const QStringList f = line.split(QLatin1Char('|'));
        QCOMPARE(f.size(), 3);
        const QString shown = platform::withoutMarks(f[0]);
        if (f[1].isEmpty()) {   // a name that fits: whole, on one line
            QVERIFY2(!shown.contains(ellipsis), qPrintable(line));
            lineHeight = std::max(lineHeight, f[2].toInt());
            continue;
        }
        ++cut;
        QVERIFY2(f[1] == latin || f[1] == digits, qPrintable(line));
        QVERIFY2(shown.endsWith(ellipsis) && shown.size() > 6 && f[1].startsWith(shown.chopped(1)), qPrintable(line));
    }
    QCOMPARE(cut, 2);
    for (const QString& line : lines.mid(1))
        QVERIFY2(line.section(QLatin1Char('|'), 2).toInt() <= lineHeight, qPrintable(line));
}

QTEST_MAIN(tst_kindlist_e2e)
#include "tst_kindlist_e2e.moc"
