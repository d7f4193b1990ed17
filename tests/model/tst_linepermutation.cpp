// Items put in another order where they stand: every item lands where the order names it, once,
// whatever cycles the order is made of, and the order turned round finds each item's place.
#include "model/LinePermutation.h"

#include <QTest>

#include <vector>

// Checks moveToOrder, which rearranges a list in place, and inverseOrder, which turns the order
// round. An order names, for each place, the index of the item that goes there, counted from 0 and
// without repeats. The same data serves both: the moved list is compared first, then each old item
// is looked up at the place the inverse gives.
class tst_linepermutation : public QObject {
    Q_OBJECT
private slots:
    void movedToTheirPlaces_data()
    {
        QTest::addColumn<QVector<QString>>("items");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QVector<QString>>("moved");
        QTest::newRow("nothing to move") << QVector<QString>{} << QList<int>{} << QVector<QString>{};
        QTest::newRow("already in order") << QVector<QString>{"a", "b", "c"} << QList<int>{0, 1, 2}
                                          << QVector<QString>{"a", "b", "c"};
        QTest::newRow("two swapped") << QVector<QString>{"a", "b", "c"} << QList<int>{1, 0, 2}
                                     << QVector<QString>{"b", "a", "c"};
        // Place 0 takes item 3, which is d, and the others shift by one. The inverse is {1, 2, 3,
        // 0}, unlike the order itself, so mixing up the two directions would show; a plain swap or
        // a reversal is its own inverse and would not reveal it.
        QTest::newRow("one cycle of all") << QVector<QString>{"a", "b", "c", "d"} << QList<int>{3, 0, 1, 2}
                                          << QVector<QString>{"d", "a", "b", "c"};
        QTest::newRow("two cycles and a fixed item")
            << QVector<QString>{"a", "b", "c", "d", "e", "f"} << QList<int>{2, 0, 1, 3, 5, 4}
            << QVector<QString>{"c", "a", "b", "d", "f", "e"};
        QTest::newRow("reversed") << QVector<QString>{"a", "b", "c", "d", "e"} << QList<int>{4, 3, 2, 1, 0}
                                  << QVector<QString>{"e", "d", "c", "b", "a"};
        // the room kept beyond the lines stays as it is
        QTest::newRow("items beyond the order") << QVector<QString>{"a", "b", "c", "x", "y"}
                                                << QList<int>{2, 0, 1} << QVector<QString>{"c", "a", "b", "x", "y"};
    }
    void movedToTheirPlaces()
    {
        QFETCH(QVector<QString>, items);
        QFETCH(QList<int>, order);
        QFETCH(QVector<QString>, moved);
        const std::vector<int> from(order.begin(), order.end());
        // moveToOrder changes items itself, so the old list is kept for the lookup below.
        const QVector<QString> before = items;
        model::moveToOrder(items, from);
        QCOMPARE(items, moved);
        const std::vector<int> places = model::inverseOrder(from);
        QCOMPARE(places.size(), from.size());
        // Only the places the order covers are looked up; items beyond it have no entry in places.
        for (std::size_t k = 0; k < from.size(); ++k)
            QCOMPARE(items[places[k]], before[qsizetype(k)]);
    }
};

QTEST_APPLESS_MAIN(tst_linepermutation)
#include "tst_linepermutation.moc"
