// Moving through the cash-flow grid of a real main window with a file loaded by the real
// loader: keys and clicks, the current-row marker and cell colours, the refusal to leave a
// line without a date, the focus colours of the grids' titles, the order of the cell events
// as the handlers see them, hidden matched rows and the highlight of linked rows.
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "model/DisplayConstants.h"
#include "startup/Loader.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace maingrid;

using namespace model;
using platform::FlexGrid;
using platform::fromQColor;
using platform::rgb;

namespace {
// Back colour expected on the current cell. titleColoursFollowFocus shows it giving way to another
// colour when the bank grid takes the focus.
const int kCurrent = rgb(1, 0, 0);
struct Cell {
    int row, col;
};
} // namespace

// init() loads a fresh window before each test and each data row. A test places the cursor with
// goTo(), makes one move by key or by setRow, and then compares cursor, marker column, colours and
// enteredMainRow, which have to change together.
class tst_navigation : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    // Set by open() and cleared by cleanup(); these three pointers borrow from the window that lw
    // owns and must not outlive it.
    frmMain* w = nullptr;
    GridNavigation* nav = nullptr;
    FlexGrid* m = nullptr;

    // basic.sql: 8 lines, so rows 0..8; columns 0..9.
    void open()
    {
        testsupport::LoadedWindow::Setup setup;
        // None of these tests may lead to the end of the process, so a request for it is a
        // failure.
        setup.endProcess = [](int) { QFAIL("the process must not end"); };
        // The navigation alone: a cell commit would take the grid's LeaveCell and judge cells.
        setup.install = [](frmMain& window) {
            // Replaces the usual set of handlers by two: the loader, which fills the grid, and the
            // navigation under test.
            startup::Loader::install(window);
            GridNavigation::install(window);
        };
        lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup);
        w = lw->window();
        nav = GridNavigation::of(*w);
        QVERIFY(nav);
        m = w->msfgMain;
        QCOMPARE(w->grid.lastOpenDBResult, OpenDBResult::Loaded);
        // The header and eight lines; row numbers in the data tables below rely on this.
        QCOMPARE(m->rows(), 9);
    }
    // Puts the current cell somewhere the way code does it: leave, move, enter.
    void goTo(int row, int col)
    {
        // Runs the leave handler while the cursor is still on the old cell, since it restores and
        // checks the cell it finds there.
        w->call_msfgMainLeaveCell();
        m->setCol(col);
        m->setRow(row);
        w->call_msfgMainEnterCell();
    }
    // A label's background is the Window role of its palette, while its text colour is WindowText.
    QColor windowColour(QLabel* l) { return l->palette().color(QPalette::Window); }

