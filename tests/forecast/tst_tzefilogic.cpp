// Forecast lines without a window: the decision table of a forecast mark, the candidates of a
// subtraction (from the grid's lines and from the lines table), the new amount, the pick list's
// text and where the list is placed.
#include "forecast/TzefiCandidates.h"
#include "forecast/TzefiMarking.h"
#include "forecast/frmSubtractFromTzefi.h"
#include "platform/Connection.h"
#include "support/Fixtures.h"
#include "support/TestEnv.h"

#include <QTest>
#include <QVector>

using namespace forecast;

namespace {

// The reset date for the candidate tests. A forecast is offered only when its day is later, so
// lines on this very date are left out.
const QDate ipus{2024, 3, 5};

// Builds a line from the few fields the tests care about. The kind follows out alone: a line with
// both amounts 0 becomes "+1", an income, and an expense brought to 0 needs its kind set by hand
// afterwards.
lineRecord line(const QString& id, const QDate& date, double in, double out, bool tzefi,
                const QString& detail = QStringLiteral("d"))
{
    lineRecord l;
    l.id = id.toLongLong();
    l.kind = out != 0 ? QStringLiteral("-1") : QStringLiteral("+1");
    l.Date = date;
    l.detail = detail;
    l.In = in;
    l.out = out;
    l.isTzefi = tzefi;
    return l;
}

// Keeps the order of the candidates, so comparing ids checks the order too.
QStringList ids(const QVector<TzefiCandidate>& cs)
{
    QStringList r;
    for (const auto& c : cs)
        r << c.id;
    return r;
}

} // namespace

class tst_tzefilogic : public QObject {
    Q_OBJECT
private slots:
    void mark_data()
    {
        using S = TzefiStatement;
        QTest::addColumn<bool>("isTzefi");
        QTest::addColumn<int>("relate");
        QTest::addColumn<bool>("answerTzefi");
        QTest::addColumn<bool>("answerAuto");
        QTest::addColumn<bool>("afterTzefi");
        QTest::addColumn<int>("afterRelate");
        QTest::addColumn<QList<TzefiStatement>>("statements");
        // A relate of 99 goes with the automatic mark, 0 with none, and -1 is a value of its own.
        // Each change is split into statements: S1 makes the line a forecast, S2 sets 99, S3 takes
        // it away, and S4 clears both fields at once.
        QTest::newRow("plain -> forecast") << false << 0 << true << false << true << 0 << QList<S>{S::S1};
        QTest::newRow("plain -> forecast + auto") << false << 0 << true << true << true << 99 << QList<S>{S::S1, S::S2};
        // Without the automatic mark S1 leaves relate alone, so -1 survives; in the next row S2
        // overwrites it with 99.
        QTest::newRow("plain taken into account -> forecast keeps -1") << false << -1 << true << false << true << -1 << QList<S>{S::S1};
        QTest::newRow("plain -1 -> forecast + auto replaces -1") << false << -1 << true << true << true << 99 << QList<S>{S::S1, S::S2};
        // When state and answer agree, no statement is planned at all.
        QTest::newRow("forecast 99 unchanged") << true << 99 << true << true << true << 99 << QList<S>{};
        QTest::newRow("forecast 99 -> without auto") << true << 99 << true << false << true << 0 << QList<S>{S::S3};
        QTest::newRow("forecast 0 -> with auto") << true << 0 << true << true << true << 99 << QList<S>{S::S2};
        QTest::newRow("forecast 99 -> plain") << true << 99 << false << false << false << 0 << QList<S>{S::S4};
        // Going back to plain ends at relate 0 whether it was 99 or -1, and the automatic answer
        // is ignored.
        QTest::newRow("forecast -1 -> plain clears -1") << true << -1 << false << true << false << 0 << QList<S>{S::S4};
        QTest::newRow("plain stays plain, auto tick ignored") << false << 0 << false << true << false << 0 << QList<S>{};
    }
    void mark()
    {
        QFETCH(bool, isTzefi);
        QFETCH(int, relate);
        QFETCH(bool, answerTzefi);
        QFETCH(bool, answerAuto);
        QFETCH(bool, afterTzefi);
        QFETCH(int, afterRelate);
        QFETCH(QList<TzefiStatement>, statements);
        const TzefiChange c = planTzefiMark(isTzefi, qint16(relate), {answerTzefi, answerAuto});
        QCOMPARE(c.isTzefi, afterTzefi);
        QCOMPARE(int(c.relate), afterRelate);
        QCOMPARE(c.statements, statements);
    }

