// Column widths of the cash-flow grid by screen and mode, and the balancing of a user's column
// resize through the detail column, with the copy to the bank grid.
#include "mainwindow/ColumnWidths.h"
#include "platform/FlexGrid.h"

#include <QTest>
#include <QVector>

using namespace mainwindow;

namespace {
// Two grids as plain width arrays behind the get/set interface.
struct FakeGrid {
    // Widths by column index. The tests write here directly to play the user's drag, so the code
    // under test learns of it only by reading the grid.
    QVector<int> w;
    GridColumnAccess access()
    {
        // The three lambdas hold this object's address, so the FakeGrid must outlive the access it
        // returns and stay where it is. Column numbers are not checked against the size.
        return GridColumnAccess{[this] { return int(w.size()); }, [this](int c) { return w[c]; },
                                [this](int c, int x) { w[c] = x; }};
    }
};

const ColumnIndexes idx{1};

// The widths a first layout gives a grid 12000 twips wide on a 1024-pixel screen.
QVector<int> laidOut(int gridWidth = 12000, int mode = 2)
{
    // With the defaults the other columns take 9535, leaving 12000 - 80 - 9535 = 2385 for the
    // detail column. That is under its minimum, so it gets 2700.
    MainColumnsInput in;
    // Widths are in twips, 15 to the pixel, so 1024 pixels become 15360.
    in.screenWidth = 1024 * 15;
    in.progMode = mode;
    in.gridWidth = gridWidth;
    in.idx = idx;
    // The vector's size tells the layout how many columns the grid has. Of the 600s, column 0
    // keeps its own; the layout replaces the others.
    in.currentWidths = QVector<int>(idx.colCount(), 600);
    return mainColumnWidths(in);
}
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The first two tests check the layout alone; those after them start from a layout,
// change widths and call balanceUserColumnResize as a timer tick would.
class TstColWidths : public QObject {
    Q_OBJECT
private slots:
    void widthsByScreenAndMode_data();
    void widthsByScreenAndMode();
    void detailTakesTheRest_data();
    void detailTakesTheRest();
    void userResize_data();
    void userResize();
    void markColumnReverts();
    void oneColumnPerTick();
    void daySummaryKeepsBankGrid();
    void noChangeNoCopy();
    void widthsSetByCodeAreKept_data();
    void widthsSetByCodeAreKept();
    void flexGridAccess();
};

void TstColWidths::widthsByScreenAndMode_data()
{
    QTest::addColumn<int>("screenPx");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QVector<int>>("expected");   // mark, kind, date, ref, in, out, type, balance

    // The narrower reference (1050) and type (1500) columns belong to a width of exactly 800
    // pixels. The rows for 799 and 801 both expect 1350 and 1900, so this is an equality test and
    // not a threshold.
    QTest::newRow("800 px") << 800 << 2 << false << QVector<int>{15, 500, 1120, 1050, 1350, 1350, 1500, 1350};
    QTest::newRow("799 px") << 799 << 2 << false << QVector<int>{15, 500, 1120, 1350, 1350, 1350, 1900, 1350};
    QTest::newRow("801 px") << 801 << 2 << false << QVector<int>{15, 500, 1120, 1350, 1350, 1350, 1900, 1350};
    QTest::newRow("coordination mark") << 1024 << 0 << false << QVector<int>{165, 500, 1120, 1350, 1350, 1350, 1900, 1350};
    QTest::newRow("detail copy no balance") << 1024 << 3 << false << QVector<int>{15, 500, 1120, 1350, 1350, 1350, 1900, 15};
    // A merged file shrinks the type column to 15 on either screen, while the reference column
    // still follows the 800-pixel rule.
    QTest::newRow("merged 800") << 800 << 2 << true << QVector<int>{15, 500, 1120, 1050, 1350, 1350, 15, 1350};
    QTest::newRow("merged other") << 1280 << 4 << true << QVector<int>{15, 500, 1120, 1350, 1350, 1350, 15, 1350};
}

void TstColWidths::widthsByScreenAndMode()
{
    QFETCH(int, screenPx);
    QFETCH(int, mode);
    QFETCH(bool, merged);
    QFETCH(QVector<int>, expected);
    MainColumnsInput in;
    in.screenWidth = screenPx * 15;
    in.progMode = mode;
    in.isMergedFile = merged;
    // The detail column is not compared here, as it depends on this width; detailTakesTheRest
    // covers it.
    in.gridWidth = 20000;
    in.idx = idx;
    in.currentWidths = QVector<int>(idx.colCount(), 600);
    const QVector<int> w = mainColumnWidths(in);
    // Same order as the expected lists. A column added here must also be added to every data row
    // and to the loop's count of 8.
    const int cols[] = {idx.colMark(), idx.colKind(), idx.colDate(), idx.colConfirm(),
                        idx.colIn(), idx.colOut(), idx.colType(), idx.colBalance()};
    for (int k = 0; k < 8; ++k)
        QCOMPARE(w[cols[k]], expected[k]);
    QCOMPARE(w[0], 600);   // the fixed column keeps its width
}

void TstColWidths::detailTakesTheRest_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<bool>("vsb");
    QTest::addColumn<int>("detail");
    QTest::addColumn<int>("cols");        // the grid's columns (0: the full set)
    // Fixed column 600 + 15 + 500 + 1120 + 1350 + 1350 + 1350 + 1900 + 1350 = 9535.
    QTest::newRow("wide grid") << 15000 << false << 15000 - 80 - 9535 << 0;
    // The layout keeps 80 back, and 270 more when the scroll bar shows: 15000 - 80 - 270 - 9535 =
    // 5115, against 5385 without the bar.
    QTest::newRow("scroll bar takes 270") << 15000 << true << 15000 - 80 - 270 - 9535 << 0;
    // A grid 12315 wide leaves exactly 2700. One twip less leaves 2699, which is raised to 2700,
    // so the columns may then add up to more than the grid.
    QTest::newRow("exactly the minimum") << 9535 + 80 + 2700 << false << 2700 << 0;
    QTest::newRow("one below the minimum") << 9535 + 80 + 2699 << false << 2700 << 0;
    QTest::newRow("others use all the width") << 9000 << false << 2700 << 0;
    QTest::newRow("tiny grid") << 100 << true << 2700 << 0;
    // A second copy's grid has no balance column: it takes no width from the detail column.
    QTest::newRow("grid without balance column") << 15000 << false << 15000 - 80 - (9535 - 1350)
                                                 << idx.colBalance();
}

