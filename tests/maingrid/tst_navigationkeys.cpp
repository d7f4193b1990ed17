// Where Tab, Shift+Tab and the arrows move the current cell of the two grids, and which row
// the grids go to when the current row is hidden.
#include "model/GridSetup.h"
#include "maingrid/NavigationKeys.h"
#include "platform/FlexGrid.h"

#include <QTest>
#include <QVector>

using namespace maingrid;

using namespace model;
namespace key = platform::flexkey;

namespace {
// The cash-flow grid of a file with 8 lines: rows 0..8, columns 0..9 (balance last).
const GridShape kMain{9, 10, 1, 1};
// The daily-summary bank grid: columns 0..7.
const GridShape kDaily{31, 8, 1, 1};
// The explicit optional type matters: QTest checks each value streamed into a row against its
// column's type, so a bare std::nullopt or CellPos would not fit the "expected" column. An empty
// result stands for a key that is left to the grid's own handling.
std::optional<CellPos> none() { return std::nullopt; }
std::optional<CellPos> at(int r, int c) { return CellPos{r, c}; }
} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row. QFETCH
// looks values up by column name and type, so both must agree with addColumn.
class tst_navigationkeys : public QObject {
    Q_OBJECT
private slots:
    void mainGrid_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<std::optional<CellPos>>("expected");
        QTest::newRow("tab mid row") << key::Tab << 0 << 3 << colKind << at(3, colDate);
        QTest::newRow("tab on detail") << key::Tab << 0 << 3 << colDetail << at(3, colIn);
        // Tab leaves the row from the type column, without stopping on the balance, and enters the
        // next row at kind, not at mark.
        QTest::newRow("tab on type wraps") << key::Tab << 0 << 3 << colType << at(4, colKind);
        QTest::newRow("tab on balance wraps") << key::Tab << 0 << 3 << colBalance << at(4, colKind);
        // Row 8 is the last of the 9, so there is no row to wrap to: the expected cell stays in
        // row 8 and steps to colOut.
        QTest::newRow("tab on type, last row") << key::Tab << 0 << 8 << colType << at(8, colOut);
        QTest::newRow("shift+tab mid row") << key::Tab << key::ShiftMask << 3 << colDate << at(3, colKind);
        QTest::newRow("shift+tab on kind") << key::Tab << key::ShiftMask << 3 << colKind << at(3, colMark);
        QTest::newRow("shift+tab on mark wraps up") << key::Tab << key::ShiftMask << 3 << colMark << at(2, colType);
        // Row 0 is fixed, so from row 1 there is no row above to enter; the move turns to kind in
        // the same row.
        QTest::newRow("shift+tab on mark, row 1") << key::Tab << key::ShiftMask << 1 << colMark << at(1, colKind);
        QTest::newRow("ctrl+tab counts as back") << key::Tab << key::CtrlMask << 3 << colDate << at(3, colKind);
        // Right runs towards the lower columns and Left towards the higher ones, so Right wraps to
        // the row above and Left to the row below.
        QTest::newRow("right on mark wraps up") << key::Right << 0 << 3 << colMark << at(2, colType);
        QTest::newRow("right on column 0 wraps up") << key::Right << 0 << 3 << 0 << at(2, colType);
        QTest::newRow("right on mark, row 1") << key::Right << 0 << 1 << colMark << at(1, colKind);
        QTest::newRow("right with shift too") << key::Right << key::ShiftMask << 5 << colMark << at(4, colType);
        QTest::newRow("right mid row: the grid's") << key::Right << 0 << 3 << colDetail << none();
        QTest::newRow("left on balance wraps down") << key::Left << 0 << 3 << colBalance << at(4, colKind);
        // On the last row Left falls back to the type column, while Tab from type falls back to
        // colOut.
        QTest::newRow("left on balance, last row") << key::Left << 0 << 8 << colBalance << at(8, colType);
        QTest::newRow("left mid row: the grid's") << key::Left << 0 << 3 << colType << none();
        QTest::newRow("down: the grid's") << key::Down << 0 << 3 << colType << none();
        QTest::newRow("home: the grid's") << key::Home << 0 << 3 << colType << none();
    }
    void mainGrid()
    {
        QFETCH(int, keyCode);
        QFETCH(int, shift);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(std::optional<CellPos>, expected);
        const auto got = mainGridKeyMove(keyCode, shift, {row, col}, kMain);
        // Presence is compared first: a failed QCOMPARE returns from the slot, so inside the
        // branch below expected is known to hold a cell too.
        QCOMPARE(got.has_value(), expected.has_value());
        if (got) {
            QCOMPARE(got->row, expected->row);
            QCOMPARE(got->col, expected->col);
        }
    }

    void bankGrid_data()
    {
        QTest::addColumn<bool>("daily");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<std::optional<CellPos>>("expected");
        // With daily false the rows use kMain and expect the same targets as the main grid.
        QTest::newRow("bank tab wraps") << false << key::Tab << 0 << 2 << colType << at(3, colKind);
        QTest::newRow("bank right wraps") << false << key::Right << 0 << 2 << colMark << at(1, colType);
        QTest::newRow("bank left wraps") << false << key::Left << 0 << 2 << colBalance << at(3, colKind);
        // The daily shape has its own edges: Right wraps only from column 0, here from row 5 to
        // column 6 of row 4, and column 1 is already left to the grid.
        QTest::newRow("daily right at 0 wraps to 6") << true << key::Right << 0 << 5 << 0 << at(4, 6);
        QTest::newRow("daily right at 1: the grid's") << true << key::Right << 0 << 5 << 1 << none();
        QTest::newRow("daily right at 0, row 1") << true << key::Right << 0 << 1 << 0 << at(1, 1);
        QTest::newRow("daily left at 7 wraps to 1") << true << key::Left << 0 << 5 << 7 << at(6, 1);
        QTest::newRow("daily left at 7, last row") << true << key::Left << 0 << 30 << 7 << at(30, 6);
        // Tab enters the next row at column 2, whereas Left from column 7 enters it at column 1.
        QTest::newRow("daily tab at 6 wraps") << true << key::Tab << 0 << 5 << 6 << at(6, 2);
        QTest::newRow("daily tab mid row") << true << key::Tab << 0 << 5 << 3 << at(5, 4);
    }
    void bankGrid()
    {
        QFETCH(bool, daily);
        QFETCH(int, keyCode);
        QFETCH(int, shift);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(std::optional<CellPos>, expected);
        const GridShape shape = daily ? kDaily : kMain;
        const auto got = bankGridKeyMove(keyCode, shift, {row, col}, shape, daily);
        QCOMPARE(got.has_value(), expected.has_value());
        if (got) {
            QCOMPARE(got->row, expected->row);
            QCOMPARE(got->col, expected->col);
        }
    }

    // Each list index is a grid row, a height of 0 means hidden, and row 0 is the fixed heading
    // row.
    void shownRow_data()
    {
        QTest::addColumn<QVector<int>>("heights");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        const int h = rowHeightTwips;
        QTest::newRow("current shown") << QVector<int>{h, h, h, h} << 2 << 2;
        // Rows 2 and 3 are hidden, so the search downwards ends at row 4; rows below are preferred
        // even though row 1 is nearer.
        QTest::newRow("next below") << QVector<int>{h, h, 0, 0, h} << 2 << 4;
        QTest::newRow("none below: above") << QVector<int>{h, h, h, 0, 0} << 3 << 2;
        QTest::newRow("above skips hidden") << QVector<int>{h, h, 0, 0, 0} << 4 << 1;
        // Row 0 has a height but is fixed, so nothing qualifies and the hidden current row 2 comes
        // back unchanged.
        QTest::newRow("fixed row is no target") << QVector<int>{h, 0, 0} << 2 << 2;
        QTest::newRow("all hidden: stays") << QVector<int>{h, 0, 0, 0} << 2 << 2;
    }
    void shownRow()
    {
        QFETCH(QVector<int>, heights);
        QFETCH(int, current);
        QFETCH(int, expected);
        QCOMPARE(nearestShownRow(heights, current), expected);
    }
};

QTEST_MAIN(tst_navigationkeys)
#include "tst_navigationkeys.moc"
