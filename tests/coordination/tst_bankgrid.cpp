// The bank grid of a large account on a loaded main window: rows up to the reset row painted
// coordinated look so whenever they are shown, also when the grid made them only afterwards, or
// dropped them and made them again; rows nobody looked at are not made by the painting.
#include "coordination/Coordination.h"
#include "model/DisplayConstants.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"

#include <QtTest>

using namespace coordination;
using namespace maingrid;

class tst_bankgrid : public QObject {
    Q_OBJECT
private slots:
    void coordinatedRowsLookAlikeWhenMadeLater_data();
    void coordinatedRowsLookAlikeWhenMadeLater();
};

void tst_bankgrid::coordinatedRowsLookAlikeWhenMadeLater_data()
{
    QTest::addColumn<int>("madeBefore");   // a row the user looked at before the painting; 0: none
    QTest::addColumn<int>("painted");      // the last row painted coordinated
    QTest::newRow("nothing shown before") << 0 << 2500;
    QTest::newRow("a far row shown before") << 1800 << 2500;
    QTest::newRow("every row painted") << 2999 << 3000;
}

void tst_bankgrid::coordinatedRowsLookAlikeWhenMadeLater()
{
    QFETCH(int, madeBefore);
    QFETCH(int, painted);
    testsupport::LoadedWindow::Setup setup;
    setup.endProcess = [](int) { QFAIL("the process must not end"); };
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup);
    frmMain* w = lw->window();
    Coordination* coord = Coordination::of(*w);
    QVERIFY(coord);
    constexpr int nRows = 3000;   // more than the grid keeps made
    QVector<BankRow> rows;
    for (int i = 0; i < nRows; ++i) {
        BankRow r;
        r.date = QDate(2024, 1, 1).addDays(i / 10);
        r.confirm = QString::number(5000 + i);
        r.description = QStringLiteral("שורה ") + QString::number(i + 1);
        r.in = i % 2 ? 0 : 10;
        r.out = i % 2 ? 5 : 0;
        r.balance = 1000 + i;
        rows << r;
    }
    coord->fillBankGrid(rows, true);
    platform::FlexGrid* b = w->msfgBank;
    QCOMPARE(b->rows(), nRows + 1);
    if (madeBefore > 0)
        QCOMPARE(b->textMatrix(madeBefore, colDetail), rows[madeBefore - 1].description);

    coord->paintBankRowsCoordinated(painted);
    // The painting made no row that was waiting to be shown.
    QVERIFY(!b->rowIsMade(painted / 2));
    QVERIFY(!b->rowIsMade(painted));

    const int coordinated = platform::fromQColor(display::matchedRowColor);
    const auto check = [&](int r) {
        const bool isCoordinated = r <= painted;
        QCOMPARE(b->textMatrix(r, colMark), isCoordinated ? QStringLiteral("v") : QString());
        for (int c = colMark; c < colBalance; ++c)
            QCOMPARE(b->cellBackColor(r, c) == coordinated, isCoordinated);
        QCOMPARE(b->textMatrix(r, colConfirm), rows[r - 1].confirm);
        QCOMPARE(b->textMatrix(r, colDetail), rows[r - 1].description);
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

QTEST_MAIN(tst_bankgrid)
#include "tst_bankgrid.moc"
