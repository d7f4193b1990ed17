// The calculator opened from an amount cell of the running program: Esc leaves the cell and the
// file as they were, a typed "=" computes as Enter does, and OK writes the shown result to the file.
#include "platform/Connection.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QTest>

class tst_calc_e2e : public QObject {
    Q_OBJECT
private slots:
    void fromTheExpenseCell_data()
    {
        QTest::addColumn<QStringList>("inCalculator");   // after the double-click opened it
        QTest::addColumn<QString>("display");            // what "text txtNum %1" wrote
        QTest::addColumn<double>("stored");              // the line's expense in the file after
        QTest::addColumn<QString>("shown");
        // Esc closes it as Cancel: the grid has the keys again, and the calculator opened anew
        // starts from the amount the cell still holds.
        QTest::newRow("Esc cancels")
            << QStringList{"type +500", "key Esc", "key Return", "cell out ספק ציוד",
                           "dblclick msfgMain 5", "window frmCalc", "text txtNum %1", "click cmdOK"}
            << "1250.5" << 1250.5 << "1,250.50";
        QTest::newRow("a typed = computes")
            << QStringList{"type +500=", "text txtNum %1", "click cmdOK"} << "1750.5" << 1750.5
            << "1,750.50";
    }
    void fromTheExpenseCell()
    {
        QFETCH(QStringList, inCalculator);
        QFETCH(QString, display);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        testsupport::ProgramRun run;
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        // Row 5 is the expense "ספק ציוד" of 1,250.50.
        QStringList actions{QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                            QStringLiteral("window דונמר - basic"), QStringLiteral("cell out ספק ציוד"),
                            QStringLiteral("dblclick msfgMain 5"), QStringLiteral("window frmCalc")};
        for (const QString& a : inCalculator)
            actions << QString(a).replace(QStringLiteral("%1"), run.path(QStringLiteral("display.txt")));
        actions << QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("grid.txt"))
                << QStringLiteral("word close");
        QVERIFY(run.start(actions, {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-20")}}));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

        QCOMPARE(run.read(QStringLiteral("display.txt")).trimmed(), display);
        bool rowShown = false;
        for (const QStringList& r : testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("grid.txt")))) {
            if (!r.contains(QStringLiteral("ספק ציוד")))
                continue;
            rowShown = true;
            QVERIFY2(r.contains(shown), qPrintable(r.join(QLatin1Char('|'))));
        }
        QVERIFY(rowShown);
        platform::Connection cn;
        cn.open(cfx);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT out FROM dunmar WHERE detail = ?"), {QStringLiteral("ספק ציוד")})
                     .toDouble(),
                 stored);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt(), 8);
    }
};

QTEST_GUILESS_MAIN(tst_calc_e2e)
#include "tst_calc_e2e.moc"
