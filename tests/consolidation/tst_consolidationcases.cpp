// The consolidation computed from small cash-flow files: each folder under cases/ holds the files
// (0.sql, 1.sql, ... in list order; N.fixture instead names a file of tests/fixtures), the period and the factors (period.txt: "from to", then one
// factor per file) and what the report shows (expected.txt: the credit line's sum, the reset
// days, then per day each file's income, expense, balance and excess and the totals). A case may
// also hold shown.txt: per day the same cells as the report page shows them. A new case is a new
// folder. DUNMAR_WRITE_EXPECTED=1 writes what was found into expected.actual.txt.
#include "consolidation/BankReportPage.h"
#include "consolidation/BankReportRun.h"
#include "model/Money.h"
#include "reports/ReportEngine.h"
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QTest>
#include <QVector>

using namespace consolidation;

namespace {

const QString kCases = testsupport::sourcePath(QStringLiteral("tests/consolidation/cases"));

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// An amount in agorot as a plain decimal number without trailing zeros: 22322250 -> "223222.5".
QString number(model::AgorotSum agorot)
{
    return QString::number(agorot.approxShekels(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Per day, the texts of the page's cells: each file's income, expense, balance and excess, then
// the totals.
QString shownText(const Consolidation& r)
{
    const auto shown = [](model::AgorotSum agorot) { return reports::formatAmount(agorot, true); };
    const ConsolidatedFigures& s = r.shown;
    QString text;
    for (int d = 0; d < r.nReportDays; ++d) {
        QStringList cols{reports::formatTheDate(r.dayDate(d))};
        for (int k = 0; k < r.nFiles(); ++k)
            cols << QStringList{shown(s.income[k][d]), shown(s.expense[k][d]), shown(s.dayBalances[k][d]),
                                shown(s.excess[k][d])}
                        .join(QLatin1Char(' '));
        cols << QStringList{shown(s.dayTotalIncome[d]), shown(s.dayTotalExpense[d]), shown(s.dayTotals[d]),
                            shown(s.dayTotalExcess[d])}
                    .join(QLatin1Char(' '));
        text += cols.join(QStringLiteral(" | ")) + QLatin1Char('\n');
    }
    return text;
}

QString reportText(const Consolidation& r)
{
    QStringList resets;
    for (const FileFigures& f : r.files)
        resets << QString::number(f.resetDay);
    QString text = QStringLiteral("credit sum ") + number(r.creditSum) + QStringLiteral("\nreset days ")
                   + resets.join(QLatin1Char(' ')) + QLatin1Char('\n');
    for (int d = 0; d < r.nReportDays; ++d) {
        QStringList cols{reports::formatTheDate(r.dayDate(d))};
        for (int k = 0; k < r.nFiles(); ++k)
            cols << QStringList{number(r.income[k][d]), number(r.expense[k][d]),
                                number(r.dayBalances[k][d]), number(r.excess[k][d])}
                        .join(QLatin1Char(' '));
        cols << QStringList{number(r.dayTotalIncome[d]), number(r.dayTotalExpense[d]),
                            number(r.dayTotals[d]), number(r.dayTotalExcess[d])}
                    .join(QLatin1Char(' '));
        text += cols.join(QStringLiteral(" | ")) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

class tst_consolidationcases : public QObject {
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
};

void tst_consolidationcases::cases_data()
{
    QTest::addColumn<QString>("folder");
    const QStringList names = QDir(kCases).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << kCases + QLatin1Char('/') + name;
}

void tst_consolidationcases::cases()
{
    QFETCH(QString, folder);
    testsupport::TestEnv env;
    const QStringList period = readText(folder + QStringLiteral("/period.txt")).split(QLatin1Char('\n'));
    const QStringList dates = period.value(0).split(QLatin1Char(' '));
    const QStringList factors = period.value(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVector<ListedFile> files;
    for (int i = 0;; ++i) {
        const QString sql = folder + QStringLiteral("/%1.sql").arg(i);
        const QString fixture = readText(folder + QStringLiteral("/%1.fixture").arg(i)).trimmed();
        if (!QFile::exists(sql) && fixture.isEmpty())
            break;
        ListedFile f;
        f.path = testsupport::buildCfxFromSql(env.data, fixture.isEmpty() ? readText(sql) : testsupport::fixtureText(fixture),
                                              QStringLiteral("file%1.cfx").arg(i));
        f.factor = factors.value(i).toDouble();
        files << f;
    }
    const RunResult run = runConsolidation(
        files, QDate::fromString(dates.value(0), Qt::ISODate), QDate::fromString(dates.value(1), Qt::ISODate),
        [](platform::Connection&, const QString&) { return true; }, env.tmp + QLatin1Char('/'));
    const QString found = reportText(run.report);
    if (qEnvironmentVariableIsSet("DUNMAR_WRITE_EXPECTED")) {
        QFile out(folder + QStringLiteral("/expected.actual.txt"));
        if (out.open(QIODevice::WriteOnly))
            out.write(found.toUtf8());
    }
    QCOMPARE(found, readText(folder + QStringLiteral("/expected.txt")));
    const QString shownPath = folder + QStringLiteral("/shown.txt");
    if (QFile::exists(shownPath)) {
        QCOMPARE(shownText(run.report), readText(shownPath));
        // the page writes these very texts
        const QString html = bankReportPageHtml(run.report, PageOptions{});
        for (const QString& line : readText(shownPath).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            for (const QString& cell : line.split(QStringLiteral(" | ")).mid(1).join(QLatin1Char(' ')).split(QLatin1Char(' ')))
                QVERIFY2(html.contains(QStringLiteral(">") + cell + QStringLiteral("<")), qPrintable(cell));
    }
}

QTEST_GUILESS_MAIN(tst_consolidationcases)
#include "tst_consolidationcases.moc"
