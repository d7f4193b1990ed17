// Typing dates into the date cells of a real main window (offscreen) with a file loaded through
// openDB and every procedure of the window wired as the program wires it; the file is then read
// back. Covers what a committed date stores, the refusal of a text that is no date, the question
// before a line goes on or before the reset line, and the reset-line marker that follows a date.
#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "model/GridSetup.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "app/MainWindowServices.h"
#include "startup/SecondCopy.h"
#include "support/TestEnv.h"
#include "shell/frmMain.h"
#include "support/Fixtures.h"
#include "support/LoadedWindow.h"
#include "support/ScriptedResponder.h"
#include "support/TestWaits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace maingrid;

using namespace model;
using platform::FlexGrid;
using platform::MsgResult;

namespace {

// In line order: 1 first, 2 rent (before the reset line), 3 reset (the reset line, 5 March),
// 4 supplier, 5 sale, 6 tax.
const QString kFile = QStringLiteral(R"(
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, -100000, 1, 0, '(none)', 30);
INSERT INTO invoiceCategs (detail) VALUES (' ');
INSERT INTO category (id, category) VALUES ('+0','a'),('+1','b'),('+7','c'),('-0','d'),('-1','e'),('-7','f');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1,'הכנסות',1),(2,'הוצאות',0);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1,'העברה',1),(2,'צ''ק',2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
 ('+1','2024-03-01','1001','first',1000,0,1,' ','ללא צבע',0,0),
 ('-7','2024-03-02','5501','rent',0,70,2,' ','ללא צבע',0,0),
 ('+1','2024-03-05','1002','reset',500,0,1,'ZZZZZZZZZZ','ללא צבע',0,0),
 ('-1','2024-03-10','5502','supplier',0,300,2,' ','ללא צבע',0,0),
 ('+7','2024-03-15','1003','sale',200,0,1,' ','ללא צבע',0,0),
 ('-7','2024-03-20',' ','tax',0,7,2,' ','ללא צבע',0,0);
)");

const QString kInvalid = QStringLiteral("התאריך אינו חוקי");
const QString kStoredBefore =
    QStringLiteral(".הינך מעדכן נתון הנמצא לפני שורת האיפוס. עדכון זה עלול לעדכן נתוני היסטוריה");
const QString kMovesBefore =
    QStringLiteral(".שורה זו תעבור להיות לפני שורת האיפוס. עדכון זה עלול לעדכן נתוני היסטוריה");

} // namespace

class tst_celledit_dates : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::LoadedWindow> lw;
    frmMain* w = nullptr;

    FlexGrid* g() { return w->msfgMain; }
    platform::Connection& cn() { return *w->state.cn; }
    QString storedDate(int id)
    {
        return cn().scalar(QStringLiteral("SELECT [date] FROM dunmar WHERE id=?"), {id}).toString();
    }
    QStringList markedIds()
    {
        QStringList ids;
        for (const auto& r : cn().query(QStringLiteral(
                 "SELECT id FROM dunmar WHERE zee='ZZZZZZZZZZ' ORDER BY id")))
            ids << r.text(QStringLiteral("id"));
        return ids;
    }
    QStringList details()
    {
        QStringList d;
        for (int r = 1; r < g()->rows(); ++r)
            d << g()->textMatrix(r, colDetail);
        return d;
    }
    void go(int row, int col)
    {
        g()->setRow(row);
        g()->setCol(col);
        WAIT_COMPARE(g()->row(), row);
        QCOMPARE(g()->col(), col);
    }
    // Types text into the current cell as key presses (the first opens the editor) and leaves
    // the cell with Enter.
    void typeAndEnter(const QString& text)
    {
        QLineEdit* ed = CellCommit::of(*w)->editors().txtCell;
        if (text.isEmpty()) {
            QTest::keyClick(g(), Qt::Key_Space);   // opens with the cell's text
            QVERIFY(ed->isVisible());
            ed->clear();
        } else {
            QTest::keyClicks(g(), text.left(1));
            QVERIFY(ed->isVisible());
            QTest::keyClicks(ed, text.mid(1));
        }
        QTest::keyClick(ed, Qt::Key_Return);
        QVERIFY(!ed->isVisible());
    }

