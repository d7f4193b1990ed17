// The bank grid of a large account on a loaded main window: rows up to the reset row painted
// coordinated look so whenever they are shown, also when the grid made them only afterwards, or
// dropped them and made them again; rows nobody looked at are not made by the painting.
#include "coordination/BankRows.h"
#include "coordination/BankText.h"
#include "coordination/Coordination.h"
#include "model/DisplayConstants.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

using namespace coordination;
using namespace model;

namespace {

// The main window with basic.sql loaded, in a process that must not end.
std::unique_ptr<testsupport::LoadedWindow> loadedBasic()
{
    testsupport::LoadedWindow::Setup setup;
    setup.endProcess = [](int) { QFAIL("the process must not end"); };
    return testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup);
}

} // namespace

class tst_bankgrid : public QObject {
    Q_OBJECT
private slots:
    void coordinatedRowsLookAlikeWhenMadeLater_data();
    void coordinatedRowsLookAlikeWhenMadeLater();
    void amountsAndTotalsInWholeAgorot();
};

void tst_bankgrid::coordinatedRowsLookAlikeWhenMadeLater_data()
{
    QTest::addColumn<int>("madeBefore");   // a row the user looked at before the painting; 0: none
    QTest::addColumn<int>("painted");      // the last row painted coordinated
    QTest::addColumn<int>("iBank");        // the file's bank
    QTest::newRow("nothing shown before") << 0 << 2500 << -1;
    QTest::newRow("a far row shown before") << 1800 << 2500 << -1;
    QTest::newRow("every row painted") << 2999 << 3000 << -1;
    QTest::newRow("texts put in reading order (leumi)") << 1800 << 2500 << 1;
}

void tst_bankgrid::coordinatedRowsLookAlikeWhenMadeLater()
{
    QFETCH(int, madeBefore);
    QFETCH(int, painted);
    QFETCH(int, iBank);
    auto lw = loadedBasic();
    frmMain* w = lw->window();
    w->iBank = iBank;
    Coordination* coord = Coordination::of(*w);
    QVERIFY(coord);
    constexpr int nRows = 3000;   // more than the grid keeps made
    BankRows rows;
    for (int i = 0; i < nRows; ++i) {
        BankRow r;
        r.date = QDate(2024, 1, 1).addDays(i / 10);
        r.in = i % 2 ? 0 : 10;
        r.out = i % 2 ? 5 : 0;
        r.balance = 1000 + i;
        rows.append(r, QByteArray::number(5000 + i),
                    (QStringLiteral("שורה ") + QString::number(i + 1) + QStringLiteral(" (IBM)")).toUtf8());
    }
    coord->fillBankGrid(rows);
    // Each text as the grid shows it for the file's bank, put in order only when it is shown.
    const auto confirm = [&](int r) { return formatText(iBank, rows.confirm(r - 1)); };
    const auto description = [&](int r) { return formatText(iBank, rows.description(r - 1)); };
    QCOMPARE(description(1) != rows.description(0), textsAreSplit(iBank));
    platform::FlexGrid* b = w->msfgBank;
    QCOMPARE(b->rows(), nRows + 1);
    if (madeBefore > 0)
        QCOMPARE(b->textMatrix(madeBefore, colDetail), description(madeBefore));

    coord->paintBankRowsCoordinated(painted);
    // The painting made no row that was waiting to be shown.
    QVERIFY(!b->rowIsMade(painted / 2));
    QVERIFY(!b->rowIsMade(painted));

    const int coordinated = platform::fromQColor(model::display::matchedRowColor);
    const auto check = [&](int r) {
        const bool isCoordinated = r <= painted;
        QCOMPARE(coord->bankCellText(r, colDetail), description(r));   // before the row is made
        QCOMPARE(b->textMatrix(r, colMark), isCoordinated ? QStringLiteral("v") : QString());
        for (int c = colMark; c < colBalance; ++c)
            QCOMPARE(b->cellBackColor(r, c) == coordinated, isCoordinated);
        QCOMPARE(b->textMatrix(r, colConfirm), confirm(r));
        QCOMPARE(b->textMatrix(r, colDetail), description(r));
        QCOMPARE(b->textMatrix(r, colBalance), FormatSum(rows[r - 1].balance));
        QVERIFY(w->grid.isBankRowPainted.value(r) == isCoordinated);
    };
    // Every row read once (the early ones are dropped again on the way), then a few again.
    for (int r = 1; r <= nRows; ++r)
        check(r);
    for (int r : {1, madeBefore, painted / 2, painted, std::min(painted + 1, nRows)})
        if (r > 0)
            check(r);
    if (QTest::currentTestFailed())
        return;
    // A row unpainted afterwards keeps its own look when the grid drops and makes rows again.
    const int unpainted = std::min(painted, 100);
    b->setCellBackColor(unpainted, colDetail, 0xFFFFFF);
    for (int r = nRows; r >= 1; --r)
        b->textMatrix(r, colDate);
    QCOMPARE(b->cellBackColor(unpainted, colDetail), 0xFFFFFF);
}

