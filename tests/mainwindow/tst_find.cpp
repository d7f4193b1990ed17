// Find: the text test with its numeric variants, the walk with the wrap question asked once per
// search, and the match search on a loaded window (coordinated rows skipped, the reference
// compared on its last characters, exactly the pair marked after a hit).
#include "mainwindow/Find.h"
#include "mainwindow/FindSearch.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace mainwindow;
using namespace model;

namespace {

struct Rows {
    QStringList cells;   // row 1 first
    QStringList marks;

    FindGridView view() const
    {
        FindGridView v;
        v.rows = int(cells.size()) + 1;
        v.cell = [this](int r) { return cells.value(r - 1); };
        v.isCoordinated = [this](int r) { return marks.value(r - 1).trimmed() == QLatin1String("v"); };
        return v;
    }
};

} // namespace

class tst_find : public QObject {
    Q_OBJECT
private slots:
    void cellText_data();
    void cellText();
    void wrapQuestionOncePerSearch();
    void backwardRestrictedNeverTestsTheResetLine();
    void matchSearchSkipsCoordinatedAndComparesTails_data();
    void matchSearchSkipsCoordinatedAndComparesTails();
    void matchSearchOnTheWindowMarksThePair();
    void enterInTheTextSearchesDown();
};

void tst_find::cellText_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hit");
    QTest::newRow("plain text") << "ספק ציוד" << "ציוד" << true;
    QTest::newRow("letters by case") << "Abc" << "abc" << false;
    QTest::newRow("empty text in every cell") << "anything" << "" << true;
    QTest::newRow("1234.5 finds 1,234.50-") << "1,234.50-" << "1234.5" << true;
    QTest::newRow("1234.5 finds 1,234.50") << "1,234.50" << "1234.5" << true;
    QTest::newRow("-1,234.50 finds 1,234.50-") << "1,234.50-" << "-1,234.50" << true;
    QTest::newRow("+12 finds the kind 12+") << "12+" << "+12" << true;
    QTest::newRow("-1234.5 not in a positive amount") << "1,234.50" << "-1234.5" << false;
    QTest::newRow("a date is text only") << "06/03/2024" << "6.3" << false;
    QTest::newRow("an apostrophe finds the older backtick") << "צ`ק דחוי" << "צ'ק" << true;
    QTest::newRow("a backtick finds the apostrophe") << "O'Neil" << "O`N" << true;
}

void tst_find::cellText()
{
    QFETCH(QString, cell);
    QFETCH(QString, text);
    QFETCH(bool, hit);
    QCOMPARE(cellTextMatches(cell, text), hit);
}

void tst_find::wrapQuestionOncePerSearch()
{
    const Rows rows{{QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b"),
                     QStringLiteral("c")}, {}};
    int asked = 0;
    auto ok = [&asked](bool) { ++asked; return true; };
    FindRequest r;
    r.text = QStringLiteral("x");
    int row = 3;
    bool position = false;
    // From row 3 the walk reaches the end, asks, and wraps to row 2.
    QCOMPARE(findStep(rows.view(), r, row, position, ok), FindOutcome::Hit);
    QCOMPARE(row, 2);
    QCOMPARE(asked, 1);
    QVERIFY(!position);
    // A text that is nowhere: asked once, then the second end gives the not-found answer.
    r.text = QStringLiteral("zz");
    QCOMPARE(findStep(rows.view(), r, row, position, ok), FindOutcome::NotFound);
    QCOMPARE(asked, 2);
    QCOMPARE(row, 4);
    QCOMPARE(findStep(rows.view(), r, row, position, ok), FindOutcome::NotFound);
    QCOMPARE(asked, 2);
    // Cancel refuses.
    bool fresh = false;
    row = 4;
    QCOMPARE(findStep(rows.view(), r, row, fresh, [](bool) { return false; }), FindOutcome::Refused);
}

void tst_find::backwardRestrictedNeverTestsTheResetLine()
{
    const Rows rows{{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("a"),
                     QStringLiteral("b")}, {}};
    FindRequest r;
    r.forward = false;
    r.firstRow = 3;   // below a reset line on row 2
    r.text = QStringLiteral("x");
    int row = 4;
    bool position = true;   // the question was asked already in this search
    QCOMPARE(findStep(rows.view(), r, row, position, {}), FindOutcome::NotFound);
    QCOMPARE(row, 3);
}

void tst_find::matchSearchSkipsCoordinatedAndComparesTails_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tails");
    QTest::addColumn<int>("found");   // 0: not found
    QTest::newRow("coordinated rows skipped")
        << QStringList{"100.00", "100.00", "100.00"} << QStringList{"v", " v ", ""} << "100" << false << 3;
    QTest::newRow("four-character tail")
        << QStringList{"55-1234x", "991234"} << QStringList{} << "1234" << true << 2;
    QTest::newRow("shorter reference does not match")
        << QStringList{"234"} << QStringList{} << "1234" << true << 0;
    QTest::newRow("empty cell stops at the first open row")
        << QStringList{"a", "b"} << QStringList{"v", ""} << "" << false << 2;
}

