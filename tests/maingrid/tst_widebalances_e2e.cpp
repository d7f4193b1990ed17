// Running balances at any size, in the real program: every balance of the main grid is the exact
// sum of the amounts shown above it, and every balance of the day grid that of its day's last
// line, both on a file whose balance passes what a double holds to the agora (lines near
// 777,239,042,415.55) and on one whose balance passes 64 bits (92,234 lines of 10^12 shekels, the
// largest amount the program keeps, on one day). The month report's accumulated balance is the
// file's, and no message calls the file damaged.
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include "model/AgorotSum.h"
#include "platform/Connection.h"

#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTest>

namespace {

using maingrid::AgorotSum;

const QString kHeader = QStringLiteral(
    "INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);"
    "INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('+1', 'מכירות'), ('-0', 'הוצאה'), ('-1', 'ספקים');"
    "INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'תקבולים', 1), (2, 'תשלומים', 2);"
    "INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'צ''ק', 2);");

// An amount as the grids write it ("1,234.56-") in agorot.
AgorotSum agorotOfText(const QString& text)
{
    AgorotSum::Wide v = 0;
    for (const QChar c : text)
        if (c.isDigit())
            v = v * 10 + (c.unicode() - u'0');
    return AgorotSum::ofWide(text.endsWith(QLatin1Char('-')) ? -v : v);
}

int columnOf(const QStringList& headings, const QString& heading)
{
    for (int c = 0; c < headings.size(); ++c)
        if (headings[c].trimmed() == heading)
            return c;
    return -1;
}

} // namespace

class tst_widebalances_e2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }
    void balancesAreExactSums_data();
    void balancesAreExactSums();
};

void tst_widebalances_e2e::balancesAreExactSums_data()
{
    QTest::addColumn<QString>("lines");        // SELECT k, d, a, b FROM n(i): kind, date, in, out
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("lastBalance");  // empty: only the sums are checked
    // Income and expense near 777,239,042,415.55 with every kind of agorot, over five days:
    // the balance climbs past 3.5 x 10^13 shekels.
    QTest::newRow("past the doubles")
        << "SELECT CASE WHEN i % 4 = 0 THEN '-1' ELSE '+1' END AS k, date('2024-03-01', '+' || (i % 5) || ' days') AS d, "
           "CASE WHEN i % 4 = 0 THEN 0 ELSE (77723904241555 - (i * 7919) % 99991) / 100.0 END AS a, "
           "CASE WHEN i % 4 = 0 THEN (55555555555555 + (i * 104729) % 99989) / 100.0 ELSE 0 END AS b FROM n"
        << 160 << QString();
    QTest::newRow("past 64 bits")
        << "SELECT '+1' AS k, '2024-03-01' AS d, 1000000000000 AS a, 0 AS b FROM n" << 92'234
        << QStringLiteral("92,234,000,000,000,000.00");
}

void tst_widebalances_e2e::balancesAreExactSums()
{
    QFETCH(QString, lines);
    QFETCH(int, count);
    QFETCH(QString, lastBalance);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildCfxFromSql(run.env.data, kHeader, QStringLiteral("wide.cfx"));
    {
        platform::Connection c;
        c.open(cfx);
        c.execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
                                 "relate, IndTzefi) "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                 "SELECT k, d, ' ', ' ', a, b, 1, ' ', ' ', 0, 0 FROM (%1)")
                      .arg(lines),
                  {count});
    }
    const QString main = run.path(QStringLiteral("main.txt"));
    const QString days = run.path(QStringLiteral("days.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx, QStringLiteral("window דונמר - wide"),
                       QStringLiteral("grid msfgMain ") + main, QStringLiteral("menu mnuOpenMonthKindReport"),
                       QStringLiteral("click optKindsOrTypes1"),   // enabled once the pages are ready
                       QStringLiteral("page wbReport1 ") + run.path(QStringLiteral("report.html")),
                       QStringLiteral("click cmdClose"), QStringLiteral("menu mnuDailySummary"),
                       QStringLiteral("grid msfgBank ") + days, QStringLiteral("word close")},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY2(run.process.waitForFinished(testsupport::wholeRunLimit()),
             qPrintable(run.messages() + QString::fromLocal8Bit(run.process.readAllStandardError())));
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QVERIFY2(!run.messages().contains(QStringLiteral("פגום")), qPrintable(run.messages()));   // not damaged

    // The main grid: each balance is the sum of the amounts shown down to its row.
    const QList<QStringList> rows = testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("main.txt")));
    QCOMPARE(rows.size(), count + 2);   // the widths, the headings, one row a line
    const QStringList& headings = rows[1];
    const int colIn = columnOf(headings, QStringLiteral("הכנסה")), colOut = columnOf(headings, QStringLiteral("הוצאה"));
    const int colBalance = columnOf(headings, QStringLiteral("יתרה")), colDate = columnOf(headings, QStringLiteral("תאריך"));
    QVERIFY(colIn >= 0 && colOut >= 0 && colBalance >= 0 && colDate >= 0);
    AgorotSum sum;
    QMap<QString, QString> lastOfDay;   // date -> the balance of its last line
    int wrong = 0;
    QString firstWrong;
    for (const QStringList& r : rows.mid(2)) {
        sum += agorotOfText(r.value(colIn)) - agorotOfText(r.value(colOut));
        if (r.value(colBalance) != maingrid::FormatAgorotSum(sum) && wrong++ == 0)
            firstWrong = r.join(QLatin1Char('|')) + QStringLiteral(" against ") + maingrid::FormatAgorotSum(sum);
        lastOfDay[r.value(colDate)] = r.value(colBalance);
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 balances off, the first: %2").arg(wrong).arg(firstWrong)));
    if (!lastBalance.isEmpty())
        QCOMPARE(rows.last().value(colBalance), lastBalance);
    else
        QVERIFY(sum > AgorotSum(qint64(3'500'000'000'000'000)));

    // The day grid: each day's balance is its last line's.
    const QList<QStringList> dayRows = testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("days.txt")));
    QVERIFY(dayRows.size() > 2);
    const int dayDate = columnOf(dayRows[1], QStringLiteral("תאריך"));
    const int dayBalance = columnOf(dayRows[1], QStringLiteral("יתרה"));
    QVERIFY(dayDate >= 0 && dayBalance >= 0);
    QCOMPARE(dayRows.size() - 2, lastOfDay.size());
    for (const QStringList& r : dayRows.mid(2))
        QCOMPARE(r.value(dayBalance), lastOfDay.value(r.value(dayDate), QStringLiteral("no line on ") + r.value(dayDate)));

    // The month report: its accumulated balance at the month's end is the file's, in whole shekels.
    const QString report = run.read(QStringLiteral("report.html"));
    QVERIFY2(report.contains(QStringLiteral("יתרה מצטברת")), qPrintable(report.left(300)));
    QVERIFY2(report.contains(QLatin1Char('>') + maingrid::FormatShekelSum(sum) + QLatin1Char('<')),
             qPrintable(maingrid::FormatShekelSum(sum)));
}

QTEST_MAIN(tst_widebalances_e2e)
#include "tst_widebalances_e2e.moc"
