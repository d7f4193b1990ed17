// How far long work has come: which shares are told for a run of steps over a known total.
#include "model/Progress.h"

#include <QTest>

using model::Progress;

// Collects the percentages a Progress hands to its callback and compares the whole list, so a
// missing, repeated or misplaced share fails.
class tst_progress : public QObject {
    Q_OBJECT
private slots:
    // Each step from 1 to `done` is taken, then the work finishes; the shares told, in order.
    void sharesTold_data()
    {
        QTest::addColumn<qint64>("total");
        // With a minStep of 50000 over a total of 100050, shares are told at 50000 (49.97, cut to
        // 49) and at 100000 (99.95, cut to 99); the end then tells 100.
        QTest::addColumn<qint64>("minStep");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<QList<int>>("told");
        QList<int> twentieths;
        for (int p = 5; p <= 100; p += 5)
            twentieths << p;
        QTest::newRow("every twentieth") << qint64(100) << qint64(1) << qint64(100) << twentieths;
        QTest::newRow("a long run, no more often") << qint64(1000000) << qint64(1) << qint64(1000000) << twentieths;
        // Percentages are cut, not rounded: 2 of 3 is 66.
        QTest::newRow("fewer units than twentieths") << qint64(3) << qint64(1) << qint64(3) << QList<int>{33, 66, 100};
        // A large file's lines: at most every 50,000 lines.
        QTest::newRow("at least minStep apart") << qint64(100050) << qint64(50000) << qint64(100050)
                                                << QList<int>{49, 99, 100};
        // Step 5 of 10 tells 50, and finish adds the 100 that was never reached.
        QTest::newRow("ends early: the end is told") << qint64(10) << qint64(1) << qint64(5)
                                                     << QList<int>{10, 20, 30, 40, 50, 100};
        // Steps 11 to 15 lie past the total and tell nothing more.
        QTest::newRow("more than counted: the end once") << qint64(10) << qint64(1) << qint64(15)
                                                         << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
        QTest::newRow("nothing to do") << qint64(0) << qint64(1) << qint64(0) << QList<int>{100};
    }
    void sharesTold()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, minStep);
        QFETCH(qint64, done);
        QFETCH(QList<int>, told);
        QList<int> seen;
        Progress progress(total, [&seen](int percent) { seen << percent; }, minStep);
        // step takes the running count of units done, not an increment.
        for (qint64 i = 1; i <= done; ++i)
            progress.step(i);
        progress.finish();
        // The second finish must stay silent, or the list would end with 100 twice.
        progress.finish();
        QCOMPARE(seen, told);
    }

    // A Progress built without a callback must accept the same calls.
    void withoutDisplay()
    {
        Progress progress;
        progress.step(1);
        progress.finish();
        QCOMPARE(Progress::percentOf(1, 3), 33);
        // More done than the total is held at 100, and a total of 0 counts as complete.
        QCOMPARE(Progress::percentOf(5, 3), 100);
        QCOMPARE(Progress::percentOf(0, 0), 100);
    }
};

QTEST_GUILESS_MAIN(tst_progress)
#include "tst_progress.moc"
