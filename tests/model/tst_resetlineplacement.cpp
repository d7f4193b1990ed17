// Where the reset line lands while the lines are read in line order.
#include "model/ResetLinePlacement.h"

#include <QTest>

using namespace model;

namespace {
// One record: day of March, marker flag, kept (false: deleted for an unknown kind).
struct Rec {
    int day;
    bool marker;
    // Defaults to true, so only deleted lines have to spell it out.
    bool kept = true;
};
} // namespace

// Feeds records in date order to a ResetLinePlacement and checks the row, the surplus markers and
// the reset date it reports.
class tst_resetlineplacement : public QObject {
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QList<Rec>>("recs");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("ipusDay");
        QTest::newRow("first of two on a date")
            << QList<Rec>{{1, false}, {2, true}, {2, false}, {3, false}} << 3 << 0 << 2;
        QTest::newRow("already last of its date")
            << QList<Rec>{{1, false}, {2, false}, {2, true}, {3, false}} << 3 << 0 << 2;
        QTest::newRow("on the last day")
            << QList<Rec>{{1, false}, {2, false}, {3, true}, {3, false}} << 4 << 0 << 3;
        QTest::newRow("marker on the very last line")
            << QList<Rec>{{1, false}, {2, false}, {3, true}} << 3 << 0 << 3;
        // The row comes from the first marker (2 kept lines), the date from the last one (4
        // March), and one marker counts as extra.
        QTest::newRow("two markers, 2 and 4 March")
            << QList<Rec>{{1, false}, {2, true}, {3, false}, {4, true}, {5, false}} << 2 << 1 << 4;
        QTest::newRow("deleted line after the reset date")
            << QList<Rec>{{1, false}, {2, true}, {3, false, false}, {4, false}} << 2 << 0 << 2;
        // No kept line precedes the deleted marker, yet the expected row is 1, not 0.
        QTest::newRow("deleted marker line, first of all")
            << QList<Rec>{{1, true, false}, {2, false}, {3, false}} << 1 << 0 << 1;
        QTest::newRow("deleted marker line in the middle")
            << QList<Rec>{{1, false}, {2, true, false}, {2, false}, {3, false}} << 2 << 0 << 2;
        QTest::newRow("no marker") << QList<Rec>{{1, false}, {2, false}} << -1 << 0 << 0;
        // With no kept line there is no row, but the marker's date is still known.
        QTest::newRow("every line deleted") << QList<Rec>{{1, true, false}} << -1 << 0 << 1;
    }
    void placement()
    {
        QFETCH(QList<Rec>, recs);
        QFETCH(int, row);
        QFETCH(int, extra);
        QFETCH(int, ipusDay);
        ResetLinePlacement p;
        int kept = 0;
        int n = 0;
        for (const Rec& r : recs) {
            // kept is passed before this record is counted, so it is the number of kept lines
            // above it.
            p.onRecord(QDate(2024, 3, r.day), r.marker, QString::number(++n), kept);
            if (r.kept)
                ++kept;
        }
        // A marker on the last day has no later date to close it, so finish must supply the final
        // count.
        QCOMPARE(p.finish(kept), row);
        QCOMPARE(p.iRowAboveRed(), row);
        QCOMPARE(p.extraMarkers(), extra);
        // An ipusDay of 0 in the data means that no marker is expected.
        if (ipusDay)
            QCOMPARE(p.ipusDate(), QDate(2024, 3, ipusDay));
        else
            QVERIFY(!p.zeeFound());
    }
};

QTEST_MAIN(tst_resetlineplacement)
#include "tst_resetlineplacement.moc"
