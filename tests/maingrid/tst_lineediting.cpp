// Adding, deleting and marking lines, the reset line and the function keys on a real main
// window (offscreen) holding a file loaded through openDB; the file is then read back.
#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "maingrid/DeleteLines.h"
#include "model/Formats.h"
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "maingrid/KeyCommands.h"
#include "maingrid/Marking.h"
#include "maingrid/NewLine.h"
#include "maingrid/ResetLine.h"
#include "model/ResetLinePlacement.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "model/DisplayConstants.h"
#include "startup/Loader.h"
#include "startup/SecondCopy.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace maingrid;

using namespace model;
using platform::FlexGrid;
using platform::MsgResult;

namespace {
// Value of the zee column that marks the reset line in the file; markedIds selects on it. A newly
// written line is expected to hold a single blank there instead.
const QString Z = QStringLiteral("ZZZZZZZZZZ");
}

// Each test opens its own window with open(), drives it through buttons, the grid cursor or the
// handler objects, queues answers for the message boxes, and then checks the file by SQL over the
// window's own connection. Nothing is carried from one test to the next, because cleanup() also
// runs after each data row.
class tst_lineediting : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    // Borrowed from lw, which owns the window; valid from open() until cleanup() or the next
    // open().
    frmMain* w = nullptr;
    std::unique_ptr<testsupport::ScriptedResponder> answers;
    bool ended = false;

    // basic.sql: ids 1..8 in line order; the reset line is id 4 (row 4, 2024-03-05).
    void open(const QString& extraSql = {})
    {
        // The old window goes while its responder still exists, the same order that cleanup()
        // keeps.
        lw.reset();
        // Created before the window so that a message shown during the load already meets a
        // scripted responder.
        answers = std::make_unique<testsupport::ScriptedResponder>();
        ended = false;
        testsupport::LoadedWindow::Setup setup;
        // Ending the process only sets a flag here, so the test program lives on and
        // deleteAllInTheSecondCopy can check that the end was requested.
        setup.endProcess = [this](int) { ended = true; };
        lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup, extraSql);
        w = lw->window();
        QCOMPARE(w->grid.lastOpenDBResult, OpenDBResult::Loaded);
        // Drops what the load recorded, so that texts().value(0) in a test is the first message
        // after open().
        answers->clear();
    }
    platform::Connection& cn() { return *w->state.cn; }
    FlexGrid* grid() { return w->msfgMain; }
    // Returns the list in full, not just the first hit: if an old mark were left behind, joining
    // the ids would give "2,4" instead of "2" and the comparison would fail.
    QStringList markedIds()
    {
        QStringList ids;
        for (const auto& r : cn().query("SELECT id FROM dunmar WHERE zee=? ORDER BY id", {Z}))
            ids << r.value(0).toString();
        return ids;
    }
    // Counts rows in the file, not in the grid, so a line still being typed is not included.
    int lineCount() { return cn().scalar("SELECT count(*) FROM dunmar").toInt(); }
    // Selects whole grid rows from..to as a click on the fixed column does.
    void selectRows(int from, int to)
    {
        FlexGrid* m = grid();
        // The anchor corner comes first and the opposite corner after it, so the selection spans
        // from the first non-fixed column of the one row to the last column of the other.
        m->setRow(from);
        m->setCol(m->fixedCols());
        m->setRowSel(to);
        m->setColSel(m->cols() - 1);
    }
    // Calls the handler directly and not through a Qt key event, so the key numbers are those the
    // handler compares with, such as 115 for F4, and not Qt::Key values.
    void keyUp(int key, int shift = 0) { KeyCommands::of(*w)->msfgMain_KeyUp(key, shift); }

