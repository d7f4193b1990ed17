// The cells of one cash-flow row: colours of forecast, related, marked and coloured lines, the
// balance column by mode and credit, and the remembered formats that stand for the lookups.
#include "model/Formats.h"
#include "model/MainRowCells.h"

#include <QTest>

using namespace model;

namespace {
// Builds the small fixed model the tests share: four categories, each a sign and a digit, and two
// types with ids 1 and 2. Type id 3 and category "+9" are left out, so the lookup test can use
// them as unknown keys.
ClassificationModel model()
{
    // initializeColors fills in the colours the memo text is looked up against, so the expected
    // red of a line depends on this call.
    ClassificationModel m;
    initializeColors(m);
    m.categories = QStringList{"+0", "+1", "-0", "-1"};
    m.types = {typeRecord{1, "t1", "in", true}, typeRecord{2, "t2", "out", false}};
    return m;
}
// An ordinary income line of 100 that tests copy and then change. Its memo is the Hebrew for "no
// colour", and its id of 7 is what the balancing-line tests match on.
lineRecord baseLine()
{
    lineRecord l;
    l.id = 7;
    l.kind = "+12";
    l.Date = QDate(2024, 3, 5);
    l.In = 100;
    l.Memo = QStringLiteral("ללא צבע");
    return l;
}
// Expected colours that several tests compare against.
const QColor red(255, 0, 0), black(0, 0, 0), mark(244, 208, 230);
} // namespace

// Calls mainRowCells with a line, a balance, the model and a context, then checks the text,
// colours and boldness of single cells. The returned cells begin at the colMark column, so a cell
// is reached as c[colX - colMark]; a bare column constant would pick the wrong cell.
class tst_mainrowcells : public QObject {
    Q_OBJECT
private slots:
    void cells()
    {
        // The context keeps its defaults here, so these values are the baseline the mode tests
        // depart from.
        const ClassificationModel m = model();
        MainRowContext ctx;
        const auto c = mainRowCells(baseLine(), AgorotSum(-500), m, ctx);   // -5.00
        // The sign moves behind the digits for display: "+12" is shown as "12+".
        QCOMPARE(c[colKind - colMark].text, QStringLiteral("12+"));
        QCOMPARE(c[colDate - colMark].text, QStringLiteral("05/03/2024"));
        QCOMPARE(c[colIn - colMark].text, FormatSum(100));
        QCOMPARE(c[colOut - colMark].text, FormatSum(0));
        QCOMPARE(c[colBalance - colMark].text, FormatSum(-5));
        QCOMPARE(c[colBalance - colMark].fore, red);       // below a credit of 0
        QVERIFY(c[colBalance - colMark].bold);
        // The mark column has the mark colour even though isPainted was not set.
        QCOMPARE(c[colMark - colMark].back, mark);
        QVERIFY(!c[colDate - colMark].bold);               // no colour: not bold
    }

    void lineKinds_data()
    {
        // The first three columns are input; the rest are the looks expected of the date, amount
        // and kind cells.
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("tzefi");
        QTest::addColumn<int>("relate");
        QTest::addColumn<QColor>("dateFore");
        QTest::addColumn<bool>("dateBold");
        QTest::addColumn<QColor>("inFore");
        QTest::addColumn<QColor>("kindBack");
        QTest::newRow("plain") << QStringLiteral("ללא צבע") << false << 0 << black << false << black
                               << QColor(255, 255, 255);
        // A known colour in the memo recolours the date and makes it bold, but leaves the amount
        // black.
        QTest::newRow("red") << QStringLiteral("אדום") << false << 0 << red << true << black
                             << QColor(255, 255, 255);
        QTest::newRow("unknown colour") << QStringLiteral("newline ירוק") << false << 0 << black
                                        << false << black << QColor(255, 255, 255);
        QTest::newRow("forecast") << QStringLiteral("ללא צבע") << true << 0 << black << false
                                  << QColor(0, 128, 255) << QColor(255, 255, 255);
        // A relate of -1 turns the kind cell yellow, while 0 leaves it white.
        QTest::newRow("related") << QStringLiteral("ללא צבע") << false << -1 << black << false
                                 << black << QColor(255, 255, 153);
        // Forecast and related together: the amount takes the forecast blue and the kind cell the
        // yellow, so neither hides the other.
        QTest::newRow("forecast subtracted") << QStringLiteral("ללא צבע") << true << 99 << black
                                             << false << QColor(0, 128, 255) << QColor(255, 255, 153);
    }
    void lineKinds()
    {
        QFETCH(QString, memo);
        QFETCH(bool, tzefi);
        QFETCH(int, relate);
        lineRecord l = baseLine();
        l.Memo = memo;
        l.isTzefi = tzefi;
        // The test data holds an int because QFETCH needs the exact column type; -1 and 99 both
        // fit the 16 bits it is narrowed to.
        l.relate = qint16(relate);
        const auto c = mainRowCells(l, 0, model(), MainRowContext{});
        QTEST(c[colDate - colMark].fore, "dateFore");
        QTEST(c[colDate - colMark].bold, "dateBold");
        QTEST(c[colDetail - colMark].bold, "dateBold");
        QTEST(c[colIn - colMark].fore, "inFore");
        // The amount is bold exactly when the line is a forecast, independent of the memo colour
        // that decides the boldness of date and detail.
        QCOMPARE(c[colIn - colMark].bold, tzefi);
        QCOMPARE(c[colOut - colMark].fore, black);       // a zero amount is never forecast-coloured
        QTEST(c[colKind - colMark].back, "kindBack");
    }