void TstColWidths::detailTakesTheRest()
{
    QFETCH(int, gridWidth);
    QFETCH(bool, vsb);
    QFETCH(int, detail);
    QFETCH(int, cols);
    MainColumnsInput in;
    in.screenWidth = 1024 * 15;
    in.progMode = 2;
    in.gridWidth = gridWidth;
    in.vertScrollBarIsVisible = vsb;
    in.idx = idx;
    // Passing colBalance() as the count ends the grid just before that column, so the layout must
    // check an index against the size before using it. The detail column then gets 15000 - 80 -
    // 8185 = 6735.
    in.currentWidths = QVector<int>(cols > 0 ? cols : idx.colCount(), 600);
    const QVector<int> w = mainColumnWidths(in);
    QCOMPARE(w[idx.colDetail()], detail);
    // A snapshot has a fixed length whatever the grid's column count, so only its front part can
    // be compared with the grid.
    const QVector<int> saved = snapshotColWidths(w);
    QCOMPARE(saved.size(), savedColWidthsCount);
    QCOMPARE(saved.mid(0, w.size()), w);
}

void TstColWidths::userResize_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("target");       // the column that gives or takes
    QTest::addColumn<int>("columnAfter");  // width change kept by the dragged column
    QTest::addColumn<int>("targetAfter");  // width change of the target

    // The limits come from the layout itself: here detail is 2700 and the reference column 1350.
    const int detail = laidOut()[idx.colDetail()];
    const int confirm = laidOut()[idx.colConfirm()];
    // Detail drops from 2700 to 2500. The layout's minimum of 2700 does not hold for a drag, where
    // a column may give until 15 is left.
    QTest::newRow("date wider by 200") << idx.colDate() << 200 << idx.colDetail() << 200 << -200;
    QTest::newRow("date narrower by 100") << idx.colDate() << -100 << idx.colDetail() << -100 << 100;
    // The detail column cannot pay for its own change, so the reference column does.
    QTest::newRow("detail wider by 200") << idx.colDetail() << 200 << idx.colConfirm() << 200 << -200;
    // A drag of 3200 asks for more than detail can give. Detail pays 2700 - 15 = 2685 and the
    // dragged column is cut back to 1350 + 2685 = 4035.
    QTest::newRow("balance wider than detail can give")
        << idx.colBalance() << detail + 500 << idx.colDetail() << detail - 15 << -(detail - 15);
    QTest::newRow("detail wider than reference can give")
        << idx.colDetail() << confirm + 1 << idx.colConfirm() << confirm - 15 << -(confirm - 15);
    QTest::newRow("fixed column wider") << 0 << 300 << idx.colDetail() << 300 << -300;
}

