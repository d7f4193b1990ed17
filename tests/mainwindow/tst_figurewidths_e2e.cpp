// Every figure whole where the user reads it, as the real program lays out its window on a
// 1024x768 and a 1280x1024 screen: the amounts and balances of the lines grid and of the bank
// grid, up to the largest amount the program keeps (10^12 shekels) and balances beyond it, each
// take no more room than their cell gives them in the cell's own font, their cells within the
// grid, and so do figures typed into an ordinary file as they grow; the marked rows' totals
// in both bands of the coordination screen, of one such row and of thirty, each stand whole
// inside their label, the label inside its band, apart from the other texts of the band and
// from the floating find-matches button.
#include "support/CoordRun.h"
#include "support/TestSupport.h"

#include "model/GridSetup.h"

#include <QTest>

namespace {
using Rects = QMap<QString, QRect>;
}

class tst_figurewidths_e2e : public QObject {
    Q_OBJECT
private slots:
    void figuresWhole_data();
    void figuresWhole();
};

void tst_figurewidths_e2e::figuresWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("coordination");
    QTest::addColumn<int>("marked");   // rows marked in each grid
    QTest::addColumn<QStringList>("typed");   // the largest amount typed over these lines' income
    for (const QSize& screen : {QSize(1024, 768), QSize(1280, 1024)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::newRow(size + ", the lines grid") << screen << false << 0 << QStringList();
        QTest::newRow(size + ", coordination, one row marked in each grid") << screen << true << 1 << QStringList();
        QTest::newRow(size + ", coordination, thirty rows marked in each grid") << screen << true << 30
                                                                               << QStringList();
        // An ordinary file (basic.sql alone) whose figures grow as the user types.
        QTest::newRow(size + ", the largest typed in an ordinary file")
            << screen << false << 0
            << QStringList{QStringLiteral("מכירה ללקוח ב"), QStringLiteral("תחזית מכירות")};
    }
}

void tst_figurewidths_e2e::figuresWhole()
{
    QFETCH(QSize, screen);
    QFETCH(bool, coordination);
    QFETCH(int, marked);
    QFETCH(QStringList, typed);
    testsupport::CoordRun run(typed.isEmpty() ? testsupport::largeBankRows(30) : QString(),
                              typed.isEmpty() ? testsupport::largeLines(30) : QString());
    run.screen = screen;
    // The lines read and shown first (the grid's dump waits for the load to end).
    QStringList actions{QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("loaded.txt"))};
    if (coordination)
        actions << testsupport::openCoordinationScreen();
    for (int i = 1; i <= marked; ++i)
        for (const QString& stem : {testsupport::kLargeIncome, testsupport::kLargeExpense})
            actions << QStringLiteral("mark msfgMain ") + testsupport::largeRowDetail(stem, i)
                    << QStringLiteral("mark msfgBank ") + testsupport::largeRowDetail(stem, i);
    for (const QString& line : typed)
        actions << QStringLiteral("cell in ") + line << QStringLiteral("type 1000000000000")
                << QStringLiteral("key Return");
    QStringList names{QStringLiteral("msfgMain")};
    if (coordination)
        names << QStringLiteral("msfgBank") << QStringLiteral("cmdGo") << QStringLiteral("frmButton")
              << QStringLiteral("lblFileName") << QStringLiteral("lblBankInfo") << QStringLiteral("lblMainTotalIn")
              << QStringLiteral("lblMainTotalOut") << QStringLiteral("lblMainLinesSelected")
              << QStringLiteral("lblBankTotalIn") << QStringLiteral("lblBankTotalOut")
              << QStringLiteral("lblBankLinesSelected");
    for (const QString& name : names)
        actions << QStringLiteral("geometry %1 %2").arg(name, run.path(name + QStringLiteral(".txt")));
    run.start(actions);
    QVERIFY(run.waitForFile(names.last() + QStringLiteral(".txt")));
    QVERIFY(run.finished());
    QMap<QString, Rects> at;
    for (const QString& name : names)
        at[name] = testsupport::ProgramRun::rectLines(run.read(name + QStringLiteral(".txt")));

    // The figures of both grids: every amount and balance as wide as its cell at most.
    using namespace model;
    for (const QString& grid : names.mid(0, coordination ? 2 : 1)) {
        QVERIFY2(at[grid].contains(QStringLiteral("text1,%1").arg(colIn)), qPrintable(grid + " shows no income"));
        const QStringList cut = testsupport::ProgramRun::cutCellTexts(at[grid], {colIn, colOut, colBalance});
        QVERIFY2(cut.isEmpty(), qPrintable(grid + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
    }
    if (!coordination)
        return;

    // The totals and counts: each text whole in its label, the label in its band, apart from the
    // band's other labels and from the floating button.
    const auto widget = [&at](const QString& name) { return at[name].value(QStringLiteral("widget")); };
    const auto text = [&at](const QString& name) { return at[name].value(QStringLiteral("text")); };
    const auto show = &testsupport::ProgramRun::rectText;
    const QRect button = widget(QStringLiteral("frmButton")) | widget(QStringLiteral("cmdGo"));
    QVERIFY2(!widget(QStringLiteral("cmdGo")).isEmpty(), "the floating button is not shown");
    for (const auto& [band, labels] :
         {std::pair{QStringLiteral("lblFileName"),
                    QStringList{"lblMainTotalIn", "lblMainTotalOut", "lblMainLinesSelected"}},
          std::pair{QStringLiteral("lblBankInfo"),
                    QStringList{"lblBankTotalIn", "lblBankTotalOut", "lblBankLinesSelected"}}}) {
        for (const QString& name : labels) {
            const QString what = QStringLiteral("%1 at %2, its text at %3, the band at %4, the button at %5")
                                     .arg(name, show(widget(name)), show(text(name)), show(widget(band)), show(button));
            QVERIFY2(!text(name).isEmpty(), qPrintable(what));
            QVERIFY2(widget(name).contains(text(name)), qPrintable(what));
            QVERIFY2(widget(band).contains(widget(name)), qPrintable(what));
            QVERIFY2(!button.intersects(widget(name)), qPrintable(what));
            for (const QString& other : labels)
                QVERIFY2(other == name || !widget(other).intersects(widget(name)),
                         qPrintable(what + QStringLiteral(", ") + other + QStringLiteral(" at ") + show(widget(other))));
        }
    }
}

QTEST_MAIN(tst_figurewidths_e2e)
#include "tst_figurewidths_e2e.moc"