    // Changes one context step by step, so the order of the assignments matters: a value set
    // earlier stays in force until the context is replaced.
    void markedAndModes()
    {
        const ClassificationModel m = model();
        MainRowContext ctx;
        ctx.isPainted = true;
        ctx.shade = 1;
        auto c = mainRowCells(baseLine(), 0, m, ctx);
        // In the default mode a painted row shows the mark colour in the type cell, but the
        // balance cell keeps its own.
        QCOMPARE(c[colType - colMark].back, mark);
        QCOMPARE(c[colBalance - colMark].back, QColor(255, 255, 79));   // keeps its shade
        // Mode 4 has no balance text, and the painted colour reaches the amount cell but not the
        // type cell.
        ctx.progMode = 4;
        c = mainRowCells(baseLine(), 0, m, ctx);
        QCOMPARE(c[colOut - colMark].back, mark);
        QVERIFY(c[colType - colMark].back != mark);
        QVERIFY(c[colBalance - colMark].text.isEmpty());
        // A fresh context drops isPainted, which would otherwise cover the row colours checked
        // next.
        ctx = MainRowContext{};
        ctx.progMode = 0;
        // The same shade of 1 is ignored in mode 0, giving white, and used in mode 2, giving the
        // pale blue.
        ctx.shade = 1;
        QCOMPARE(mainRowCells(baseLine(), 0, m, ctx)[colDate - colMark].back, QColor(255, 255, 255));
        ctx.progMode = 2;
        QCOMPARE(mainRowCells(baseLine(), 0, m, ctx)[colDate - colMark].back, QColor(227, 227, 255));
        // This is the id of baseLine, so the balancing colour now replaces the shade that the
        // previous check saw.
        ctx.balancingLineID = 7;
        QCOMPARE(mainRowCells(baseLine(), 0, m, ctx)[colDate - colMark].back, QColor(255, 255, 153));
    }

    // The balancing line is known by its whole id: another line whose id has the same low 32
    // bits keeps the row colour.
    void balancingLineById_data()
    {
        QTest::addColumn<qint64>("lineId");
        QTest::addColumn<qint64>("balancingId");
        QTest::addColumn<bool>("balancing");
        // Cut to 32 bits this number becomes 7, so a comparison through int would confuse it with
        // the small id.
        const qint64 wide = 4294967296LL + 7;   // 2^32 + 7
        QTest::newRow("small ids, the same") << qint64(7) << qint64(7) << true;
        // An id of -1 is used for having no balancing line.
        QTest::newRow("no balancing line") << qint64(7) << qint64(-1) << false;
        QTest::newRow("wide ids, the same") << wide << wide << true;
        QTest::newRow("a wide balancing line, a small line") << qint64(7) << wide << false;
        QTest::newRow("a small balancing line, a wide line") << wide << qint64(7) << false;
    }
    void balancingLineById()
    {
        QFETCH(qint64, lineId);
        QFETCH(qint64, balancingId);
        QFETCH(bool, balancing);
        const ClassificationModel m = model();
        MainRowContext ctx;
        ctx.balancingLineID = balancingId;
        lineRecord line = baseLine();
        line.id = lineId;
        // The date cell is read because the kind cell takes the same yellow for related lines and
        // could not tell the two cases apart.
        const QColor back = mainRowCells(line, 0, m, ctx)[colDate - colMark].back;
        QCOMPARE(back == QColor(255, 255, 153), balancing);
    }

    // Compares the remembered answers with the plain lookups. Some inputs are repeated so that a
    // later call can be answered from memory and must still agree.
    void cacheAgreesWithTheLookups()
    {
        const ClassificationModel m = model();
        // One cache serves the whole test, so answers remembered by earlier calls are still there
        // for later ones.
        RowTextCache cache(m);
        for (const QVariant& k : {QVariant("+1"), QVariant("-1"), QVariant("+9"), QVariant(),
                                  QVariant(""), QVariant("+1 ")})
            QCOMPARE(cache.isCategory(k), isCategory(m, k));
        // Type 3 is not in the model, and 1 comes back after other ids have been asked for.
        for (int t : {1, 2, 3, 1})
            QCOMPARE(cache.typeName(t), getTypeName(m, t));
        for (const QString& c : {QStringLiteral("ירוק"), QStringLiteral("x"), QStringLiteral("ירוק")})
            QCOMPARE(cache.colorNum(c), getColorNum(m, c));
        // 0.0 and -0.0 compare equal as doubles, so a cache that matches by == could return the
        // text of one for the other. Comparing with FormatSum shows it if their texts differ.
        for (double v : {0.0, -0.0, -0.001, 1234.5, 0.0})
            QCOMPARE(cache.sum(v), FormatSum(v));
        // The same date twice in a row tries the remembered text; the empty date and another year
        // then have to replace it.
        for (const QDate& d : {QDate(2024, 3, 1), QDate(2024, 3, 1), emptyDate, QDate(1999, 12, 31)})
            QCOMPARE(cache.dateText(d), shortDateText(d));
        QCOMPARE(shortDateText(emptyDate), QString());
    }
};

// The Q_OBJECT class lives in this .cpp, so the moc output is included below; without it the
// meta-object code would be missing at link time.
QTEST_MAIN(tst_mainrowcells)
#include "tst_mainrowcells.moc"