void TstColWidths::userResize()
{
    QFETCH(int, column);
    QFETCH(int, delta);
    QFETCH(int, target);
    QFETCH(int, columnAfter);
    QFETCH(int, targetAfter);
    const QVector<int> start = laidOut();
    FakeGrid mainGrid{start};
    // 77 is a width no layout gives, so any column the copy missed would show.
    FakeGrid bankGrid{QVector<int>(start.size(), 77)};
    QVector<int> saved = snapshotColWidths(start);

    // Only the grid changes; the snapshot keeps the old widths, and the difference between them is
    // the size of the drag.
    mainGrid.w[column] += delta;   // the user drags a border
    QSet<int> dragged{column};
    const auto m = mainGrid.access();
    const auto b = bankGrid.access();
    QVERIFY(balanceUserColumnResize(m, &b, saved, dragged, idx, 2));
    QCOMPARE(mainGrid.w[column], start[column] + columnAfter);
    QCOMPARE(mainGrid.w[target], start[target] + targetAfter);
    int total = 0, startTotal = 0;
    for (int i = 0; i < start.size(); ++i) {
        total += mainGrid.w[i];
        startTotal += start[i];
    }
    QCOMPARE(total, startTotal);              // the grid keeps its total width
    QCOMPARE(bankGrid.w, mainGrid.w);         // the bank grid follows
    QCOMPARE(saved.mid(0, start.size()), mainGrid.w);
    // The handled column leaves the set and the snapshot holds the new widths, which is why the
    // next call returns false.
    QVERIFY(dragged.isEmpty());
    QVERIFY(!balanceUserColumnResize(m, &b, saved, dragged, idx, 2));   // the next tick finds nothing
}

void TstColWidths::markColumnReverts()
{
    // Mode 0 gives the mark column its visible width of 165.
    const QVector<int> start = laidOut(12000, 0);
    FakeGrid mainGrid{start};
    FakeGrid bankGrid{QVector<int>(start.size(), 77)};
    QVector<int> saved = snapshotColWidths(start);
    mainGrid.w[idx.colMark()] = 900;
    QSet<int> dragged{idx.colMark()};
    const auto m = mainGrid.access();
    const auto b = bankGrid.access();
    // The call still returns true and copies to the bank grid, though it restores 165 and takes
    // nothing from the detail column.
    QVERIFY(balanceUserColumnResize(m, &b, saved, dragged, idx, 0));
    QCOMPARE(mainGrid.w, start);
    QCOMPARE(bankGrid.w, start);
}

void TstColWidths::oneColumnPerTick()
{
    const QVector<int> start = laidOut();
    FakeGrid mainGrid{start};
    QVector<int> saved = snapshotColWidths(start);
    mainGrid.w[idx.colKind()] += 100;
    mainGrid.w[idx.colOut()] += 50;
    QSet<int> dragged{idx.colKind(), idx.colOut()};
    const auto m = mainGrid.access();
    // The first call must settle the kind column, taking 100 from detail, and the second the out
    // column, taking 50 more. A QSet has no defined order, so the choice cannot rest on iterating
    // it. Without a bank grid, null is passed and the copy is skipped.
    QVERIFY(balanceUserColumnResize(m, nullptr, saved, dragged, idx, 2));
    QCOMPARE(mainGrid.w[idx.colDetail()], start[idx.colDetail()] - 100);
    QVERIFY(balanceUserColumnResize(m, nullptr, saved, dragged, idx, 2));
    QCOMPARE(mainGrid.w[idx.colDetail()], start[idx.colDetail()] - 150);
    QVERIFY(!balanceUserColumnResize(m, nullptr, saved, dragged, idx, 2));
}

void TstColWidths::daySummaryKeepsBankGrid()
{
    const QVector<int> start = laidOut(12000, 6);
    FakeGrid mainGrid{start};
    // In mode 6 the second grid has seven columns of its own, so copying by index would spoil its
    // widths and run past its end. The main grid is balanced all the same.
    FakeGrid dayGrid{{15, 1120, 1350, 1350, 1350, 1350, 1500}};
    const QVector<int> day = dayGrid.w;
    QVector<int> saved = snapshotColWidths(start);
    mainGrid.w[idx.colDate()] += 200;
    QSet<int> dragged{idx.colDate()};
    const auto m = mainGrid.access();
    const auto b = dayGrid.access();
    QVERIFY(balanceUserColumnResize(m, &b, saved, dragged, idx, 6));
    QCOMPARE(dayGrid.w, day);
}