void tst_find::matchSearchSkipsCoordinatedAndComparesTails()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, marks);
    QFETCH(QString, text);
    QFETCH(bool, tails);
    QFETCH(int, found);
    const Rows rows{cells, marks};
    FindRequest r;
    r.isMatchSearch = true;
    r.text = text;
    r.compareTails = tails;
    int row = 0;
    bool position = false;
    int asked = 0;
    const FindOutcome o = findStep(rows.view(), r, row, position, [&asked](bool) { ++asked; return true; });
    QCOMPARE(asked, 0);
    QCOMPARE(o, found ? FindOutcome::Hit : FindOutcome::NotFound);
    if (found)
        QCOMPARE(row, found);
}

void tst_find::matchSearchOnTheWindowMarksThePair()
{
    testsupport::LoadedWindow::Setup setup;
    setup.endProcess = [](int) { QFAIL("the process must not end"); };
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup);
    frmMain* w = lw->window();
    w->show();
    // A bank grid of three rows below a reset row; the first open one coordinated.
    platform::FlexGrid* b = w->msfgBank;
    b->setCols(colBalance + 1);
    b->setRows(5);
    b->show();
    const QStringList refs{QStringLiteral("1002"), QStringLiteral("7-1003"), QStringLiteral("xx1003"),
                           QStringLiteral("1003")};
    for (int r = 1; r <= 4; ++r)
        b->setTextMatrix(r, colConfirm, refs[r - 1]);
    b->setTextMatrix(2, colMark, QStringLiteral("v"));
    w->grid.iBankRowAboveRed = 1;
    w->state.progMode = 0;
    w->state.nDigitsForConfirmComparison = 4;
    // The line whose reference is searched: "1003", current in msfgMain.
    int source = -1;
    for (int r = 1; r < w->msfgMain->rows(); ++r)
        if (w->msfgMain->textMatrix(r, colConfirm) == QLatin1String("1003"))
            source = r;
    QVERIFY(source > 0);
    w->msfgMain->setRow(source);
    w->msfgMain->setCol(colConfirm);
    w->lastFocusInMain = true;

    Find* find = Find::of(*w);
    QVERIFY(find);
    QStringList events;
    find->togglePaintProc = [&](bool c) { events << QStringLiteral("line %1 %2").arg(w->msfgMain->row()).arg(c); };
    find->unmarkBankRowsProc = [&] { events << QStringLiteral("unmark bank"); };
    find->toggleBankPaintProc = [&](bool c) { events << QStringLiteral("bank %1 %2").arg(b->row()).arg(c); };
    // A line below the reset line marked by hand.
    const int markedRow = w->grid.nLines;
    QVERIFY(markedRow != source && markedRow > w->grid.iRowAboveRed);
    const QString marked = w->grid.lines[markedRow - 1].idText();
    w->grid.paintedIDs = QSet<QString>{marked};

    testsupport::ScriptedResponder responder;
    w->cmdSpecialFind->click();
    QVERIFY(responder.shown().isEmpty());
    // Row 2 is coordinated; row 3 ends in "1003".
    QCOMPARE(b->row(), 3);
    QCOMPARE(b->col(), colConfirm);
    QCOMPARE(events, (QStringList{QStringLiteral("line %1 1").arg(markedRow), QStringLiteral("line %1 0").arg(source),
                                  QStringLiteral("unmark bank"), QStringLiteral("bank 3 0")}));
    QVERIFY(w->cmdNext->isVisibleTo(w));
    QVERIFY(!w->cmdSpecialFind->isVisibleTo(w));
    // F3 steps to the next hit; then none is left and no question is asked.
    events.clear();
    w->cmdNext->click();
    QCOMPARE(b->row(), 4);
    w->cmdNext->click();
    QCOMPARE(responder.shown().size(), 1);
    QCOMPARE(responder.shown().first().title, QStringLiteral("חיפוש התאמה"));
    QVERIFY(responder.shown().first().text.startsWith(QStringLiteral("לא נמצאה התאמה ל- \"1003\" בטור ה")));
}

// Enter in "חפש את" steps the plain find downward, as the down arrow does; the dialog stays.
void tst_find::enterInTheTextSearchesDown()
{
    testsupport::ScriptedResponder responder;
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    frmMain* w = lw->window();
    w->show();
    w->msfgMain->setRow(1);
    w->msfgMain->setCol(colDetail);
    Find* find = Find::of(*w);
    QVERIFY(find);
    find->showFindDialog();
    frmFind* dlg = find->dialog();
    QVERIFY(dlg && dlg->isVisible());
    dlg->txtWhat->setFocus();
    // basic.sql: "מכירה ללקוח א" on row 1, "מכירה ללקוח ב" and "תחזית מכירות" further down.
    dlg->txtWhat->setText(QStringLiteral("מכיר"));
    QTest::keyClick(dlg->txtWhat, Qt::Key_Return);
    const int first = w->msfgMain->row();
    QVERIFY(w->msfgMain->textMatrix(first, colDetail).contains(QStringLiteral("מכיר")));
    dlg->txtWhat->setFocus();
    QTest::keyClick(dlg->txtWhat, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(w->msfgMain->row() > first);
    QVERIFY(w->msfgMain->textMatrix(w->msfgMain->row(), colDetail).contains(QStringLiteral("מכיר")));
    QCOMPARE(responder.shown().size(), 0);   // no wrap question: both were found going down
    QVERIFY(dlg->isVisible());
}

QTEST_MAIN(tst_find)
#include "tst_find.moc"
