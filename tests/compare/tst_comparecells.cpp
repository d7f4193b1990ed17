// The cells of the comparison pages: the difference, its class and the percent of a row from its
// two slot sums, the balance classes at the credit line, and the layout arithmetic of the window.
#include "compare/CompareCells.h"
#include "compare/CompareDrill.h"
#include "compare/CompareLayout.h"
#include "model/Money.h"
#include "reports/ReportEngine.h"

#include <QLocale>
#include <QTest>

using namespace compare;

// Shekel amounts are turned into whole agorot by model::toAgorot, and the integers go to the text,
// class and percent functions, whose answers are compared with exact strings. Qt Test calls a
// "_data" slot first and then its partner once per row, so the column names and types must match
// the QFETCH lines. Two tests work without money: one checks the argument list and the file name
// built from a request and a title, the other the edges of the layout rectangles. Apart from the
// default locale, the slots share no state.
class tst_comparecells : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so that text formatted through the default QLocale does not
    // follow the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void rowCells_data()
    {
        QTest::addColumn<double>("s0");
        QTest::addColumn<double>("s1");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("percent");
        // The class follows the meaning of the movement, not its sign: an expense that falls is
        // posdifftd, an income that falls is negdifftd. The percent is taken of the first slot:
        // -50 of 200 is -25%.
        QTest::newRow("expense 200 -> 150") << 200.0 << 150.0 << false << "-50" << "posdifftd" << "-25%";
        // With a first slot of zero there is nothing to take a percent of, so that text is empty
        // while the difference is still written.
        QTest::newRow("expense 0 -> 80") << 0.0 << 80.0 << false << "80" << "negdifftd" << "";
        QTest::newRow("income 40 -> 0") << 40.0 << 0.0 << true << "-40" << "negdifftd" << "-100%";
        QTest::newRow("expense 100 -> 150") << 100.0 << 150.0 << false << "50" << "negdifftd" << "50%";
        QTest::newRow("income 100 -> 150") << 100.0 << 150.0 << true << "50" << "posdifftd" << "50%";
        QTest::newRow("equal") << 70.0 << 70.0 << true << "0" << "nodifftd" << "0%";
        // The percent is taken of the size of the base, so it keeps the sign of the difference:
        // -50 over 100 is -50%, where a plain division by -100 would give +50%.
        QTest::newRow("negative base, lower") << -100.0 << -150.0 << true << "-50" << "negdifftd" << "-50%";
        QTest::newRow("negative base, higher") << -100.0 << -50.0 << false << "50" << "negdifftd" << "50%";
        // The difference is 12,345.60, written as 12,346; the percent is 1,234.56, written as
        // 1,235% and grouped as well.
        QTest::newRow("grouping") << 1000.0 << 13345.6 << true << "12,346" << "posdifftd" << "1,235%";
        // The class comes from the agorot and not from the written text: -40 agorot reads "0" but
        // still counts as a fall.
        QTest::newRow("a change that rounds away") << 1000.0 << 999.6 << true << "0" << "negdifftd" << "0%";
        // Money is compared in whole agorot: less than an agora is no change.
        QTest::newRow("less than an agora") << 1000.0 << 999.996 << true << "0" << "nodifftd" << "0%";
        // Halves go away from zero, in the amount and in the percent.
        QTest::newRow("a negative half") << 0.0 << -1046.5 << true << "-1,047" << "negdifftd" << "";
        QTest::newRow("a positive half") << 0.0 << 223222.5 << true << "223,223" << "posdifftd" << "";
        QTest::newRow("half a percent up") << 200.0 << 201.0 << false << "1" << "negdifftd" << "1%";
        QTest::newRow("half a percent down") << 200.0 << 199.0 << false << "-1" << "posdifftd" << "-1%";
    }
    void rowCells()
    {
        QFETCH(double, s0);
        QFETCH(double, s1);
        QFETCH(bool, income);
        QFETCH(QString, difference);
        QFETCH(QString, cls);
        QFETCH(QString, percent);
        const qint64 a0 = model::toAgorot(s0), a1 = model::toAgorot(s1);
        QCOMPARE(amountText(a1 - a0, true), difference);
        QCOMPARE(movementClass(a1 - a0, income), cls);
        // The new sum goes first and the base second; swapped, 200 -> 150 would give 33% instead
        // of -25%.
        QCOMPARE(percentText(a1, a0), percent);
    }

    void amounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero hidden") << 0.0 << false << "";
        QTest::newRow("zero forced") << 0.0 << true << "0";
        QTest::newRow("minus in front") << -1234.4 << false << "-1,234";
        // An amount that rounds to zero loses its minus too: -40 agorot is "0", not "-0".
        QTest::newRow("rounds to zero") << -0.4 << true << "0";
        QTest::newRow("positive") << 2500.4 << true << "2,500";
    }
    void amounts()
    {
        QFETCH(double, amount);
        QFETCH(bool, force);
        QFETCH(QString, text);
        QCOMPARE(amountText(model::toAgorot(amount), force), text);
    }

    // The period report keeps its own form of a negative amount.
    void periodReportFormKept()
    {
        // The same -1,234.40 that amountText writes with the minus in front has it behind here, so
        // the two formatters cannot stand in for each other.
        QCOMPARE(reports::formatAmount(qint64(-123440), false), QStringLiteral("1,234-"));
    }

    void balanceClasses_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("cls");
        QTest::newRow("zero") << 0.0 << "nonnegbalancetd";
        QTest::newRow("inside the credit") << -300.0 << "negbalancetd";
        QTest::newRow("at the credit") << -500.0 << "negbalancetd";
        // The limit itself is still inside the credit: -50000 agorot against a credit of -50000 is
        // negbalancetd, and one agora further, -50001, is over.
        QTest::newRow("beyond the credit") << -500.01 << "overnegbalancetd";
    }
    void balanceClasses()
    {
        QFETCH(double, balance);
        QFETCH(QString, cls);
        QCOMPARE(reports::balanceClass(model::toAgorot(balance), model::toAgorot(-500)), cls);
    }

    void detailCommandLine()
    {
        DetailRequest r;
        r.merged = true;
        r.replyHandle = QStringLiteral("0001A2B3");
        r.style = 3;
        r.from = QDate(2010, 1, 2);
        r.to = QDate(2010, 12, 31);
        r.code = QStringLiteral("-12");
        r.filePath = QStringLiteral("/data/my file.cfx");
        // The order of the arguments is fixed, and the dates are written day first. The path with
        // a space stays one list element without quotes, and so does the code that begins with a
        // minus.
        QCOMPARE(detailArguments(r),
                 QStringList({"mrg", "detail", "0001A2B3", "3", "02/01/2010", "31/12/2010", "-12", "/data/my file.cfx"}));
        // A title becomes a file name on one line: the line break turns into a space, the colon
        // into "-" and the slashes of the dates into dots.
        QCOMPARE(suggestedSaveName(QStringLiteral("השוואה לפי סיווגים\nתקופה א: a 01/01/2010-31/12/2010")),
                 QStringLiteral("השוואה לפי סיווגים תקופה א- a 01.01.2010-31.12.2010"));
    }

    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("paneShown");
        QTest::addColumn<int>("reportWidth");
        QTest::newRow("wide") << 1400 << true << 515;
        // At 1400 the report is 515 wide with or without the pane; at 800 it is what remains after
        // the other widths, 418.
        QTest::newRow("narrow") << 800 << true << 800 - 240 - 4 - 5 - 133;
        QTest::newRow("pane folded") << 1400 << false << 515;
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(bool, paneShown);
        QFETCH(int, reportWidth);
        const CompareLayout l = layoutCompare({width, 700, paneShown, true});
        QCOMPARE(l.report.width(), reportWidth);
        const int edge = paneShown ? l.taskPane.left() : l.taskPaneBar.left();
        // QRect::right() is the last pixel inside the rectangle, so right() + 1 is the first one
        // past it; three pixels stay free before the pane or its bar.
        QCOMPARE(l.report.right() + 1, edge - 3);
        QCOMPARE(l.chartOut.height(), l.chartIn.height());
        QCOMPARE(l.chartIn.top() - l.chartOut.bottom() - 1, l.gap);
        // The gap grows with the report and is rounded to whole pixels: a report 600 high would
        // give 600 / 14 = 42.86, so 43.
        QCOMPARE(l.gap, qRound(l.report.height() / 14.0));
        QCOMPARE(l.chartOut.right() + 1, l.hideTable.left() - 3);

        // Folding the report: the charts reach the table bar and keep their heights.
        const CompareLayout folded = layoutCompare({width, 500, paneShown, false}, l);
        // The window is also lower here, 500 instead of 700, so equal heights mean that they come
        // from the earlier layout passed as the second argument.
        QCOMPARE(folded.chartOut.height(), l.chartOut.height());
        QCOMPARE(folded.chartOut.right() + 1, folded.tableBar.left() - 3);
    }
};

QTEST_MAIN(tst_comparecells)
#include "tst_comparecells.moc"