void TstColWidths::noChangeNoCopy()
{
    const QVector<int> start = laidOut();
    FakeGrid mainGrid{start};
    FakeGrid bankGrid{QVector<int>(start.size(), 77)};
    QVector<int> saved = snapshotColWidths(start);
    QSet<int> dragged;
    const auto m = mainGrid.access();
    const auto b = bankGrid.access();
    // With no dragged column and no changed width the call returns false, and the bank grid keeps
    // its 77s because the copy comes only with a balancing.
    QVERIFY(!balanceUserColumnResize(m, &b, saved, dragged, idx, 2));
    QCOMPARE(bankGrid.w, QVector<int>(start.size(), 77));
}

void TstColWidths::widthsSetByCodeAreKept_data()
{
    QTest::addColumn<QVector<int>>("snapshot");   // what the snapshot held before the change
    QTest::addColumn<QVector<int>>("grid");       // the widths code gave the grid
    QTest::addColumn<int>("dragged");             // a column the user dragged as well (-1: none)
    const QVector<int> start = laidOut();
    // A load made the grid's ten columns at one width while the snapshot knew only two.
    QVector<int> twoColumns = snapshotColWidths({200, 15});
    QTest::newRow("columns made by a load") << twoColumns << QVector<int>(start.size(), 960) << -1;
    QTest::newRow("a layout's new widths") << snapshotColWidths(start) << laidOut(16000) << -1;
    QVector<int> typeDragged = laidOut(16000);
    // The snapshot still holds the older layout, so many columns may differ from it, but only this
    // one was dragged, and by 100.
    typeDragged[idx.colType()] += 100;
    QTest::newRow("a layout's widths, then the user drags the type column")
        << snapshotColWidths(start) << typeDragged << idx.colType();
}

// Widths that code set are taken as they are; only a column the user dragged is balanced.
void TstColWidths::widthsSetByCodeAreKept()
{
    QFETCH(QVector<int>, snapshot);
    QFETCH(QVector<int>, grid);
    QFETCH(int, dragged);
    FakeGrid mainGrid{grid};
    FakeGrid bankGrid{QVector<int>(grid.size(), 77)};
    QSet<int> draggedCols;
    if (dragged >= 0)
        draggedCols.insert(dragged);
    const auto m = mainGrid.access();
    const auto b = bankGrid.access();
    // A call settles at most one dragged column, so one tick per column and one more gives any
    // width wrongly taken for a drag its turn to show.
    for (int tick = 0; tick < idx.colCount() + 1; ++tick)
        balanceUserColumnResize(m, &b, snapshot, draggedCols, idx, 2);
    QVector<int> expected = grid;
    if (dragged >= 0) {
        // The dragged column's whole change is paid by the detail column, against the layout's
        // widths that the snapshot took, not against the widths before the layout.
        expected[idx.colDetail()] -= 100;
        QCOMPARE(bankGrid.w, expected);
    } else {
        QCOMPARE(bankGrid.w, QVector<int>(grid.size(), 77));   // nothing was balanced
    }
    QCOMPARE(mainGrid.w, expected);
    // The snapshot ends up with the grid's widths even when nothing was balanced, so a later drag
    // is measured from them.
    QCOMPARE(snapshot.mid(0, grid.size()), expected);
}

void TstColWidths::flexGridAccess()
{
    platform::FlexGrid mainGrid, bankGrid;
    // The real grids need their columns before widths can be set. The bank grid's widths are left
    // alone, so the values checked below must come from the copy.
    mainGrid.setCols(idx.colCount());
    bankGrid.setCols(idx.colCount());
    const QVector<int> start = laidOut();
    for (int i = 0; i < start.size(); ++i)
        mainGrid.setColWidth(i, start[i]);
    QVector<int> saved = snapshotColWidths(start);
    mainGrid.setColWidth(idx.colDate(), start[idx.colDate()] + 200);
    QSet<int> dragged{idx.colDate()};
    const auto m = columnAccess(&mainGrid);
    const auto b = columnAccess(&bankGrid);
    QVERIFY(balanceUserColumnResize(m, &b, saved, dragged, idx, 2));
    // The same exchange as with the fake grids: date goes from 1120 to 1320 and detail from 2700
    // to 2500.
    QCOMPARE(mainGrid.colWidth(idx.colDetail()), start[idx.colDetail()] - 200);
    QCOMPARE(bankGrid.colWidth(idx.colDate()), start[idx.colDate()] + 200);
    QCOMPARE(bankGrid.colWidth(idx.colDetail()), start[idx.colDetail()] - 200);
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(TstColWidths)
#include "tst_colwidths.moc"
