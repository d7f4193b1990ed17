// Reloading the open file with the refresh button: what another process changed shows, and the
// same line stays current at the same height; a refused new line stops the reload.
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "startup/Loader.h"
#include "startup/Refresh.h"
#include "startup/StartupController.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace maingrid;

using namespace model;
using platform::FlexGrid;

class tst_refresh : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    frmMain* w = nullptr;
    startup::Refresh* refresh = nullptr;
    FlexGrid* m = nullptr;

    void open()
    {
        testsupport::LoadedWindow::Setup setup;
        setup.endProcess = [](int) { QFAIL("the process must not end"); };
        lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup);
        w = lw->window();
        refresh = startup::Refresh::of(*w);
        QVERIFY(refresh);
        m = w->msfgMain;
        QCOMPARE(w->grid.lastOpenDBResult, OpenDBResult::Loaded);
    }
    void goTo(int row, int col)
    {
        w->call_msfgMainLeaveCell();
        m->setCol(col);
        m->setRow(row);
        w->call_msfgMainEnterCell();
    }
    QString currentId() { return w->grid.lines[m->row() - 1].idText(); }

private slots:
    void init() { open(); }
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        refresh = nullptr;
        m = nullptr;
    }

    void keepsLineAfterOutsideChange_data()
    {
        QTest::addColumn<QString>("sql");       // %1 is the current line's id
        QTest::addColumn<int>("rowShift");       // how far the current line moves in the grid
        QTest::addColumn<QString>("detail");     // the current line's detail afterwards
        QTest::newRow("detail of the current line")
            << "UPDATE dunmar SET detail='שונה' WHERE id=%1" << 0 << "שונה";
        QTest::newRow("a line added before it")
            << "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
               "relate, IndTzefi) VALUES ('+1','2024-03-02',' ','חדשה',10,0,1,' ','ללא צבע',0,0)"
            << 1 << "";
        QTest::newRow("a line before it deleted")
            << "DELETE FROM dunmar WHERE detail='שכירות משרד'" << -1 << "";
    }
    void keepsLineAfterOutsideChange()
    {
        QFETCH(QString, sql);
        QFETCH(int, rowShift);
        QFETCH(QString, detail);
        testsupport::ScriptedResponder responder;
        // A low window: its layout shows a few rows of the small file, so the top row can move
        // (lower than the window allows a user: what is kept does not depend on the height).
        w->setMinimumSize(0, 0);
        w->resize(w->width(), 250);
        WAIT_VERIFY(!m->rowIsVisible(8));
        m->setTopRow(3);
        QCOMPARE(m->topRow(), 3);
        goTo(6, colDetail);
        QCOMPARE(m->row(), 6);
        const QString id = currentId();
        const int offset = m->row() - m->topRow();
        const QString before = m->textMatrix(6, colDetail);

        {
            // another process's connection to the same file
            lw->other().execute(sql.arg(id));
        }
        QTest::mouseClick(w->cmdRefresh, Qt::LeftButton);

        QVERIFY(responder.texts().isEmpty());
        QCOMPARE(w->grid.theID, id);
        QCOMPARE(currentId(), id);
        QCOMPARE(m->row(), 6 + rowShift);
        QCOMPARE(m->row() - m->topRow(), offset);
        QCOMPARE(m->textMatrix(m->row(), colDetail), detail.isEmpty() ? before : detail);
        QCOMPARE(m->textMatrix(m->row(), 0), QStringLiteral("o"));
        QCOMPARE(m->cellBackColor(), platform::rgb(1, 0, 0));
        QVERIFY(w->cmdRefresh->isEnabled());
        const int lines = int(w->state.cn->queryOne("SELECT count(*) FROM dunmar")->value(0).toInt());
        QCOMPARE(w->grid.nLines, lines);
    }

    // The cell being edited is committed before the reload.
    void commitsCurrentCellFirst()
    {
        auto& nav = *GridNavigation::of(*w);
        QList<int> committedRows;
        nav.commitCurrentCell = [&] { committedRows << m->row(); };
        goTo(4, colDetail);
        committedRows.clear();
        refresh->cmdRefresh_Click();
        QVERIFY(!committedRows.isEmpty());
        QCOMPARE(committedRows.first(), 4);
        nav.commitCurrentCell = nullptr;
    }

    // A new line that may not be written stops the reload; the grid stays as it was.
    void refusedNewLineStopsReload()
    {
        goTo(5, colDetail);
        bool asked = false;
        w->maybeWriteNewLineToDBProc = [&](bool& ok) { asked = true; ok = false; };
        {
            lw->other().execute(QStringLiteral("UPDATE dunmar SET detail='x' WHERE id=?"), {currentId()});
        }
        const QString before = m->textMatrix(5, colDetail);
        QTest::mouseClick(w->cmdRefresh, Qt::LeftButton);
        QVERIFY(asked);
        QCOMPARE(m->textMatrix(5, colDetail), before);
        QCOMPARE(m->row(), 5);
        QVERIFY(w->cmdRefresh->isEnabled());
        w->maybeWriteNewLineToDBProc = nullptr;
    }

    void lineIndexById_data()
    {
        QTest::addColumn<int>("row");          // grid row of the line looked up; 0: an unknown id
        QTest::addColumn<bool>("searchAll");
        QTest::addColumn<qint64>("wideId");    // the id the line on row 6 takes first; 0: its own
        QTest::addColumn<qint64>("lookedUp");  // the id looked up; 0: that of the row's line
        QTest::addColumn<bool>("found");
        // basic.sql: the reset line is on row 4, just above the red line; the search starts
        // with it.
        const qint64 wide = 4294967296LL + 6;   // 2^32 + 6
        QTest::newRow("below the red line") << 6 << false << qint64(0) << qint64(0) << true;
        QTest::newRow("the reset line") << 4 << false << qint64(0) << qint64(0) << true;
        QTest::newRow("higher up: not searched") << 3 << false << qint64(0) << qint64(0) << false;
        QTest::newRow("higher up, all lines searched") << 1 << true << qint64(0) << qint64(0) << true;
        QTest::newRow("unknown id") << 0 << true << qint64(0) << qint64(999999) << false;
        QTest::newRow("an id beyond 32 bits") << 6 << false << wide << qint64(0) << true;
        // Only the low 32 bits of the wide id name the line with id 6.
        QTest::newRow("the low 32 bits of another id") << 0 << true << qint64(0) << wide << false;
    }
    void lineIndexById()
    {
        QFETCH(int, row);
        QFETCH(bool, searchAll);
        QFETCH(qint64, wideId);
        QFETCH(qint64, lookedUp);
        QFETCH(bool, found);
        QCOMPARE(w->grid.iRowAboveRed, 4);
        QCOMPARE(w->grid.lines[5].id, qint64(6));
        if (wideId)
            w->grid.lines[5].id = wideId;
        const qint64 id = lookedUp ? lookedUp : w->grid.lines[row - 1].id;
        w->grid.searchAllLines = searchAll;
        QCOMPARE(refresh->getLineIndexByID(id), found ? row - 1 : -1);
        w->grid.searchAllLines = false;
    }

    // A refresh yields to the event loop while it reads: nothing the user reaches then may act
    // on the file. The buttons and the menus are disabled until it ends (also when it fails),
    // and the end of the start-up, which ends the repair run and closes the file, waits for it.
    void commandsWaitForTheLoad_data()
    {
        QTest::addColumn<bool>("startUpEnds");   // the start-up's timer comes during the read
        QTest::addColumn<bool>("fails");
        QTest::newRow("the start-up ends during a refresh") << true << false;
        QTest::newRow("a refresh that fails") << false << true;
    }
    void commandsWaitForTheLoad()
    {
        QFETCH(bool, startUpEnds);
        QFETCH(bool, fails);
        testsupport::ScriptedResponder responder;
        lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));   // its end is noted
        w = lw->window();
        bool reachable = true;
        startup::Loader::of(*w)->afterLinesCountedProc = [&] {
            reachable = w->menuBar()->isEnabled() || w->cmdFind->isEnabled() || w->cmdAdd->isEnabled();
            if (startUpEnds)
                startup::StartupController::of(*w)->Timer3_Timer();
            if (fails)
                throw platform::DbError(QStringLiteral("disk I/O error"));
        };
        w->cmdRefresh_Click();
        QVERIFY(!reachable);
        QVERIFY(!w->grid.openDBisBusy);
        QVERIFY(w->menuBar()->isEnabled());
        QVERIFY(w->cmdFind->isEnabled());
        QVERIFY(w->cmdRefresh->isEnabled());
        if (fails) {
            QCOMPARE(responder.texts().size(), 1);   // what failed
            return;
        }
        QCOMPARE(w->grid.lastOpenDBResult, OpenDBResult::Loaded);
        QCOMPARE(responder.texts(), QStringList{});   // not "The database is not open"
        QVERIFY(!lw->endCode());
        // Then the start-up ends as it does after the first load.
        WAIT_VERIFY(lw->endCode().has_value());
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("תיקון הקובץ הסתיים בהצלחה")});
    }
};

QTEST_MAIN(tst_refresh)
#include "tst_refresh.moc"