private slots:
    void init() { open(); }
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        nav = nullptr;
        m = nullptr;
    }

    void loadLeavesMarkerOnCurrentRow()
    {
        QCOMPARE(m->col(), colKind);
        QCOMPARE(m->textMatrix(m->row(), 0), QStringLiteral("o"));
        QCOMPARE(m->cellBackColor(), kCurrent);
        // enteredMainRow remembers the row last entered, so it must already match the cursor when
        // the load is done.
        QCOMPARE(w->grid.enteredMainRow, m->row());
    }

    void keysWalkCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toCol");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
        QTest::newRow("tab on") << 3 << colKind << int(Qt::Key_Tab) << none << 3 << colDate;
        // Type is the last column that Tab stops at; from there it goes on to the kind of the next
        // row, not to the balance.
        QTest::newRow("tab at type: next row's kind") << 3 << colType << int(Qt::Key_Tab) << none << 4 << colKind;
        QTest::newRow("tab at balance: next row's kind") << 3 << colBalance << int(Qt::Key_Tab) << none << 4 << colKind;
        // There is no row below the last, so Tab turns back to the expense column instead of
        // leaving the grid.
        QTest::newRow("tab at type of last row: back") << 8 << colType << int(Qt::Key_Tab) << none << 8 << colOut;
        QTest::newRow("shift+tab back") << 3 << colDetail << int(Qt::Key_Backtab) << shift << 3 << colConfirm;
        QTest::newRow("shift+tab at mark: row above's type") << 3 << colMark << int(Qt::Key_Backtab) << shift << 2 << colType;
        // Row 1 has no line above it, only the header, so the cursor goes to the kind of the same
        // row.
        QTest::newRow("shift+tab at mark of row 1: kind") << 1 << colMark << int(Qt::Key_Backtab) << shift << 1 << colKind;
        // Right leads backwards and Left forwards: past the mark, the first column, comes the row
        // above, and past the balance, the last column, comes the next row.
        QTest::newRow("right at mark: row above's type") << 4 << colMark << int(Qt::Key_Right) << none << 3 << colType;
        QTest::newRow("left at balance: next row's kind") << 4 << colBalance << int(Qt::Key_Left) << none << 5 << colKind;
        QTest::newRow("left at balance of last row: type") << 8 << colBalance << int(Qt::Key_Left) << none << 8 << colType;
        // Plain moves up and down are left to the grid itself, but the navigation must still see
        // them and move the marker along.
        QTest::newRow("down (the grid's own)") << 3 << colDetail << int(Qt::Key_Down) << none << 4 << colDetail;
        QTest::newRow("up (the grid's own)") << 3 << colDetail << int(Qt::Key_Up) << none << 2 << colDetail;
    }
    void keysWalkCells()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, toRow);
        QFETCH(int, toCol);
        // Catches any message box; the test then demands that there was none, as all loaded lines
        // have a date.
        testsupport::ScriptedResponder responder;
        goTo(row, col);
        QCOMPARE(m->row(), row);
        QCOMPARE(m->col(), col);
        QTest::keyClick(m, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m->row(), toRow);
        QCOMPARE(m->col(), toCol);
        QVERIFY(responder.texts().isEmpty());
        // The marker follows the row; the current cell is drawn as current (not on the mark
        // and balance columns, which are never drawn so).
        QCOMPARE(m->textMatrix(toRow, 0), QStringLiteral("o"));
        // Looks through all the other rows, so a marker forgotten on the old row is found.
        for (int r = 1; r < m->rows(); ++r)
            if (r != toRow)
                QVERIFY2(m->textMatrix(r, 0).isEmpty(), qPrintable(QString::number(r)));
        if (toCol != colMark && toCol != colBalance)
            QCOMPARE(m->cellBackColor(), kCurrent);
        QCOMPARE(w->grid.enteredMainRow, toRow);
    }

    // The cell left behind gets its row colours back; only one cell looks current.
    void previousCellRestored()
    {
        // Two moves follow, one to another row and one within it, because restoring the colours
        // has to work in both cases.
        goTo(3, colDetail);
        QTest::keyClick(m, Qt::Key_Down);
        QTest::keyClick(m, Qt::Key_Tab);
        QCOMPARE(m->row(), 4);
        // Counts the cells that look current from the kind column up to, but not including, the
        // balance. Two would mean that a cell left behind kept its colour.
        int current = 0;
        for (int r = 1; r < m->rows(); ++r)
            for (int c = colKind; c < colBalance; ++c)
                current += m->cellBackColor(r, c) == kCurrent;
        QCOMPARE(current, 1);
        QVERIFY(m->cellBackColor(3, colDetail) != kCurrent);
        QVERIFY(m->cellForeColor(3, colDetail) != rgb(255, 255, 255));
    }

    void missingDateRefused_data()
    {
        QTest::addColumn<int>("startCol");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("clickRow");   // 0: use the key
        QTest::newRow("down") << colDetail << int(Qt::Key_Down) << 0;
        QTest::newRow("up") << colDetail << int(Qt::Key_Up) << 0;
        QTest::newRow("tab at the end of the row") << colType << int(Qt::Key_Tab) << 0;
        QTest::newRow("left at the balance") << colBalance << int(Qt::Key_Left) << 0;
        QTest::newRow("right at the mark") << colMark << int(Qt::Key_Right) << 0;
        QTest::newRow("click on another row") << colDetail << 0 << 6;
    }
    // The refusal must be the same whichever way the row is left: one message, the cursor back on
    // the date cell, and marker and colour still on row 3.
    void missingDateRefused()
    {
        QFETCH(int, startCol);
        QFETCH(int, key);
        QFETCH(int, clickRow);
        testsupport::ScriptedResponder responder;
        goTo(3, colDetail);
        // Emptied only after the cursor is on the row; the goTo that follows stays within row 3
        // and so raises no message of its own.
        m->setTextMatrix(3, colDate, QString());
        goTo(3, startCol);
        if (clickRow) {
            // Moving the row by code raises the same cell events as a click, so no mouse position
            // has to be worked out.
            m->setRow(clickRow);   // as a click moves it: leave, then enter
        } else {
            QTest::keyClick(m, Qt::Key(key));
        }
        // Compares the full list: the jump back to the date cell is itself a move and must not
        // bring up the message again.
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("יש למלא תאריך")});
        QCOMPARE(responder.shown().first().title, QStringLiteral("שגיאה"));
        QCOMPARE(responder.shown().first().icon, platform::MsgIcon::Exclamation);
        QCOMPARE(m->row(), 3);
        QCOMPARE(m->col(), colDate);
        QCOMPARE(m->textMatrix(3, 0), QStringLiteral("o"));
        QCOMPARE(m->cellBackColor(), kCurrent);
        QCOMPARE(w->grid.enteredMainRow, 3);

        // With a date the row may be left, without another message.
        responder.clear();
        m->setTextMatrix(3, colDate, QStringLiteral("05/03/2024"));
        QTest::keyClick(m, Qt::Key_Down);
        QCOMPARE(m->row(), 4);
        QVERIFY(responder.texts().isEmpty());
    }

    void missingDateExemptions_data()
    {
        QTest::addColumn<bool>("newLine");
        QTest::addColumn<int>("progMode");
        QTest::addColumn<int>("dialogType");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ordinary last line") << false << 2 << 0 << true;
        QTest::newRow("unsaved new line") << true << 2 << 0 << false;
        // The exemption needs both values, mode 4 and dialog type 3; the next row changes only the
        // type to 2 and is refused.
        QTest::newRow("bad-lines second copy") << false << 4 << 3 << false;
        QTest::newRow("other second copy") << false << 4 << 2 << true;
    }
    void missingDateExemptions()
    {
        QFETCH(bool, newLine);
        QFETCH(int, progMode);
        QFETCH(int, dialogType);
        QFETCH(bool, refused);
        testsupport::ScriptedResponder responder;
        // The last row is used because that is where a new line stands; setting the flag below
        // turns this loaded row into one for the navigation.
        goTo(8, colDetail);
        m->setTextMatrix(8, colDate, QString());
        w->grid.isThereNewLine = newLine;
        w->state.progMode = progMode;
        w->newLineDialogType = dialogType;
        bool askedToWrite = false;
        // Takes the place of the real write. Setting the argument to true reports success, so the
        // cursor may go on to row 7.
        w->maybeWriteNewLineToDBProc = [&](bool& ok) { askedToWrite = true; ok = true; };
        QTest::keyClick(m, Qt::Key_Up);
        QCOMPARE(responder.texts().size(), refused ? 1 : 0);
        QCOMPARE(m->row(), refused ? 8 : 7);
        // Leaving the unsaved new line asks for it to be written.
        QCOMPARE(askedToWrite, newLine);
        // The hook refers to a local variable of this test, so it has to go before the function
        // returns. The flag is lowered too, so that cleanup() does not close a window with a
        // pending line.
        w->maybeWriteNewLineToDBProc = nullptr;
        w->grid.isThereNewLine = false;
    }

    // The handlers see the grid's events in order: the commit at the cell being left, then
    // the entry at the new cell; a refused commit sends the cursor back.
    void eventOrder()
    {
        QList<QPair<int, int>> committed;
        // Notes where the cursor stands at the moment of the commit, which is what shows the order
        // of events.
        nav->commitCurrentCell = [&] { committed << qMakePair(m->row(), m->col()); };
        goTo(3, colDetail);
        // goTo ran the commit itself while leaving the former cell; only the key press is to be
        // counted.
        committed.clear();
        QTest::keyClick(m, Qt::Key_Down);
        // One entry, and it names row 3: the commit ran once and before the cursor moved, so it
        // still read the cell being left.
        QCOMPARE(committed, (QList<QPair<int, int>>{{3, colDetail}}));
        QCOMPARE(w->grid.enteredMainRow, 4);
        QCOMPARE(m->textMatrix(4, 0), QStringLiteral("o"));

        // A commit that refuses sets mustGoBack: the entry that follows returns to the cell.
        nav->commitCurrentCell = [&] { w->grid.mustGoBack = true; };
        QTest::keyClick(m, Qt::Key_Down);
        QCOMPARE(m->row(), 4);
        QCOMPARE(m->col(), colDetail);
        // The flag must be used up by the return, or the next move would be sent back as well.
        QVERIFY(!w->grid.mustGoBack);
        QCOMPARE(m->textMatrix(4, 0), QStringLiteral("o"));

        // While suspended, moves run neither the commit nor the entry.
        nav->commitCurrentCell = [&] { committed << qMakePair(m->row(), m->col()); };
        committed.clear();
        // The cursor does move to row 6, but marker and enteredMainRow stay at row 4: code that
        // suspends the events has to bring them up to date itself.
        w->grid.suspendEnterAndLeaveCell = true;
        m->setRow(6);
        w->grid.suspendEnterAndLeaveCell = false;
        QVERIFY(committed.isEmpty());
        QCOMPARE(m->textMatrix(4, 0), QStringLiteral("o"));
        QCOMPARE(w->grid.enteredMainRow, 4);
    }

    // Tries one key that the grid handles itself and one that the navigation handles, since both
    // must be held back while the lines are being replaced.
    void keysIgnoredWhileLoading()
    {
        goTo(3, colDetail);
        w->grid.openDBisBusy = true;
        QTest::keyClick(m, Qt::Key_Down);
        QTest::keyClick(m, Qt::Key_Tab);
        w->grid.openDBisBusy = false;
        QCOMPARE(m->row(), 3);
        QCOMPARE(m->col(), colDetail);
    }

    void titleColoursFollowFocus()
    {
        // The bank grid needs cells and must be visible, because Qt gives the focus to no hidden
        // widget.
        w->msfgBank->setRows(4);
        w->msfgBank->setCols(10);
        w->msfgBank->show();
        w->lblBankInfo->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        goTo(3, colDetail);
        // The focus goes to the bank grid first, so that the main grid then really gains it and
        // its handler runs.
        w->msfgBank->setFocus();
        WAIT_VERIFY(w->msfgBank->hasFocus());
        m->setFocus();
        WAIT_VERIFY(m->hasFocus());
        QCOMPARE(windowColour(w->lblFileName), model::display::activeTitleBackColor);
        QCOMPARE(w->lblFileName->palette().color(QPalette::WindowText), model::display::activeTitleForeColor);
        QCOMPARE(windowColour(w->Label1), model::display::activeTitleBackColor);
        QCOMPARE(m->cellBackColor(3, colDetail), kCurrent);

        w->msfgBank->setFocus();
        WAIT_VERIFY(w->msfgBank->hasFocus());
        QCOMPARE(windowColour(w->lblFileName), model::display::inactiveTitleBackColor);
        QCOMPARE(w->lblFileName->palette().color(QPalette::WindowText), model::display::inactiveTitleForeColor);
        QCOMPARE(windowColour(w->Label1), model::display::inactiveTitleBackColor);
        QCOMPARE(windowColour(w->lblBankInfo), model::display::activeTitleBackColor);
        QCOMPARE(windowColour(w->Label2), model::display::activeTitleBackColor);
        // The cursor stays on its cell; only the colour changes, to show that keys now go
        // elsewhere.
        QCOMPARE(m->cellBackColor(3, colDetail), fromQColor(model::display::inactiveCurrentRowColor));
        QVERIFY(!w->lastFocusInMain);

        // The way back must undo all of it, so both titles and the cell are checked again.
        m->setFocus();
        WAIT_VERIFY(m->hasFocus());
        QCOMPARE(windowColour(w->lblFileName), model::display::activeTitleBackColor);
        QCOMPARE(windowColour(w->lblBankInfo), model::display::inactiveTitleBackColor);
        QCOMPARE(m->cellBackColor(3, colDetail), kCurrent);
        QVERIFY(w->lastFocusInMain);
    }

    void hidingMatchedRows_data()
    {
        QTest::addColumn<QList<int>>("matched");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        QTest::newRow("current not matched") << QList<int>{2, 5} << 3 << 3;
        // Rows 3 and 4 are hidden, so the cursor on row 3 skips both and lands on row 5.
        QTest::newRow("to the next shown row below") << QList<int>{3, 4} << 3 << 5;
        // From row 7 there is no shown row below, as row 8 is hidden too; the search turns
        // upwards, past row 6, to row 5.
        QTest::newRow("none below: above") << QList<int>{6, 7, 8} << 7 << 5;
        // With no shown row to go to, the cursor keeps its place instead of ending up on the
        // header.
        QTest::newRow("all matched: stays") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 4 << 4;
    }
    void hidingMatchedRows()
    {
        QFETCH(QList<int>, matched);
        QFETCH(int, current);
        QFETCH(int, expected);
        goTo(current, colDetail);
        for (int r : matched)
            m->setTextMatrix(r, colMark, QStringLiteral("v"));
        nav->toggleCoordinatedRowsVisibility(false);
        // A hidden row is one of height 0; it stays in the grid, so row numbers do not change.
        for (int r = 1; r < m->rows(); ++r)
            QCOMPARE(m->rowHeight(r), matched.contains(r) ? 0 : rowHeightTwips);
        QCOMPARE(m->row(), expected);
        QCOMPARE(m->col(), colDetail);
        nav->toggleCoordinatedRowsVisibility(true);
        for (int r = 1; r < m->rows(); ++r)
            QCOMPARE(m->rowHeight(r), rowHeightTwips);
    }

    void linkedRowsHighlighted()
    {
        w->cmdCoordinate->setVisible(true);
        // Links hold line ids and not rows, so each row is translated through grid.lines, which
        // starts at 0.
        const auto idOf = [&](int row) { return int(w->grid.lines[row - 1].id); };
        // The first link joins rows 5 and 6, and the second holds row 7 alone.
        w->grid.rowLinks = {RowLink{{idOf(5), idOf(6)}, {}}, RowLink{{idOf(7)}, {}}};
        for (int r : {5, 6, 7})
            m->setTextMatrix(r, colMark, QStringLiteral("v"));
        const int highlight = fromQColor(model::display::linkHighlightColor);
        const int matched = fromQColor(model::display::matchedRowColor);
        goTo(5, colDetail);
        QCOMPARE(m->cellBackColor(6, colDetail), highlight);
        // Read in the confirm column, because the detail cell of row 5 is the current one and has
        // its own colour.
        QCOMPARE(m->cellBackColor(5, colConfirm), highlight);
        QVERIFY(m->cellBackColor(7, colDetail) != highlight);
        goTo(7, colDetail);
        // Moving to another link must take the highlight off the old one, and its rows go back to
        // the colour of matched rows, not to that of plain ones.
        QCOMPARE(m->cellBackColor(6, colDetail), matched);
        QCOMPARE(m->cellBackColor(7, colConfirm), highlight);
        // Row 8 belongs to no link, so after this move nothing is highlighted any more.
        goTo(8, colDetail);
        QCOMPARE(m->cellBackColor(7, colConfirm), matched);
    }

    void escapeDropsUnsavedNewLine()
    {
        goTo(3, colDetail);
        // Builds the new line by hand, as the add button's handler is not installed here: a tenth
        // grid row, a copy of the last line, the count and the flag. All four must agree for
        // Escape to take the line away again.
        m->setRows(10);
        w->grid.lines[8] = w->grid.lines[7];
        w->grid.nLines = 9;
        w->grid.isThereNewLine = true;
        QTest::keyClick(m, Qt::Key_Escape);
        QCOMPARE(m->rows(), 9);
        QCOMPARE(w->grid.nLines, 8);
        QVERIFY(!w->grid.isThereNewLine);
        QCOMPARE(m->col(), colKind);
        // Without a new line Escape changes nothing.
        QTest::keyClick(m, Qt::Key_Escape);
        QCOMPARE(m->rows(), 9);
    }

    // Taking the window apart moves the focus out of the grid: nothing of the navigation runs on
    // a window being destroyed (an unsaved new line is not written from it).
    void destroyedWindowRunsNoFocusHandler()
    {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        goTo(3, colDetail);
        m->setFocus();
        // The focus has to be in the grid first, otherwise taking the window apart would move no
        // focus and the test would prove nothing.
        WAIT_VERIFY(m->hasFocus());
        // With this flag up, a leave handler that still ran would call the hook below and be
        // noticed.
        w->grid.isThereNewLine = true;
        bool askedToWrite = false;
        w->maybeWriteNewLineToDBProc = [&](bool& ok) {
            askedToWrite = true;
            ok = true;
        };
        // Destroyed here and not in cleanup(), while the variable the hook writes to still exists
        // and can be checked. From here on w, nav and m must not be used.
        lw.reset();
        QVERIFY(!askedToWrite);
    }
};

// Supplies main() with a QApplication, which the widgets need; the moc output for the class above
// is pulled in on the next line.
QTEST_MAIN(tst_navigation)
#include "tst_navigation.moc"
