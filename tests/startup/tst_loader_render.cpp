// The main window with the sample file and 100,000 more lines, loaded through openDB and drawn:
// pictures of the top of the grid as the load leaves it, of its middle and of its end go to
// <build>/renders/large-<part>.png, so two builds' pictures can be laid side by side. Every
// pictured row shows its line: the grid has a row per line, and the rows on screen carry the
// line's detail and the running balance down to it. While the lines are read the status label
// is painted again with the share read so far, up to the whole, between the texts of the steps
// of the load, and each text has room in the label; the busy cursor shows meanwhile.
#include "model/AgorotSum.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "shell/StatusLabel.h"
#include "shell/frmMain.h"
#include "support/PaintedTexts.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {

constexpr int kAdded = 100000;

// 100,000 lines after the sample's, seven a day from 2031 on, alternately income and expense.
const QString kAddedLines = QStringLiteral(
    "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, "
    "IndTzefi) "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
    "SELECT CASE i % 2 WHEN 0 THEN (SELECT kind FROM dunmar WHERE kind LIKE '+%' LIMIT 1) "
    "ELSE (SELECT kind FROM dunmar WHERE kind LIKE '-%' LIMIT 1) END, "
    "date('2031-01-01', '+' || (i / 7) || ' days'), CAST(i AS TEXT), 'large line ' || i, "
    "CASE i % 2 WHEN 0 THEN 10 + (i % 5) ELSE 0 END, CASE i % 2 WHEN 0 THEN 0 ELSE 9.75 END, "
    "CASE i % 2 WHEN 0 THEN (SELECT TypeNum FROM dunmar WHERE kind LIKE '+%' LIMIT 1) "
    "ELSE (SELECT TypeNum FROM dunmar WHERE kind LIKE '-%' LIMIT 1) END, ' ', "
    "(SELECT memo FROM dunmar LIMIT 1), 0, i % 3 = 0 FROM n;\n");

} // namespace

class tst_loader_render : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void largeFilePictures();
};

void tst_loader_render::largeFilePictures()
{
    testsupport::ScriptedResponder answers;
    testsupport::LoadedWindow::Setup setup;
    setup.size = QSize(1024, 768);
    setup.fileName = QStringLiteral("large.cfx");
    setup.load = false;
    auto lw = testsupport::LoadedWindow::fromSql(
        testsupport::mendedSampleSql() + kAddedLines.arg(kAdded),
        setup);
    frmMain& w = *lw->window();
    testsupport::PaintedTexts status(w.lblStatus);
    lw->load();
    QCOMPARE(w.grid.lastOpenDBResult, OpenDBResult::Loaded);
    const int lines = lw->other().scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt();
    QVERIFY(lines > kAdded);
    QCOMPARE(w.grid.nLines, lines);
    platform::FlexGrid* grid = w.msfgMain;
    QCOMPARE(grid->rows(), lines + 1);

    // The column widths settle on the timer's ticks after the load.
    auto* widths = w.findChild<QTimer*>(QStringLiteral("timerColWidth"));
    QVERIFY(widths);
    QSignalSpy ticks(widths, &QTimer::timeout);
    QVERIFY(testsupport::waitUntil([&] { return ticks.count() >= 2; }));

    const QList<QPair<QString, int>> parts{
        {QStringLiteral("top"), grid->topRow()}, {QStringLiteral("middle"), lines / 2}, {QStringLiteral("end"), lines}};
    for (const auto& [part, row] : parts) {
        grid->setTopRow(row);
        QCoreApplication::processEvents();
        const QString png = testsupport::rendersDir() + QStringLiteral("/large-%1.png").arg(part);
        QVERIFY2(testsupport::saveWindowPng(&w, png), qPrintable(png));
        const int r = grid->topRow();
        const lineRecord& L = w.grid.lines[r - 1];
        QCOMPARE(grid->textMatrix(r, model::colDetail), L.detail);
        QCOMPARE(grid->textMatrix(r, model::colBalance), model::FormatAgorotSum(L.balance));
    }
    // The last row's balance is that of the whole file.
    const double total = lw->other().scalar(QStringLiteral("SELECT total([in]) - total(out) FROM dunmar")).toDouble();
    QCOMPARE(grid->textMatrix(lines, model::colBalance), model::FormatSum(total));
    QVERIFY(w.grid.lines[lines / 2].detail.startsWith(QStringLiteral("large line ")));

    using namespace shell::status;
    auto read = [lines](int n) { return readingLines + QStringLiteral(" %1%").arg(qint64(n) * 100 / lines); };
    QCOMPARE(read(lines), readingLinesDone(100));
    QCOMPARE(status.texts, (QStringList{readingKinds, readingTypes, readingLines, read(50000),
                                        read(100000), readingLinesDone(100), updatingDisplay, ready}));
    // The busy cursor shows from the count of the lines until the grid is filled.
    QCOMPARE(status.busyTexts(), (QStringList{read(50000), read(100000), readingLinesDone(100),
                                              updatingDisplay}));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(status.cut, QStringList());
}

QTEST_MAIN(tst_loader_render)
#include "tst_loader_render.moc"
