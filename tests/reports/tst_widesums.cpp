// Sums past 64 bits through every page that shows a sum of a file's lines: 92,234 lines of 10^12
// shekels (the largest amount the program keeps) whose sums SQLite's own sum() cannot hold. The
// period report's kind and type pages, the comparison's kind page and the bank consolidation
// show the true figures, and no page calls the file damaged.
#include "compare/ComparePages.h"
#include "compare/CompareSlot.h"
#include "compare/CompareSums.h"
#include "consolidation/BankReportPage.h"
#include "consolidation/BankReportRun.h"
#include "platform/Connection.h"
#include "reports/PeriodReportBuild.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"
#include "support/Fixtures.h"
#include "support/PageCells.h"
#include "support/ScriptedResponder.h"
#include "support/TestEnv.h"

#include <QLocale>
#include <QTest>
#include <QVector>

namespace {

using testsupport::pageRowCells;

// 92,234 lines of 10^12 shekels of one income kind and type, on `date`, in or out.
QString buildFile(const QString& folder, const QString& date, bool income)
{
    // The opening credit is 0, so the balances the pages show come from the added lines alone.
    // Kind '+1' and type 1 are the ones those lines carry; the rest gives the file its other side.
    const QString file = testsupport::buildCfxFromSql(
        folder,
        QStringLiteral(
            "INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);"
            "INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('+1', 'מכירות'), ('-0', 'הוצאה');"
            "INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'תקבולים', 1), (2, 'תשלומים', 2);"
            "INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'צ''ק', 2);"));
    platform::Connection cn;
    cn.open(file);
    // The recursive query counts i from 1 to 92234 and yields one row for each, so a single
    // statement writes every line. The three placeholders take the date, the amount in and the
    // amount out, in that order. An expense keeps the income kind '+1' and fills only the out
    // column, so the same kind and type rows are looked up in every case, with a negative sum.
    cn.execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
                              "relate, IndTzefi) "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 92234) "
                              "SELECT '+1', ?, ' ', ' ', ?, ?, 1, ' ', ' ', 0, 0 FROM n"),
               {date, income ? 1e12 : 0.0, income ? 0.0 : 1e12});
    return file;
}

} // namespace