    void statementsNameOnlyTheLinesTables()
    {
        // The table name is quoted into the text, as a name cannot be bound like a value, while
        // the id stays a placeholder.
        QCOMPARE(tzefiStatementSql(TzefiStatement::S4, QStringLiteral("tempDunmar")),
                 QStringLiteral("UPDATE \"tempDunmar\" set IndTzefi = 0, [relate] = 0 WHERE id = ?"));
        // The name is refused while the text is being built, before a connection comes into it.
        QVERIFY_THROWS_EXCEPTION(platform::DbError,
                                 tzefiStatementSql(TzefiStatement::S1, QStringLiteral("dunmar; DROP TABLE x")));
    }

    void gridCandidatesOfTheSameSideAfterTheReset()
    {
        lineRecord reducedExpense = line("7", ipus.addDays(6), 0, 0, true);   // an expense forecast brought to 0
        reducedExpense.kind = QStringLiteral("-1");
        const QVector<lineRecord> lines{
            line("1", ipus, 0, 500, true),                  // on the reset date: not offered
            line("2", ipus.addDays(1), 0, 1000, true),      // a day later: offered
            line("3", ipus.addDays(2), 800, 0, true),       // income forecast
            line("4", ipus.addDays(3), 0, 300, false),      // not a forecast
            line("5", ipus.addDays(4), 0, 0, true),         // both 0 on an income kind: income
            line("6", ipus.addDays(5), 0, 70, true),
            reducedExpense};
        QCOMPARE(ids(gridCandidates(lines, lines.size(), false, ipus)), (QStringList{"2", "6", "7"}));
        QCOMPARE(ids(gridCandidates(lines, lines.size(), true, ipus)), (QStringList{"3", "5"}));
        // lineIndex is the place in the grid's lines, not in the result: the second candidate, id
        // 6, is at index 5.
        QCOMPARE(gridCandidates(lines, lines.size(), false, ipus).at(1).lineIndex, 5);
        // only the lines the grid holds
        QCOMPARE(ids(gridCandidates(lines, 3, false, ipus)), QStringList{"2"});

        QVERIFY(isIncomeLine(line("x", ipus, 0, 0, false)));
        QCOMPARE(amountToSubtract(line("x", ipus, 0, 0, false)), 0.0);
        QCOMPARE(amountToSubtract(line("x", ipus, 0, 300, false)), 300.0);
    }

    void manyCandidatesAreAllKept()
    {
        QVector<lineRecord> lines;
        // Dates run from 1 to 300 days after the reset and start over, and amounts begin at 10, so
        // all 1500 lines are expense forecasts that qualify.
        for (int i = 0; i < 1500; ++i)
            lines << line(QString::number(i + 1), ipus.addDays(1 + i % 300), 0, 10 + i, true);
        const auto found = gridCandidates(lines, lines.size(), false, ipus);
        QCOMPARE(found.size(), 1500);
        QCOMPARE(found.last().lineIndex, 1499);
        const QString tx = pickListText(found, false, QStringLiteral("Arial"));
        QCOMPARE(tx.count(QStringLiteral("<tr ")), 1500);
    }