private slots:
    void cleanup()
    {
        // The window is destroyed before the responder, so a message shown while it closes still
        // has one to go to.
        lw.reset();
        w = nullptr;
        answers.reset();
    }

    // ---- new line ------------------------------------------------------------------------

    void newLineWritten_data()
    {
        QTest::addColumn<QString>("kind");     // typed into the kind cell ("" none)
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        QTest::addColumn<QString>("colour");   // "" none chosen
        // The stored kind starts with the sign of the side the sum is on. An empty kind with 250
        // as expense gives "-0"; "3+" typed on an expense of 90 gives "-3", so the side wins over
        // the typed sign.
        QTest::addColumn<QString>("storedKind");
        // 1 for an income and 2 for an expense, whatever was typed in the kind cell.
        QTest::addColumn<int>("typeNum");
        // The file holds the word "newline" before the colour, or before the text for no colour
        // when none was chosen; this is the prefix the reload at the end of the test takes off.
        QTest::addColumn<QString>("memo");
        QTest::newRow("only an expense") << "" << "" << "250" << "" << "-0" << 2
                                         << "newline ללא צבע";
        QTest::newRow("only an income") << "" << "300" << "" << "" << "+0" << 1
                                        << "newline ללא צבע";
        QTest::newRow("a colour chosen") << "" << "" << "40" << "אדום" << "-0" << 2
                                         << "newline אדום";
        QTest::newRow("12+ kind on an expense") << "3+" << "" << "90" << "" << "-3" << 2
                                                << "newline ללא צבע";
    }
    // Follows one line from the add button to the file and back: it lives only in the grid and in
    // grid.lines while it is typed, moving the cursor to another row writes it, and a reload shows
    // what was really stored.
    void newLineWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, income);
        QFETCH(QString, expense);
        QFETCH(QString, colour);
        open();
        auto& commit = *CellCommit::of(*w);
        w->cmdAdd->click();
        QVERIFY(w->grid.isThereNewLine);
        const int row = grid()->rows() - 1;
        // Row 0 is the header and rows 1 to 8 hold the loaded lines, so the new line lands in row
        // 9.
        QCOMPARE(row, 9);
        QCOMPARE(grid()->row(), row);
        QCOMPARE(grid()->col(), colKind);
        if (!kind.isEmpty())
            commit.commitMainCell(row, colKind, kind);
        // Typed day first and expected back as 2024-04-12. Both 12 and 4 are valid months, so
        // swapping day and month would give another valid date and be caught only by the
        // comparison below.
        commit.commitMainCell(row, colDate, QStringLiteral("12/04/2024"));
        if (!income.isEmpty())
            commit.commitMainCell(row, colIn, income);
        if (!expense.isEmpty())
            commit.commitMainCell(row, colOut, expense);
        // grid.lines counts from 0 and has no header entry, so grid row 9 is lines[8].
        if (!colour.isEmpty())
            w->grid.lines[row - 1].Memo = colour;   // what the colour list sets
        QCOMPARE(lineCount(), 8);   // nothing written while the line is being typed

        // The user leaves the line.
        grid()->setRow(2);
        // The flag falls once the line has been accepted. On failure the texts of the messages
        // shown are printed, which tell why the line was refused.
        QVERIFY2(!w->grid.isThereNewLine, qPrintable(answers->texts().join(" | ")));
        // The newest line is the one with the highest id, since the eight loaded lines have ids 1
        // to 8.
        const auto r = cn().queryOne("SELECT * FROM dunmar ORDER BY id DESC LIMIT 1");
        QVERIFY(r);
        QTEST(r->text("kind"), "storedKind");
        QTEST(int(r->integer("TypeNum")), "typeNum");
        QTEST(r->text("memo"), "memo");
        QCOMPARE(r->text("date"), QStringLiteral("2024-04-12"));
        QCOMPARE(r->text("zee"), QStringLiteral(" "));
        // The line in memory must carry the id the file gave it, or later statements for this row
        // would address another line.
        QCOMPARE(r->text("id"), w->grid.lines[row - 1].idText());
        // Writing a line after the reset line leaves the mark on id 4.
        QCOMPARE(markedIds(), QStringList{"4"});

        // The next load strips the prefix.
        w->openDB(true);
        // Looked up by id because a reload rebuilds the lines, and the old row number need not
        // hold any more.
        const int i = startup::Loader::of(*w)->getLineIndexByID(r->text("id"));
        QVERIFY(i >= 0);
        QCOMPARE(w->grid.lines[i].Memo, colour.isEmpty() ? QStringLiteral("ללא צבע") : colour);
    }

    void newLineIdIsTheAssignedOne_data()
    {
        QTest::addColumn<QString>("before");   // SQL run on the file after it was loaded
        // Run after the load, so the window still holds lines that the file has lost.
        QTest::newRow("highest ids deleted") << "DELETE FROM dunmar WHERE id >= 7";
        QTest::newRow("lines table emptied") << "DELETE FROM dunmar";
    }
    // With the file changed behind the window, an id worked out from the loaded lines could differ
    // from the one the database hands out. The test therefore reads the id back from the file and
    // compares it with the one kept in memory.
    void newLineIdIsTheAssignedOne()
    {
        QFETCH(QString, before);
        open();
        cn().execute(before);
        for (int n = 0; n < 3; ++n) {   // several new lines in a row
            w->cmdAdd->click();
            const int row = grid()->rows() - 1;
            CellCommit::of(*w)->commitMainCell(row, colDate, QStringLiteral("20/03/2024"));
            // The sums 10, 11 and 12 differ per round and serve as the key by which the line is
            // found again below.
            CellCommit::of(*w)->commitMainCell(row, colOut, QString::number(10 + n));
            bool go = false;
            // Starts as false so that a true afterwards can only come from the call.
            w->maybeWriteNewLineToDB(go);
            QVERIFY(go);
            const QString assigned =
                cn().scalar("SELECT id FROM dunmar WHERE out = ?", {10.0 + n}).toString();
            QVERIFY(!assigned.isEmpty());
            QCOMPARE(w->grid.lines[row - 1].idText(), assigned);
        }
        // One mark must exist in both cases. In the emptied table the marked line was deleted too,
        // so the mark has to have been set anew on one of the written lines, and on no more than
        // one.
        QCOMPARE(markedIds().size(), 1);
    }

    void newLineWithoutDate_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes drops it") << int(MsgResult::Yes);
        QTest::newRow("No keeps it") << int(MsgResult::No);
    }
    // The line has a sum but no date, which makes the write ask whether to drop it. Both answers
    // report false through the argument, since nothing was written either way; they differ in
    // whether the row survives.
    void newLineWithoutDate()
    {
        QFETCH(int, answer);
        open();
        w->cmdAdd->click();
        const int row = grid()->rows() - 1;
        CellCommit::of(*w)->commitMainCell(row, colOut, QStringLiteral("70"));
        // Queued before the call, because the question comes up inside maybeWriteNewLineToDB and
        // is answered there.
        answers->answer(MsgResult(answer));
        // Starts as true so that the false expected below shows that the call set it.
        bool go = true;
        w->maybeWriteNewLineToDB(go);
        QVERIFY(!go);
        QVERIFY(answers->sawText(msgNewLineWithoutDate));
        QCOMPARE(lineCount(), 8);
        if (MsgResult(answer) == MsgResult::Yes) {
            QVERIFY(!w->grid.isThereNewLine);
            // Back to the header and eight lines; the row count of the grid and nLines have to
            // shrink together.
            QCOMPARE(grid()->rows(), 9);
            QCOMPARE(w->grid.nLines, 8);
        } else {
            QVERIFY(w->grid.isThereNewLine);
            QCOMPARE(grid()->rows(), 10);
            QCOMPARE(grid()->row(), row);
            // The cursor is put where the missing value belongs, not left in the expense column.
            QCOMPARE(grid()->col(), colDate);
        }
    }

    // A second click on the add button first has to settle the pending line. As that line has no
    // date and the answer is No, it stays, and the grid keeps its header, eight lines and one new
    // row.
    void secondAddWhileRefused()
    {
        open();
        w->cmdAdd->click();
        answers->answer(MsgResult::No);   // keep the line without a date
        w->cmdAdd->click();
        QCOMPARE(grid()->rows(), 10);     // no second row
        QVERIFY(w->grid.isThereNewLine);
    }

    void refusedInsertKeepsTheLine()
    {
        open();
        w->cmdAdd->click();
        const int row = grid()->rows() - 1;
        CellCommit::of(*w)->commitMainCell(row, colDate, QStringLiteral("20/03/2024"));
        CellCommit::of(*w)->commitMainCell(row, colOut, QStringLiteral("5"));
        // A temporary trigger belongs to the connection that made it, so it must be created over
        // the window's own connection, and it leaves the file's schema as it was. RAISE(ABORT)
        // makes the insert fail as a database error would.
        cn().execute("CREATE TEMP TRIGGER no_insert BEFORE INSERT ON dunmar "
                     "BEGIN SELECT RAISE(ABORT, 'read only'); END");
        bool go = true;
        w->maybeWriteNewLineToDB(go);
        QVERIFY(!go);
        // The user sees the program's own text and not the trigger's "read only".
        QVERIFY(answers->sawText(QStringLiteral("השורה החדשה לא נשמרה בקובץ: מבנה הקובץ אינו כמצופה")));
        QVERIFY(w->grid.isThereNewLine);
        QCOMPARE(grid()->row(), row);
        QCOMPARE(lineCount(), 8);
        // Once the file takes it, the same line is written.
        cn().execute("DROP TRIGGER no_insert");
        // The argument is still false from the refused attempt, so the true expected next comes
        // from this call.
        w->maybeWriteNewLineToDB(go);
        QVERIFY(go);
        QCOMPARE(lineCount(), 9);
    }

    // ---- reset line ----------------------------------------------------------------------

    void setResetLine_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QDate>("ipusDate");
        // Ids 1 and 2 share 2024-03-01. Choosing either of them marks id 2, as the reset line is
        // the last line of its date.
        QTest::newRow("first of two on a date") << 1 << "2" << QDate(2024, 3, 1);
        QTest::newRow("second of two on a date") << 2 << "2" << QDate(2024, 3, 1);
        QTest::newRow("a later line") << 6 << "6" << QDate(2024, 3, 15);
        QTest::newRow("the reset line itself") << 4 << "4" << QDate(2024, 3, 5);
    }
    void setResetLine()
    {
        QFETCH(int, row);
        open();
        grid()->setRow(row);
        // Runs the button's handler on the current row, which must move the mark in the file, the
        // date in state and the row of the red line together.
        w->cmdIpus->click();
        QTEST(markedIds().join(','), "marked");
        QTEST(w->state.ipusDate, "ipusDate");
        QVERIFY(w->cmdIpus->isEnabled());
        // iRowAboveRed is a grid row, so one is taken off to index grid.lines; the line found
        // there must be the marked one.
        QCOMPARE(w->grid.lines[w->grid.iRowAboveRed - 1].idText(), markedIds().value(0));
    }

    void updateIpusCases_data()
    {
        QTest::addColumn<QDate>("ipus");
        QTest::addColumn<QString>("ipusID");   // what the window believes is marked
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QDate>("after");
        // No line is dated 2023-01-01 or before, so the date is moved up to the first one in the
        // file, 2024-03-01, and the last line of that date, id 2, is marked.
        QTest::newRow("earlier than every line") << QDate(2023, 1, 1) << "4" << "2"
                                                 << QDate(2024, 3, 1);
        // Without a known id the line is found by the date alone: 2024-03-10 gives id 5, and the
        // date stays as it was.
        QTest::newRow("no marked line known") << QDate(2024, 3, 10) << "" << "5"
                                              << QDate(2024, 3, 10);
        // The window names id 8 while the file has id 4 marked. The result must be "3" alone, so
        // the old mark has to be cleared by what the file holds and not by the id the window
        // remembers.
        QTest::newRow("a stale id") << QDate(2024, 3, 3) << "8" << "3" << QDate(2024, 3, 3);
    }
    void updateIpusCases()
    {
        QFETCH(QDate, ipus);
        QFETCH(QString, ipusID);
        open();
        // Date and id are set by hand, bypassing the button, to give updateIpus a window whose
        // state disagrees with the file.
        w->state.ipusDate = ipus;
        w->grid.ipusID = ipusID;
        ResetLine::of(*w)->updateIpus();
        QTEST(markedIds().join(','), "marked");
        QTEST(w->state.ipusDate, "after");
        // Compared with the same column as the file's mark, because afterwards the id in memory
        // and the mark in the file must agree.
        QTEST(w->grid.ipusID, "marked");
    }

    void goToResetLine()
    {
        open();
        // Starts away from the reset line, so that arriving at row 4 is the work of the button.
        grid()->setRow(8);
        w->cmdGoToIpusLine->click();
        QCOMPARE(grid()->row(), 4);
        QCOMPARE(grid()->col(), colKind);
    }

    // ---- deleting ------------------------------------------------------------------------

    void deleteLines_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Grid rows that get a "v" in the mark column before the deletion; such matched rows must
        // survive it.
        QTest::addColumn<QList<int>>("matchedRows");
        QTest::addColumn<QString>("left");       // ids left in the file
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("message");    // after the question, "" none
        QTest::newRow("two after the reset line") << 5 << 6 << QList<int>{} << "1,2,3,4,7,8"
                                                  << "4" << "";
        // Of rows 5 to 7 the middle one is matched: ids 5 and 7 go, id 6 stays, and the message
        // speaks of one line.
        QTest::newRow("one of three matched") << 5 << 7 << QList<int>{6} << "1,2,3,4,6,8" << "4"
                                              << "אחת השורות לא נמחקה מכיוון שהיא מותאמת";
        QTest::newRow("only matched lines") << 5 << 6 << QList<int>{5, 6} << "1,2,3,4,5,6,7,8"
                                            << "4" << "השורות לא נמחקו מכיוון שהן מותאמות";
        // Deleting the marked line itself must not leave the file without a mark; it passes to the
        // line before, id 3.
        QTest::newRow("the reset line") << 4 << 4 << QList<int>{} << "1,2,3,5,6,7,8" << "3" << "";
    }
    void deleteLines()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, matchedRows);
        QFETCH(QString, message);
        open();
        // The "v" is put in the grid cell only, so it is the grid's text that protects the row.
        for (int r : matchedRows)
            grid()->setTextMatrix(r, colMark, QStringLiteral("v"));
        selectRows(from, to);
        answers->answer(MsgResult::Yes);
        w->cmdDel->click();
        QVERIFY(answers->texts().value(0).startsWith(QStringLiteral("?האם אתה בטוח")));
        // value(1) yields an empty string when there was no second message, which is why "" in the
        // data stands for none.
        QCOMPARE(answers->texts().value(1), message);
        QStringList ids;
        for (const auto& r : cn().query("SELECT id FROM dunmar ORDER BY id"))
            ids << r.text("id");
        QTEST(ids.join(','), "left");
        QTEST(markedIds().join(','), "marked");
    }

    void deleteAnsweredNo()
    {
        open();
        selectRows(5, 6);
        answers->answer(MsgResult::No);
        w->cmdDel->click();
        QCOMPARE(lineCount(), 8);
    }

    // The trigger refuses only id 7, the last of the three, so the deletion fails after ids 5 and
    // 6 had their turn. A count of 8 shows that they are kept as well: the range goes as a whole
    // or not at all.
    void refusedDeleteKeepsTheWholeRange()
    {
        open();
        cn().execute("CREATE TEMP TRIGGER no_del BEFORE DELETE ON dunmar WHEN old.id = 7 "
                     "BEGIN SELECT RAISE(ABORT, 'locked line'); END");
        selectRows(5, 7);
        answers->answer(MsgResult::Yes);
        w->cmdDel->click();
        QVERIFY(answers->sawText(QStringLiteral("השורות לא נמחקו: מבנה הקובץ אינו כמצופה")));
        QCOMPARE(lineCount(), 8);
    }

    // Even with Yes queued, a window in the state open() leaves it in must refuse to empty the
    // file and say that one line has to stay.
    void deleteAllRefusedInTheFirstCopy()
    {
        open();
        answers->answer(MsgResult::Yes);
        DeleteLines::of(*w)->cmdDelAll_Click();
        QVERIFY(answers->sawText(msgKeepOneLine));
        QCOMPARE(lineCount(), 8);
    }

    // As a second copy the window may delete all lines. It then reports to the first copy through
    // a mailbox and asks for its process to end; the mailbox made here plays the first copy.
    void deleteAllInTheSecondCopy()
    {
        open();
        std::unique_ptr<platform::Mailbox> first(platform::Mailbox::create());
        QVERIFY(first);
        QString word;
        connect(first.get(), &platform::Mailbox::textReceived, this,
                [&](const QString& t) { word = t; });
        // Tells the window where to send its answer; without this handle the lambda above would
        // have nothing to receive.
        w->parentMessagesHwnd = qint32(first->handle());
        w->state.progMode = 4;
        w->newLineDialogType = 3;
        answers->answer(MsgResult::Yes);
        // Read before the call, because the window's connection is closed by the time the file is
        // checked.
        const QString path = cn().path();
        DeleteLines::of(*w)->cmdDelAll_Click();
        platform::Connection file;   // the copy has closed its own connection on leaving
        file.open(path);
        QCOMPARE(file.scalar("SELECT count(*) FROM dunmar").toInt(), 0);
        QCOMPARE(grid()->rows(), 1);
        // Waited for instead of compared at once, as the word may reach the mailbox only after the
        // call has returned.
        WAIT_COMPARE(word, startup::kAnswerOK);
        QVERIFY(ended);
    }

    // With a single cell as the selection the Delete key empties that cell and asks nothing; only
    // a selection of whole rows is about deleting lines.
    void deleteKeyOnOneCell()
    {
        open();
        grid()->setRow(5);
        grid()->setCol(colDetail);
        keyUp(platform::flexkey::Delete);
        QCOMPARE(grid()->textMatrix(5, colDetail), QString());
        QVERIFY(answers->shown().isEmpty());
        QCOMPARE(lineCount(), 8);
    }

    // The selection holds nothing but the unsaved line, which has no row in the file. The question
    // is asked, but neither an error nor a note about matched lines may follow, and the file keeps
    // its eight lines.
    void deleteWithOnlyTheNewLine()
    {
        open();
        w->cmdAdd->click();
        const int row = grid()->rows() - 1;
        selectRows(row, row);
        answers->answer(MsgResult::Yes);
        DeleteLines::of(*w)->delNow(true);
        QCOMPARE(answers->shown().size(), 1);   // the question alone
        QCOMPARE(lineCount(), 8);
    }

    // ---- marking -------------------------------------------------------------------------

    void marking()
    {
        open();
        Marking& mk = *Marking::of(*w);
        const int marked = platform::fromQColor(model::display::markColumnColor);
        // Rows 5 and 7 are expenses of 1250.50 and 2100, so the labels must add up to 3350.50 out
        // and 0 in.
        for (int row : {5, 7}) {
            grid()->setRow(row);
            mk.togglePaint(false);
            QCOMPARE(grid()->cellBackColor(row, colMark), marked);
            QCOMPARE(grid()->cellBackColor(row, colDetail), marked);
        }
        QCOMPARE(w->lblMainLinesSelected->text(), QStringLiteral("2 שורות מסומנות"));
        QCOMPARE(w->lblMainTotalOut->text(), FormatSum(1250.5 + 2100));
        QCOMPARE(w->lblMainTotalIn->text(), FormatSum(0));
        grid()->setRow(7);
        // A second toggle on a marked row takes its mark away, and the totals fall back to row 5
        // alone.
        mk.togglePaint(false);
        QCOMPARE(w->lblMainLinesSelected->text(), QStringLiteral("שורה אחת מסומנת"));
        QCOMPARE(w->lblMainTotalOut->text(), FormatSum(1250.5));
        grid()->setRow(5);
        mk.togglePaint(false);
        // With nothing marked the labels are empty, not a formatted zero.
        QCOMPARE(w->lblMainLinesSelected->text(), QString());
        QCOMPARE(w->lblMainTotalOut->text(), QString());
        // At or above the red line nothing is marked.
        for (int row : {1, 4}) {
            grid()->setRow(row);
            mk.togglePaint(false);
            QVERIFY(!w->grid.lines[row - 1].isPainted);
            QVERIFY(grid()->cellBackColor(row, colDetail) != marked);
        }
        QCOMPARE(w->lblMainLinesSelected->text(), QString());
    }

    void clickInTheMarkColumn()
    {
        open();
        FlexGrid* m = grid();
        m->setRow(6);
        m->setCol(colDetail);
        // The middle of row 6 in twips, the unit the mouse handler takes; cellAt below wants
        // pixels, hence the division there.
        const int y = m->rowPos(6) + m->rowHeight(6) / 2;
        // A point of the mark cell and one of the detail cell, in the grid's twips.
        int markX = -1, detailX = -1;
        // Tries each pixel across the view instead of adding up column widths, so the test does
        // not depend on the widths or on the direction in which columns run.
        for (int px = 0; px < m->viewport()->width(); ++px) {
            int r = 0, c = 0;
            if (m->cellAt(QPoint(px, y / platform::twipsPerPixel), &r, &c)) {
                if (c == colMark && markX < 0) markX = px;
                if (c == colDetail && detailX < 0) detailX = px;
            }
        }
        QVERIFY(markX >= 0 && detailX >= 0);
        // Same height, other column: a click beside the mark column must leave the row unmarked.
        // The factor 15 turns the pixel back into twips.
        Marking::of(*w)->msfgMain_MouseUp(1, 0, detailX * 15, y);
        QVERIFY(!w->grid.lines[5].isPainted);
        Marking::of(*w)->msfgMain_MouseUp(1, 0, markX * 15, y);
        QVERIFY(w->grid.lines[5].isPainted);
        QCOMPARE(w->lblMainLinesSelected->text(), QStringLiteral("שורה אחת מסומנת"));
        QCOMPARE(w->lblMainTotalIn->text(), FormatSum(7300));
    }

    void matchedLineAsksFirst()
    {
        open();
        grid()->setRow(6);
        grid()->setTextMatrix(6, colMark, QStringLiteral("v"));
        answers->answer(MsgResult::No);
        Marking::of(*w)->togglePaint(false);
        // Compares the whole list, so a second message would fail the test too. With No the match
        // and the mark state stay untouched.
        QCOMPARE(answers->texts(), QStringList{"האם ברצונך לבטל התאמה זו"});
        QCOMPARE(grid()->textMatrix(6, colMark), QStringLiteral("v"));
        QVERIFY(!w->grid.lines[5].isPainted);
    }

    // ---- function keys -------------------------------------------------------------------

    void functionKeys_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("matched");
        // Tells functionKeys where to look: "relate:5" and "date:5" read that column of id 5 from
        // the file, "row" the cursor's row, "marked" the ids with the mark, and "cell" the text of
        // the cell the key was pressed on.
        QTest::addColumn<QString>("check");   // what is read back
        QTest::addColumn<QString>("expected");
        QTest::newRow("F4 on an ordinary line") << 5 << colDetail << 115 << false << "relate:5" << "-1";
        // Same input as the row above; the second key press is chosen by this row's name in
        // functionKeys, so the two texts must stay equal.
        QTest::newRow("F4 twice back") << 5 << colDetail << 115 << false << "relate:5" << "0";
        QTest::newRow("F4 on a line taken into account") << 1 << colDetail << 115 << false << "relate:1" << "0";
        QTest::newRow("F4 on a forecast line") << 8 << colDetail << 115 << false << "relate:8" << "99";
        // Id 5 is dated 2024-03-10, and the key moves it one day on.
        QTest::newRow("F8 on a line") << 5 << colDetail << 119 << false << "date:5" << "2024-03-11";
        QTest::newRow("F8 moves down") << 5 << colDetail << 119 << false << "row" << "6";
        QTest::newRow("F8 on the last row") << 8 << colDetail << 119 << false << "row" << "8";
        QTest::newRow("F8 on a matched line") << 5 << colDetail << 119 << true << "date:5" << "2024-03-10";
        QTest::newRow("F6 sets the reset line") << 6 << colDetail << 117 << false << "marked" << "6";
        QTest::newRow("F2 in the detail column") << 5 << colDetail << 113 << false << "cell" << "שכר דירה";
        // The last income was set to 99.00, so an unchanged 0.00 shows that a matched line is not
        // overwritten.
        QTest::newRow("F2 in the income of a matched line") << 5 << colIn << 113 << true << "cell" << "0.00";
        QTest::newRow("F2 in the type of an expense, none yet") << 5 << colType << 113 << false << "cell" << "צ'ק";
        // Row 0 is not a real row here: it selects the branch that presses the key on row 1 while
        // the busy flag is up.
        QTest::newRow("a key while a file is loading") << 0 << colDetail << 115 << false << "relate:1" << "-1";
    }
    void functionKeys()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, key);
        QFETCH(bool, matched);
        QFETCH(QString, check);
        open();
        FlexGrid* m = grid();
        if (matched)
            m->setTextMatrix(row, colMark, QStringLiteral("v"));
        // Seeds the remembered last values that F2 copies into the current cell, so the expected
        // text does not depend on earlier typing.
        CellCommit::of(*w)->editors().lastVals[colDetail] = QStringLiteral("שכר דירה");
        CellCommit::of(*w)->editors().lastVals[colIn] = QStringLiteral("99.00");
        w->state.lastOutType = QStringLiteral("?");
        if (row == 0) {
            w->grid.lines[0].relate = -1;   // row 0 of the table: a file is loading, nothing may change
            m->setRow(1);
            m->setCol(col);
            w->grid.openDBisBusy = true;
            keyUp(key);
            w->grid.openDBisBusy = false;
        } else {
            m->setRow(row);
            m->setCol(col);
            keyUp(key);
        }
        if (QTest::currentDataTag() == QLatin1String("F4 twice back"))
            keyUp(key);
        QString got;
        if (check.startsWith("relate:")) {
            const int id = check.mid(7).toInt();
            got = cn().scalar("SELECT relate FROM dunmar WHERE id=?", {id}).toString();
            // Here the value in memory is what was prepared as -1, so it replaces the one just
            // read from the file.
            if (row == 0)
                got = QString::number(w->grid.lines[0].relate);
        } else if (check.startsWith("date:")) {
            got = cn().scalar("SELECT date FROM dunmar WHERE id=?", {check.mid(5).toInt()}).toString();
        } else if (check == QLatin1String("row")) {
            got = QString::number(m->row());
        } else if (check == QLatin1String("marked")) {
            got = markedIds().join(',');
        } else if (check == QLatin1String("cell")) {
            got = m->textMatrix(row, col);
        }
        QTEST(got, "expected");
    }

    void relateMessagesAndColours()
    {
        open();
        FlexGrid* m = grid();
        m->setRow(5);
        m->setCol(colDetail);
        const int yellow = platform::fromQColor(model::display::balanceColumnColor);
        keyUp(115);
        QCOMPARE(answers->texts().value(0), msgRelateOn);
        QCOMPARE(m->cellBackColor(5, colKind), yellow);
        // Colouring the kind cell must not leave the cursor in that column.
        QCOMPARE(m->col(), colDetail);
        keyUp(115);
        QCOMPARE(answers->texts().value(1), msgRelateOff);
        QVERIFY(m->cellBackColor(5, colKind) != yellow);
        // On the unsaved new line no statement runs.
        w->cmdAdd->click();
        // The add button has already put the cursor on the new row, so the key press below acts on
        // it without a further move.
        const int row = m->rows() - 1;
        keyUp(115);
        // The line in memory changes as usual, although it has no row in the file yet; the user
        // gets the same message as for a stored line.
        QCOMPARE(w->grid.lines[row - 1].relate, qint16(-1));
        QCOMPARE(answers->texts().value(2), msgRelateOn);
    }
};

// Supplies main() with a QApplication. The moc file has to be included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(tst_lineediting)
#include "tst_lineediting.moc"