// The count is the smallest that overflows: 10^12 shekels are 10^14 agorot, so 92,234 lines make
// 9,223,400,000,000,000,000, just above the signed 64-bit limit of 9,223,372,036,854,775,807,
// while 92,233 lines would still fit. Fewer lines or smaller amounts would no longer test the wide
// sums.
class tst_widesums : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the data rows, so code that uses the default locale does not depend on the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void everyPage_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("after");    // minus behind
        QTest::addColumn<QString>("before");   // minus in front
        QTest::newRow("income on the day") << "2024-03-01" << true << "92,234,000,000,000,000"
                                           << "92,234,000,000,000,000";
        // The period report and the consolidation are compared with the text that has the minus
        // behind, the comparison with the one that has it in front.
        QTest::newRow("expense on the day") << "2024-03-01" << false << "92,234,000,000,000,000-"
                                            << "-92,234,000,000,000,000";
        // 2024 is a leap year, so this is the day just before the period: the lines reach the
        // balance without belonging to the day.
        QTest::newRow("income before the period") << "2024-02-29" << true << "92,234,000,000,000,000"
                                                  << "92,234,000,000,000,000";
    }
    void everyPage()
    {
        QFETCH(QString, date);
        QFETCH(bool, income);
        QFETCH(QString, after);
        QFETCH(QString, before);
        testsupport::TestEnv env;
        testsupport::ScriptedResponder responder;
        const QString file = buildFile(env.data, date, income);
        // False for the lines of 29 February, which lie outside both the day and the month of
        // March; the item and surplus rows are then not compared.
        const bool onTheDay = date == QLatin1String("2024-03-01");

        // The period report of the day: the item, its side and the surplus when the lines are
        // on it, and the balance always.
        for (const reports::PeriodKind kind : {reports::PeriodKind::Day, reports::PeriodKind::Month}) {
            platform::Connection cn;
            cn.open(file);
            reports::PeriodReportRequest request;
            request.kind = kind;
            request.from = request.to = QDate(2024, 3, 1);
            request.silent = true;
            request.filePath = file;
            const auto report = reports::createReports(cn, request);
            // A failed check returns from the test here, before the type report is dereferenced
            // below.
            QVERIFY(report && report->types);
            QVERIFY2(responder.texts().isEmpty(), qPrintable(responder.texts().join(QLatin1Char('\n'))));
            const auto kinds = reports::kindPageRows(report->data, report->kinds);
            // The last two arguments are the first cell and the number of cells to read, so this
            // takes one cell of the balance row.
            QCOMPARE(pageRowCells(kinds, QStringLiteral("יתרה מצטברת"), 1, 1), QStringList{after});
            const auto types = reports::typePageRows(report->data, *report->types,
                                                     reports::mainTypeListPositions(report->data.types));
            QCOMPARE(pageRowCells(types, QStringLiteral("יתרה מצטברת"), 1, 1), QStringList{after});
            if (onTheDay) {
                // With a single period its cell and the total cell hold the same sum. The surplus
                // equals it too, since no other item has lines.
                const QStringList two{after, after};
                QCOMPARE(pageRowCells(kinds, QStringLiteral("מכירות"), 0, 2), two);
                QCOMPARE(pageRowCells(kinds, QStringLiteral("עודף/גרעון"), 0, 2), two);
                QCOMPARE(pageRowCells(types, QStringLiteral("העברה"), 0, 2), two);
            }
        }

        // The comparison of the file with itself: the balance in both slots.
        {
            std::array<compare::CompareSlot, compare::kSlots> compared;
            std::array<compare::SlotLines, compare::kSlots> slotLines;
            compare::PageSlots page;
            // Each slot opens the file by itself. The opening has to be read before it is copied
            // into the page's slots, and the slot's data is filled before its lines and credit are
            // taken from it.
            for (int i = 0; i < compare::kSlots; ++i) {
                QString error;
                auto slot = compare::openSlot(file, &error);
                QVERIFY2(slot, qPrintable(error));
                compared[i] = std::move(*slot);
                compare::readOpening(compared[i]);
                slotLines[i] = {compare::slotRange(compared[i]), compare::readSlotLines(compared[i]),
                                compared[i].data.factors};
                page.openings[i] = compared[i].opening;
                page.credits[i] = compared[i].data.credit;
            }
            const reports::KindReport kindReport = compare::compareKinds(compared[0].data.kinds, slotLines);
            const auto kinds = compare::kindCompareRows(compared[0].data.kinds, kindReport, page);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("יתרה מצטברת"), 0, 2), (QStringList{before, before}));
            // The third cell is 0 because both slots hold the same file and their sums cancel out.
            if (onTheDay)
                QCOMPARE(pageRowCells(kinds, QStringLiteral("מכירות"), 0, 3), (QStringList{before, before, "0"}));
        }

        // The consolidation of the file alone, its column and the total column.
        {
            QVector<consolidation::ListedFile> files(1);
            files[0].path = file;
            files[0].factor = 0;
            const auto run = consolidation::runConsolidation(
                files, QDate(2024, 3, 1), QDate(2024, 3, 1), [](platform::Connection&, const QString&) { return true; },
                env.tmp + QLatin1Char('/'));
            // The same first and last date give one report day, so index 0 below is the only day.
            QCOMPARE(run.report.nReportDays, 1);
            const consolidation::ConsolidatedFigures& shown = run.report.shown;
            // With one file, its column and the total column must agree. Unlike the period
            // report's surplus, the excess is compared in every data row, so it must hold the sum
            // even when the lines come before the day.
            for (const model::AgorotSum& v : {shown.dayBalances[0][0], shown.excess[0][0], shown.dayTotals[0],
                                                 shown.dayTotalExcess[0], run.report.dayBalances[0][0],
                                                 run.report.dayTotals[0]})
                QCOMPARE(reports::formatAmount(v, true), after);
            // The angle brackets make the figure the whole text between two tags; a longer number
            // that merely contains these digits would not match.
            const QString html = consolidation::bankReportPageHtml(run.report, consolidation::PageOptions{});
            QVERIFY2(html.contains(QLatin1Char('>') + after + QLatin1Char('<')), qPrintable(after));
        }
        // Covers the comparison and the consolidation as well, which have no such check of their
        // own.
        QVERIFY2(responder.texts().isEmpty(), qPrintable(responder.texts().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(tst_widesums)
#include "tst_widesums.moc"
