// Sums that land on a half or on zero only up to the float error of the stored amounts (0.1 + 0.2
// against 0.3; 196.50 + 16,602.42 against 15,752.42), through every page that shows a sum: the
// period report's kind and type pages, the comparison's kind and type pages and the bank
// consolidation (the day grid's are in tst_dailysummary). Each file holds one day of lines of one income kind and type, so the item,
// its category and side, the surplus and the balance all show the day's net.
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
#include <QRegularExpression>
#include <QTest>
#include <QVector>

namespace {

using testsupport::pageRowCells;

// One day's lines: "in out" pairs separated by ";".
QString fileSql(const QString& lines)
{
    QString sql = QStringLiteral(
        "INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);"
        "INSERT INTO category (id, category) VALUES ('+0', 'הכנסה'), ('+1', 'מכירות'), ('-0', 'הוצאה');"
        "INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'תקבולים', 1), (2, 'תשלומים', 2);"
        "INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'צ''ק', 2);");
    for (const QString& pair : lines.split(QLatin1Char(';'))) {
        const QStringList amounts = pair.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        sql += QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
                              "relate, IndTzefi) VALUES ('+1', '2024-03-01', ' ', ' ', %1, %2, 1, ' ', ' ', 0, 0);")
                   .arg(amounts.value(0), amounts.value(1));
    }
    return sql;
}

} // namespace

class tst_pagesums : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void everyPage_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("after");    // the period report and the consolidation: minus behind
        QTest::addColumn<QString>("before");   // the comparison: minus in front
        QTest::newRow("0.3 in, 0.1 + 0.2 out") << "0.30 0;0 0.10;0 0.20" << "0" << "0";
        QTest::newRow("0.1 + 0.2 in, 0.3 out") << "0.10 0;0.20 0;0 0.30" << "0" << "0";
        QTest::newRow("15,752.42 in, 196.50 + 16,602.42 out")
            << "15752.42 0;0 196.50;0 16602.42" << "1,047-" << "-1,047";
        QTest::newRow("196.50 + 16,602.42 in, 15,752.42 out")
            << "196.50 0;16602.42 0;0 15752.42" << "1,047" << "1,047";
        QTest::newRow("0.1 + 0.2 + 0.2 in, 1 out, a half below zero")
            << "0.10 0;0.20 0;0.20 0;0 1" << "1-" << "-1";
        QTest::newRow("less than a half below zero") << "0 0.40" << "0-" << "0";
    }
    void everyPage()
    {
        QFETCH(QString, lines);
        QFETCH(QString, after);
        QFETCH(QString, before);
        testsupport::TestEnv env;
        testsupport::ScriptedResponder responder;
        const QString file = testsupport::buildCfxFromSql(env.data, fileSql(lines));

        // The period report, one day: the item's total and day cells, its side, the surplus and
        // the balance; on the type page its category as well.
        {
            platform::Connection cn;
            cn.open(file);
            reports::PeriodReportRequest request;
            request.kind = reports::PeriodKind::Day;
            request.from = request.to = QDate(2024, 3, 1);
            request.silent = true;
            request.filePath = file;
            const auto report = reports::createReports(cn, request);
            QVERIFY(report && report->types);
            const QStringList two{after, after};
            const auto kinds = reports::kindPageRows(report->data, report->kinds);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("מכירות"), 0, 2), two);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("סך הכל הכנסות"), 0, 2), two);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("עודף/גרעון"), 0, 2), two);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("יתרה מצטברת"), 1, 1), QStringList{after});
            const auto types = reports::typePageRows(report->data, *report->types,
                                                     reports::mainTypeListPositions(report->data.types));
            QCOMPARE(pageRowCells(types, QStringLiteral("העברה"), 0, 2), two);
            QCOMPARE(pageRowCells(types, QStringLiteral("סך הכל תקבולים"), 0, 2), two);
            QCOMPARE(pageRowCells(types, QStringLiteral("סך הכל הכנסות"), 0, 2), two);
            QCOMPARE(pageRowCells(types, QStringLiteral("עודף/גרעון"), 0, 2), two);
            QCOMPARE(pageRowCells(types, QStringLiteral("יתרה מצטברת"), 1, 1), QStringList{after});
        }

        // The comparison of the file with itself: both slot columns, no difference.
        {
            std::array<compare::CompareSlot, compare::kSlots> compared;
            std::array<compare::SlotLines, compare::kSlots> slotLines;
            compare::PageSlots page;
            for (int i = 0; i < compare::kSlots; ++i) {
                QString error;
                auto slot = compare::openSlot(file, &error);
                QVERIFY2(slot, qPrintable(error));
                compared[i] = std::move(*slot);
                compare::readOpening(compared[i]);
                slotLines[i] = {compare::slotRange(compared[i]), compare::readSlotLines(compared[i]), compared[i].data.factors};
                page.openings[i] = compared[i].opening;
                page.credits[i] = compared[i].data.credit;
            }
            const QStringList three{before, before, QStringLiteral("0")};
            const reports::KindReport kindReport = compare::compareKinds(compared[0].data.kinds, slotLines);
            const auto kinds = compare::kindCompareRows(compared[0].data.kinds, kindReport, page);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("מכירות"), 0, 3), three);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("סך הכל הכנסות"), 0, 3), three);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("עודף/גרעון"), 0, 3), three);
            QCOMPARE(pageRowCells(kinds, QStringLiteral("יתרה מצטברת"), 0, 2), (QStringList{before, before}));
            const reports::ReportTypes& typeList = compared[0].data.types;
            const reports::TypeReport typeReport =
                compare::compareTypes(typeList, slotLines, kindReport.balanceMovements);
            const auto types =
                compare::typeCompareRows(typeList, typeReport, page, QVector<int>(typeList.types.size(), 0));
            QCOMPARE(pageRowCells(types, QStringLiteral("העברה"), 0, 3), three);
            QCOMPARE(pageRowCells(types, QStringLiteral("סך הכל תקבולים"), 0, 3), three);
            QCOMPARE(pageRowCells(types, QStringLiteral("עודף/גרעון"), 0, 3), three);
            QCOMPARE(pageRowCells(types, QStringLiteral("יתרה מצטברת"), 0, 2), (QStringList{before, before}));
        }

        // The consolidation of the file alone: the file's balance and credit excess and the total
        // column's, as the page writes them.
        {
            QVector<consolidation::ListedFile> files(1);
            files[0].path = file;
            files[0].factor = 0;
            const auto run = consolidation::runConsolidation(
                files, QDate(2024, 3, 1), QDate(2024, 3, 1), [](platform::Connection&, const QString&) { return true; },
                env.tmp + QLatin1Char('/'));
            QCOMPARE(run.report.nReportDays, 1);
            const consolidation::ConsolidatedFigures& shown = run.report.shown;
            for (const model::AgorotSum& v : {shown.dayBalances[0][0], shown.excess[0][0], shown.dayTotals[0],
                                                 shown.dayTotalExcess[0]})
                QCOMPARE(reports::formatAmount(v, true), after);
            const QString html = consolidation::bankReportPageHtml(run.report, consolidation::PageOptions{});
            QVERIFY2(html.contains(QRegularExpression(
                         QStringLiteral("<td class=\"%1sumtd w\\d+\">%2</td>")
                             .arg(after.endsWith(QLatin1Char('-')) ? QStringLiteral("neg") : QStringLiteral("nonneg"),
                                  QRegularExpression::escape(after)))),
                     qPrintable(after));
        }
    }
};

QTEST_MAIN(tst_pagesums)
#include "tst_pagesums.moc"