    void queriedCandidates_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("the lines table") << "dunmar";
        QTest::newRow("the coordination's copy") << "tempDunmar";
    }
    void queriedCandidates()
    {
        QFETCH(QString, table);
        testsupport::TestEnv env;
        const QString cfx = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"));
        platform::Connection cn;
        cn.open(cfx);
        // Three of these rows qualify. The row with a time checks that days are compared: as text
        // '2024-03-05 00:00:00' sorts after '2024-03-05' and would slip in. The unreadable date
        // and the row with IndTzefi 0 must drop out too. The rows are not inserted in date order,
        // so the sorting shows in the result.
        cn.execute(QStringLiteral(
            "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES "
            "('-3', '2024-03-05', ' ', 'on the reset date', 0, 500, 2, ' ', 'ללא צבע', 0, 1),"
            "('-3', '2024-03-30', ' ', 'reduced to 0', 0, 0, 2, ' ', 'ללא צבע', 0, 1),"
            "('-3', '2024-03-05 00:00:00', ' ', 'on the reset date, with a time', 0, 500, 2, ' ', 'ללא צבע', 0, 1),"
            "('-3', '2024-03-20', ' ', 'o''neil later', 0, 900, 2, ' ', 'ללא צבע', 0, 1),"
            "('-3', '2024-03-06', ' ', 'next day', 0, 1000, 2, ' ', 'ללא צבע', 0, 1),"
            "('-3', 'no date', ' ', 'damaged date', 0, 1000, 2, ' ', 'ללא צבע', 0, 1),"
            "('-2', '2024-03-07', ' ', 'not a forecast', 0, 1000, 2, ' ', 'ללא צבע', 0, 0)"));
        // Copied after the insert, so both tables hold the same rows and one set of expectations
        // serves both.
        if (table == QLatin1String("tempDunmar"))
            cn.copyTable(QStringLiteral("dunmar"), QStringLiteral("tempDunmar"));
        // The last argument is the conversion factor; 0 leaves the amounts as stored, and -4
        // further down turns 5000 into 5000 / 4 = 1250. Results come by date: 6, 20 and 30 March.
        const auto expenses = queryCandidates(cn, table, false, ipus, 0);
        QCOMPARE(expenses.size(), 3);
        QCOMPARE(expenses[0].detail, QStringLiteral("next day"));
        QCOMPARE(expenses[0].date, QDate(2024, 3, 6));
        QCOMPARE(expenses[0].out, 1000.0);
        QCOMPARE(expenses[1].detail, QStringLiteral("o'neil later"));
        // A queried candidate has no line in the grid, which -1 marks.
        QCOMPARE(expenses[1].lineIndex, -1);
        QCOMPARE(expenses[2].detail, QStringLiteral("reduced to 0"));
        const auto incomes = queryCandidates(cn, table, true, ipus, 0);
        QCOMPARE(incomes.size(), 1);   // the fixture's sales forecast on 31 March
        QCOMPARE(incomes[0].In, 5000.0);
        // a conversion factor divides when negative
        QCOMPARE(queryCandidates(cn, table, true, ipus, -4)[0].In, 1250.0);
        QVERIFY_THROWS_EXCEPTION(platform::DbError,
                                 queryCandidates(cn, QStringLiteral("savedDunmar"), true, ipus, 0));
    }

    void reducedAmount_data()
    {
        QTest::addColumn<double>("forecast");
        QTest::addColumn<double>("actual");
        QTest::addColumn<double>("after");
        QTest::newRow("300 off 1000") << 1000.0 << 300.0 << 700.0;
        // The result stops at 0 and does not go negative: 1000 - 1200 gives 0, not -200.
        QTest::newRow("1200 off 1000") << 1000.0 << 1200.0 << 0.0;
        QTest::newRow("all of it") << 1000.0 << 1000.0 << 0.0;
        QTest::newRow("nothing off") << 1000.0 << 0.0 << 1000.0;
        QTest::newRow("cents stay cents") << 1234.5 << 0.1 << 1234.4;
    }
    void reducedAmount()
    {
        QFETCH(double, forecast);
        QFETCH(double, actual);
        QFETCH(double, after);
        // QCOMPARE allows doubles a small relative difference, which 1234.5 - 0.1 may need; a
        // result expected to be 0.0 has no such margin.
        QCOMPARE(reducedForecast(forecast, actual), after);
    }

    void listDetail_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("shown");
        // The limit is 25 characters with the dots counted in: 26 letters become 22 plus three
        // dots, again 25.
        QTest::newRow("25 characters whole") << QString(25, 'a') << QString(25, 'a');
        QTest::newRow("26 characters cut") << QString(26, 'b') << QString(22, 'b') + "...";
        QTest::newRow("30 characters cut") << QString(30, QChar(0x05D0)) << QString(22, QChar(0x05D0)) + "...";
        QTest::newRow("empty") << QString() << QString();
    }
    void listDetail()
    {
        QFETCH(QString, detail);
        QFETCH(QString, shown);
        QCOMPARE(pickListDetail(detail), shown);
    }

    void listTextShowsExactEscapedValues()
    {
        // Detail and font name carry markup characters to check the escaping, and both amounts are
        // set so that the income flag decides which one is shown.
        TzefiCandidate c;
        c.id = QStringLiteral("7");
        c.kind = QStringLiteral("-12");
        c.date = QDate(2024, 3, 9);
        c.detail = QStringLiteral("<b>A&B</b>");
        c.out = 1234.5;
        c.In = 99;
        const QString tx = pickListText({c}, false, QStringLiteral("Arial<x>"));
        QVERIFY(tx.startsWith(QStringLiteral("<input type=hidden id=theRowIndx><input type=button "
                                             "style='display: none' id=notifier><div id=d1")));
        QVERIFY(tx.contains(QStringLiteral("font-family: Arial&lt;x&gt;; font-size: 8pt'>")));
        // The sign is moved behind the number, so kind -12 reads 12-.
        QVERIFY(tx.contains(QStringLiteral("<td width=30px>&nbsp;&nbsp;12-\r\n")));
        QVERIFY(tx.contains(QStringLiteral("<td width=70px>&nbsp;&nbsp;09/03/2024\r\n")));
        QVERIFY(tx.contains(QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;")));
        QVERIFY(!tx.contains(QStringLiteral("<b>")));
        QVERIFY(tx.contains(QStringLiteral("<td width=85px>&nbsp;&nbsp;1,234.50\r\n</table>")));
        QVERIFY(tx.endsWith(QStringLiteral("</table>\r\n</div>")));
        // an income list shows the income
        QVERIFY(pickListText({c}, true, QStringLiteral("Arial")).contains(QStringLiteral("&nbsp;99.00")));
    }

    void listPlace_data()
    {
        // Table sizes come in as pixels and results are twips, 15 to a pixel. The three rows give
        // 51 * 15 + 60 = 825 high and 380 * 15 = 5700 wide.
        QTest::addColumn<int>("tableHeight");
        QTest::addColumn<int>("tableWidth");
        QTest::addColumn<int>("scrollHeight");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        // three rows of 17 pixels: as tall as the table plus 60, as wide as the table
        QTest::newRow("three rows") << 51 << 380 << 51 << 51 * 15 + 60 << 380 * 15;
        // taller than laid out: keeps 1440 and leaves room for the scroll bar
        QTest::newRow("many rows") << 1700 << 380 << 1700 << 1440 << (380 + 19) * 15;
        // 1440 twips are 96 pixels. At exactly 96 the tall case already applies: the height stays
        // 1440 instead of 96 * 15 + 60 = 1500, and 19 pixels are added to the width.
        QTest::newRow("exactly laid out") << 96 << 380 << 96 << 1440 << (380 + 19) * 15;
    }
    void listPlace()
    {
        QFETCH(int, tableHeight);
        QFETCH(int, tableWidth);
        QFETCH(int, scrollHeight);
        QFETCH(int, height);
        QFETCH(int, width);
        // The right edge is fixed at 5895, so left follows from the width: 5895 - 5700 = 195 for
        // three rows, 5895 - 5985 = -90 once the scroll bar is added. A negative left is thus a
        // normal result.
        const PickListPlace p = pickListPlace(tableHeight, tableWidth, scrollHeight);
        QCOMPARE(p.height, height);
        QCOMPARE(p.width, width);
        // the right edge 30 twips right of the field's (1365 + 495 + 4005), 15 under it
        QCOMPARE(p.left + p.width, 1365 + 495 + 4005 + 30);
        QCOMPARE(p.top, 150 + 285 + 300 + 15);
    }
};

QTEST_GUILESS_MAIN(tst_tzefilogic)
#include "tst_tzefilogic.moc"