private slots:
    void init()
    {
        lw = testsupport::LoadedWindow::fromSql(kFile);
        w = lw->window();
        QVERIFY(QTest::qWaitForWindowExposed(w, testsupport::testWaitLimit()));
        QVERIFY(w->grid.isLoaded);
        QCOMPARE(details(), (QStringList{"first", "rent", "reset", "supplier", "sale", "tax"}));
        QCOMPARE(w->state.ipusDate, QDate(2024, 3, 5));
        w->activateWindow();
        g()->setFocus();
    }
    void cleanup()
    {
        lw.reset();
        w = nullptr;
        platform::clock::setNow({});
    }

    // A date that is accepted: ISO text in the file, the grid's form in the cell, the line in
    // memory; the line keeps its row until the next load, which puts it in date order; the
    // reset-line marker goes to the last line dated on or before the reset date.
    void acceptedDate_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("questions");   // each answered Yes
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QStringList>("orderAfterLoad");
        QTest::newRow("grid form, after the reset line")
            << 5 << "18/03/2024" << QStringList{} << "2024-03-18" << "3"
            << QStringList{"first", "rent", "reset", "supplier", "sale", "tax"};
        QTest::newRow("short form, past a later line")
            << 4 << "1/4/2024" << QStringList{} << "2024-04-01" << "3"
            << QStringList{"first", "rent", "reset", "sale", "tax", "supplier"};
        QTest::newRow("dots and a two-digit year")
            << 6 << "12.3.24" << QStringList{} << "2024-03-12" << "3"
            << QStringList{"first", "rent", "reset", "supplier", "tax", "sale"};
        QTest::newRow("line moves before the reset line")
            << 4 << "03/03/2024" << QStringList{kMovesBefore} << "2024-03-03" << "3"
            << QStringList{"first", "rent", "supplier", "reset", "sale", "tax"};
        QTest::newRow("the reset line moves after its date")
            << 3 << "08/03/2024" << QStringList{kStoredBefore} << "2024-03-08" << "2"
            << QStringList{"first", "rent", "reset", "supplier", "sale", "tax"};
        QTest::newRow("a line before the reset line stays before it")
            << 1 << "04/03/2024" << QStringList{kStoredBefore} << "2024-03-04" << "3"
            << QStringList{"rent", "first", "reset", "supplier", "sale", "tax"};
    }
    void acceptedDate()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QStringList, questions);
        QFETCH(QString, iso);
        QFETCH(QString, marked);
        QFETCH(QStringList, orderAfterLoad);
        testsupport::ScriptedResponder r;
        r.answer(MsgResult::Yes);
        const QStringList before = details();
        const QString balance = g()->textMatrix(row, colBalance);
        go(row, colDate);
        typeAndEnter(typed);
        QCOMPARE(r.texts(), questions);
        QCOMPARE(storedDate(row), iso);
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        QCOMPARE(g()->textMatrix(row, colDate), d.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(w->grid.lines[row - 1].Date, d);
        QCOMPARE(details(), before);   // no re-sort in this mode
        QCOMPARE(g()->textMatrix(row, colBalance), balance);
        QCOMPARE(markedIds(), QStringList{marked});
        QVERIFY(!w->grid.mustGoBack);
        QCOMPARE(g()->row(), row);
        QCOMPARE(g()->col(), colDate + 1);
        w->openDB(true);
        QCOMPARE(details(), orderAfterLoad);
    }

    // Dates typed one after another, some of them after a change by another program: after each
    // one the marker is where a move through the whole file puts it (a date after the reset
    // date leaves it where the move before it left it, unless something else was written).
    void markerAfterEachOfSeveralDates()
    {
        struct Step {
            const char* otherProgram;   // run on the file by another connection first
            int row;
            const char* typed;
            QStringList marked;
        };
        const Step steps[] = {
            {nullptr, 6, "21/03/2024", {"3"}},
            {nullptr, 5, "16/03/2024", {"3"}},
            // the reset line itself goes after the reset date: the line above it takes the marker
            {nullptr, 3, "08/03/2024", {"2"}},
            {nullptr, 3, "09/03/2024", {"2"}},
            {"UPDATE dunmar SET zee='ZZZZZZZZZZ' WHERE id=6", 4, "11/03/2024", {"2"}},
            {"UPDATE dunmar SET date='2024-03-04' WHERE id=1", 5, "17/03/2024", {"1"}},
            {nullptr, 1, "06/03/2024", {"2"}},
        };
        testsupport::ScriptedResponder r;
        r.answer(MsgResult::Yes);
        for (const Step& s : steps) {
            if (s.otherProgram)
                lw->other().execute(QString::fromUtf8(s.otherProgram));
            go(s.row, colDate);
            typeAndEnter(QString::fromUtf8(s.typed));
            QCOMPARE(storedDate(s.row),
                     QDate::fromString(QString::fromUtf8(s.typed), QStringLiteral("dd/MM/yyyy"))
                         .toString(Qt::ISODate));
            QCOMPARE(markedIds(), s.marked);
        }
    }

    // Emptying the date of a saved line puts today's date in and commits it like a typed date.
    void emptiedDateIsToday()
    {
        platform::clock::setNow(QDateTime(QDate(2024, 5, 9), QTime(10, 0)));
        testsupport::ScriptedResponder r;
        go(5, colDate);
        typeAndEnter(QString());
        QVERIFY(r.texts().isEmpty());
        QCOMPARE(storedDate(5), QStringLiteral("2024-05-09"));
        QCOMPARE(g()->textMatrix(5, colDate), QStringLiteral("09/05/2024"));
    }

    // The same date in another notation writes nothing, asks nothing and keeps what was typed.
    void sameDateOtherNotation()
    {
        testsupport::ScriptedResponder r;
        go(2, colDate);   // before the reset line: a change would ask
        typeAndEnter(QStringLiteral("2.3.2024"));
        QVERIFY(r.texts().isEmpty());
        QCOMPARE(storedDate(2), QStringLiteral("2024-03-02"));
        QCOMPARE(g()->textMatrix(2, colDate), QStringLiteral("2.3.2024"));
    }

    // A text that is no date is refused with the message; the cell shows the stored date, the
    // file and the line keep it, and the current cell returns to the date cell.
    void invalidDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("31 February") << "31/02/2024";
        QTest::newRow("month 13") << "01/13/2024";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("day and month only") << "15/03";
        QTest::newRow("ISO with a bad day") << "2024-02-30";
    }
    void invalidDate()
    {
        QFETCH(QString, typed);
        testsupport::ScriptedResponder r;
        go(5, colDate);
        typeAndEnter(typed);
        QCOMPARE(r.texts(), QStringList{kInvalid});
        QCOMPARE(storedDate(5), QStringLiteral("2024-03-15"));
        QCOMPARE(w->grid.lines[4].Date, QDate(2024, 3, 15));
        QCOMPARE(g()->textMatrix(5, colDate), QStringLiteral("15/03/2024"));
        QCOMPARE(markedIds(), QStringList{"3"});
        WAIT_COMPARE(g()->row(), 5);
        WAIT_COMPARE(g()->col(), colDate);
    }

    // No to the question before a line goes on or before the reset line drops the change: the
    // cell shows the stored date, nothing is written, and the next cell is entered normally.
    void resetLineQuestionNo_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("iso");
        QTest::newRow("moves before the reset line") << 4 << "01/03/2024" << kMovesBefore << "2024-03-10";
        QTest::newRow("on the reset date") << 5 << "05/03/2024" << kMovesBefore << "2024-03-15";
        QTest::newRow("the reset line itself") << 3 << "30/03/2024" << kStoredBefore << "2024-03-05";
        QTest::newRow("a line before the reset line") << 2 << "25/03/2024" << kStoredBefore << "2024-03-02";
    }
    void resetLineQuestionNo()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, question);
        QFETCH(QString, iso);
        testsupport::ScriptedResponder r;
        r.answer(MsgResult::No);
        go(row, colDate);
        typeAndEnter(typed);
        QCOMPARE(r.texts(), QStringList{question});
        QCOMPARE(storedDate(row), iso);
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        QCOMPARE(w->grid.lines[row - 1].Date, d);
        QCOMPARE(g()->textMatrix(row, colDate), d.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(markedIds(), QStringList{"3"});
        QVERIFY(!w->grid.mustGoBack);
        QCOMPARE(g()->row(), row);
        QCOMPARE(g()->col(), colDate + 1);
    }

    // The date of a line without one, in the second copy for lines without a date or amount:
    // an empty cell stays empty and writes nothing; a date on or before the reset date asks
    // the copy's own question first.
    void dateOfADatelessLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("iso");   // empty: still Null
        QTest::addColumn<QString>("cell");
        const QString question =
            QStringLiteral(".השורה תהיה לפני שורת האיפוס. עדכון זה עלול לעדכן נתוני היסטוריה");
        QTest::newRow("left empty") << "" << int(MsgResult::Yes) << QStringList{} << ""
                                    << "";
        QTest::newRow("after the reset date") << "20/3/2024" << int(MsgResult::Yes)
                                              << QStringList{} << "2024-03-20" << "20/03/2024";
        QTest::newRow("before the reset date, Yes")
            << "04/03/2024" << int(MsgResult::Yes) << QStringList{question} << "2024-03-04"
            << "04/03/2024";
        QTest::newRow("before the reset date, No")
            << "04/03/2024" << int(MsgResult::No) << QStringList{question} << "" << "";
        QTest::newRow("no date") << "4/3" << int(MsgResult::Yes) << QStringList{kInvalid} << ""
                                 << "";
    }
    void dateOfADatelessLine()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, iso);
        QFETCH(QString, cell);
        // line 5 as the loader shows a line without a date
        cn().execute(QStringLiteral("UPDATE dunmar SET [date]=NULL WHERE id=5"));
        w->grid.lines[4].Date = emptyDate;
        g()->setTextMatrix(5, colDate, QString());
        w->state.progMode = 4;
        w->newLineDialogType = 3;
        testsupport::ScriptedResponder r;
        r.answer(MsgResult(answer));
        go(5, colDate);
        typeAndEnter(typed);
        QCOMPARE(r.texts(), messages);
        const QVariant stored =
            cn().scalar(QStringLiteral("SELECT [date] FROM dunmar WHERE id=5"));
        QCOMPARE(stored.isNull(), iso.isEmpty());
        QCOMPARE(stored.toString(), iso);
        QCOMPARE(w->grid.lines[4].Date,
                 iso.isEmpty() ? emptyDate : QDate::fromString(iso, Qt::ISODate));
        QCOMPARE(g()->textMatrix(5, colDate), cell);
        QCOMPARE(markedIds(), QStringList{"3"});
    }

    // In the second copy for lines without a date or amount, a date re-typed in another notation
    // stays in the cell as typed (it equals the stored date); OK must take it as the date it is
    // and answer, not ask for a date.
    void secondCopyOkTakesTheTypedNotation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("two-digit year") << "15/3/24";
        QTest::newRow("dashes") << "15-03-2024";
        QTest::newRow("ISO without leading zeros") << "2024-3-15";
    }
    void secondCopyOkTakesTheTypedNotation()
    {
        QFETCH(QString, typed);
        std::unique_ptr<platform::Mailbox> first(platform::Mailbox::create());
        QVERIFY(first);
        QString word;
        connect(first.get(), &platform::Mailbox::textReceived, this,
                [&](const QString& t) { word = t; });
        bool ended = false;
        w->endProcess = [&](int) { ended = true; };
        w->parentMessagesHwnd = qint32(first->handle());
        w->state.progMode = 4;
        w->newLineDialogType = 3;
        testsupport::ScriptedResponder r;
        go(5, colDate);
        typeAndEnter(typed);
        QCOMPARE(g()->textMatrix(5, colDate), typed);
        w->cmdOK->click();
        QCOMPARE(r.texts(), QStringList{});
        WAIT_COMPARE(word, startup::kAnswerOK);
        QVERIFY(ended);
        platform::Connection file;
        file.open(w->state.currentFilePath);
        QCOMPARE(file.scalar(QStringLiteral("SELECT [date] FROM dunmar WHERE id=5")).toString(),
                 QStringLiteral("2024-03-15"));
    }
};

QTEST_MAIN(tst_celledit_dates)
#include "tst_celledit_dates.moc"
