// Column indexes, headings, row clipping and the red line's placement over a grid.
#include "model/GridSetup.h"

#include <QTest>

using namespace model;

// Checks functions that take numbers and return numbers or texts, so the tests need no grid
// widget. Most tests pair a _data slot, which fills named columns, with the slot of the same name,
// which Qt Test runs once for each data row. Expected values are written out as numbers instead of
// being worked out again, so a changed constant or formula shows up as a failure.
class tst_gridsetup : public QObject {
    Q_OBJECT
private slots:
    void columns()
    {
        // Indexes count from 0, so colBalance at 9 is the last of the ten columns of mode 2. Mode
        // 4 has nine columns, 0 to 8, and no place for it.
        QCOMPARE(colMark, 1);
        QCOMPARE(colBalance, 9);
        QCOMPARE(mainGridCols(2), 10);
        QCOMPARE(mainGridCols(4), 9);
    }

    void headings_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("heading");
        QTest::newRow("fixed") << 0 << 2 << QString();
        QTest::newRow("mark") << colMark << 2 << QString();
        QTest::newRow("kind") << colKind << 2 << QStringLiteral("סיווג");
        QTest::newRow("date") << colDate << 2 << QStringLiteral("תאריך");
        QTest::newRow("confirm") << colConfirm << 2 << QStringLiteral("אסמכתא");
        QTest::newRow("detail") << colDetail << 2 << QStringLiteral("פירוט");
        QTest::newRow("in") << colIn << 2 << QStringLiteral("הכנסה");
        QTest::newRow("out") << colOut << 2 << QStringLiteral("הוצאה");
        QTest::newRow("type") << colType << 2 << QStringLiteral("סוג");
        QTest::newRow("balance") << colBalance << 2 << QStringLiteral("יתרה");
        // Index 9 lies past the last column of mode 4, so the heading there is empty, while the
        // kind column keeps its heading in both modes.
        QTest::newRow("balance in second copy") << colBalance << 4 << QString();
        QTest::newRow("kind in second copy") << colKind << 4 << QStringLiteral("סיווג");
    }
    void headings()
    {
        QFETCH(int, col);
        QFETCH(int, mode);
        QFETCH(QString, heading);
        QCOMPARE(mainHeading(col, mode), heading);
    }

    void clip_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero") << 0 << 10 << 1;
        QTest::newRow("negative") << -5 << 10 << 1;
        QTest::newRow("inside") << 4 << 10 << 4;
        QTest::newRow("rows") << 10 << 10 << 9;
        QTest::newRow("beyond") << 99 << 10 << 9;
        // With a single row the upper limit, rows - 1 = 0, wins over the lower limit of 1, so a
        // caller can get row 0 back.
        QTest::newRow("no data row") << 1 << 1 << 0;
    }
    void clip()
    {
        QFETCH(int, row);
        QFETCH(int, rows);
        QFETCH(int, expected);
        QCOMPARE(clipRow(row, rows), expected);
    }

    void redLine_data()
    {
        QTest::addColumn<int>("gridHeight");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rowPos");
        QTest::addColumn<bool>("rowVisible");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("visible");
        // grid at (1000, 500), 6000 wide; rows 270 high
        QTest::newRow("few rows, no scroll bar")
            << 3000 << 5 << 540 << true << 995 << 5975 << 1310 << true;
        // Fifty rows of 270 make 13500, more than the height of 3000, so the left end moves from
        // 995 to 1280 and the width shrinks by the same 285.
        QTest::newRow("many rows, scroll bar")
            << 3000 << 50 << 540 << true << 1280 << 5690 << 1310 << true;
        QTest::newRow("row not visible") << 3000 << 50 << 540 << false << 0 << 0 << 0 << false;
        // The line lies under the row: 500 + 2730 + 270 = 3500, which is the grid's lower edge,
        // 500 + 3000. Reaching the edge already hides it.
        QTest::newRow("line at the lower edge")
            << 3000 << 50 << 2730 << true << 1280 << 5690 << 3500 << false;
        QTest::newRow("line just above the lower edge")
            << 3000 << 50 << 2729 << true << 1280 << 5690 << 3499 << true;
    }
    void redLine()
    {
        QFETCH(int, gridHeight);
        QFETCH(int, rows);
        QFETCH(int, rowPos);
        QFETCH(bool, rowVisible);
        GridMetrics g;
        g.left = 1000;
        g.top = 500;
        g.width = 6000;
        g.height = gridHeight;
        g.rows = rows;
        g.row1Height = rowHeightTwips;
        g.rowPos = rowPos;
        g.rowHeight = rowHeightTwips;
        g.rowIsVisible = rowVisible;
        const RedLineGeometry r = redLineGeometry(g);
        QTEST(r.visible, "visible");
        // The zeros given for a row out of view are placeholders, so the position is left
        // unchecked.
        if (!rowVisible)
            return;
        QTEST(r.left, "left");
        QTEST(r.width, "width");
        QTEST(r.top, "top");
        QCOMPARE(r.left + r.width, g.left + g.width - 30);   // right end is fixed
    }
};

QTEST_MAIN(tst_gridsetup)
#include "tst_gridsetup.moc"