// Amounts a bank stored beyond the agora show as the main grid shows them, each rounded to the
// agora on its own, halves away from zero (0.625 is 0.63, 1,000.005 is 1,000.01), and the totals
// of the marked rows add those agorot as whole numbers.
void tst_bankgrid::amountsAndTotalsInWholeAgorot()
{
    auto lw = loadedBasic();
    frmMain* w = lw->window();
    Coordination* coord = Coordination::of(*w);
    QVERIFY(coord);
    QTemporaryDir dir;
    platform::Connection bank;
    bank.open(dir.filePath(QStringLiteral("bank.db")), true);
    bank.executeScript(QStringLiteral(
        "CREATE TABLE poalimOsh (accountNum TEXT, date TEXT, part INTEGER, transactionID INTEGER, "
        "confirm TEXT, description TEXT, \"in\" REAL, \"out\" REAL, balance REAL);"
        "INSERT INTO poalimOsh VALUES "
        "('88', '2024-01-02', 1, 1, NULL, 'a', 0.625, 0, 0.625),"
        "('88', '2024-01-02', 1, 2, NULL, 'b', 1000.005, 0.125, 1000.505),"
        "('88', '2024-01-02', 1, 3, NULL, 'c', 2500000000.125, -0.625, 2500001000.005),"
        "('88', '2024-01-02', 1, 4, NULL, 'd', 0, 1000.005, 2500000000.0);"));
    const BankRows rows = readAccountRows(bank, 0, QStringLiteral("88"));
    QCOMPARE(rows.size(), 4);
    coord->fillBankGrid(rows);
    platform::FlexGrid* b = w->msfgBank;
    QCOMPARE(b->rows(), 5);
    const QStringList in{QStringLiteral("0.63"), QStringLiteral("1,000.01"), QStringLiteral("2,500,000,000.13"),
                         QStringLiteral("0.00")};
    const QStringList out{QStringLiteral("0.00"), QStringLiteral("0.13"), QStringLiteral("0.63-"),
                          QStringLiteral("1,000.01")};
    const QStringList balance{QStringLiteral("0.63"), QStringLiteral("1,000.51"),
                              QStringLiteral("2,500,001,000.01"), QStringLiteral("2,500,000,000.00")};
    for (int r = 1; r <= 4; ++r) {
        QCOMPARE(b->textMatrix(r, colIn), in[r - 1]);
        QCOMPARE(b->textMatrix(r, colOut), out[r - 1]);
        QCOMPARE(b->textMatrix(r, colBalance), balance[r - 1]);
    }

    // Marked one by one: each total is the sum of the marked rows' agorot.
    const QStringList totalIn{QStringLiteral("0.63"), QStringLiteral("1,000.64"), QStringLiteral("2,500,001,000.77"),
                              QStringLiteral("2,500,001,000.77")};
    const QStringList totalOut{QStringLiteral("0.00"), QStringLiteral("0.13"), QStringLiteral("0.50-"),
                               QStringLiteral("999.51")};
    for (int r = 1; r <= 4; ++r) {
        b->setRow(r);
        coord->toggleBankPaint(false);
        QVERIFY(w->grid.isBankRowPainted.value(r));
        QCOMPARE(w->lblBankTotalIn->text(), totalIn[r - 1]);
        QCOMPARE(w->lblBankTotalOut->text(), totalOut[r - 1]);
    }
}

QTEST_MAIN(tst_bankgrid)
#include "tst_bankgrid.moc"
