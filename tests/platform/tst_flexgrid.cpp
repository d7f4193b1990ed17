// The grid widget: cell events and their order, keys, hidden rows, cells, texts too wide for
// their cells, rows, scrolling and right-to-left hit testing.
#include "platform/FlexGrid.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPaintEngine>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <functional>
#include <memory>

using platform::FlexGrid;
using platform::rgb;
namespace flexkey = platform::flexkey;

namespace {

constexpr int colPx = 60;     // 900 twips
constexpr int rowPx = 18;     // 270 twips

// A grid of `rows` x `cols` with 60-pixel columns and 18-pixel rows, shown at 640 x 300.
std::unique_ptr<FlexGrid> makeGrid(int rows = 40, int cols = 10, int fixedCols = 1,
                                   Qt::LayoutDirection dir = Qt::LeftToRight)
{
    auto g = std::make_unique<FlexGrid>();
    g->setLayoutDirection(dir);
    g->setRows(rows);
    g->setCols(cols);
    g->setFixedRows(1);
    g->setFixedCols(fixedCols);
    for (int c = 0; c < cols; ++c)
        g->setColWidth(c, colPx * platform::twipsPerPixel);
    g->setRowHeightMin(0);
    for (int r = 0; r < rows; ++r) {
        g->setRowHeight(r, rowPx * platform::twipsPerPixel);
        for (int c = 0; c < cols; ++c)
            g->setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    }
    g->resize(640, 300);
    g->show();
    g->refresh();
    return g;
}

// The centre of cell (r, c) in viewport coordinates, for a grid scrolled to the top.
QPoint cellCentre(const FlexGrid& g, int r, int c)
{
    const int lx = c * colPx + colPx / 2;
    const int x = g.layoutDirection() == Qt::RightToLeft ? g.viewport()->width() - 1 - lx : lx;
    return {x, (r - (r >= 1 ? g.topRow() - 1 : 0)) * rowPx + rowPx / 2};
}

// Records every event of a grid with the current cell at the moment it is raised.
struct Recorder {
    QStringList log;
    explicit Recorder(FlexGrid* g)
    {
        auto at = [g](const char* name) {
            return QStringLiteral("%1 %2,%3").arg(QLatin1String(name)).arg(g->row()).arg(g->col());
        };
        QObject::connect(g, &FlexGrid::LeaveCell, g, [this, at] { log << at("LeaveCell"); });
        QObject::connect(g, &FlexGrid::EnterCell, g, [this, at] { log << at("EnterCell"); });
        QObject::connect(g, &FlexGrid::RowColChange, g, [this, at] { log << at("RowColChange"); });
        QObject::connect(g, &FlexGrid::SelChange, g, [this, at] { log << at("SelChange"); });
        QObject::connect(g, &FlexGrid::Scroll, g, [this, at] { log << at("Scroll"); });
        QObject::connect(g, &FlexGrid::Click, g, [this, at] { log << at("Click"); });
        QObject::connect(g, &FlexGrid::DblClick, g, [this, at] { log << at("DblClick"); });
        QObject::connect(g, &FlexGrid::MouseUp, g,
                         [this, at](int button, int, int, int) { log << at("MouseUp") + QStringLiteral(" b%1").arg(button); });
        QObject::connect(g, &FlexGrid::KeyDown, g, [this, at](int& k, int s) {
            log << at("KeyDown") + QStringLiteral(" k%1 s%2").arg(k).arg(s);
        });
        QObject::connect(g, &FlexGrid::KeyPress, g,
                         [this, at](int& a) { log << at("KeyPress") + QStringLiteral(" a%1").arg(a); });
        QObject::connect(g, &FlexGrid::KeyUp, g,
                         [this, at](int& k, int) { log << at("KeyUp") + QStringLiteral(" k%1").arg(k); });
    }
};

// A paint device that keeps the texts drawn on it: each run of glyphs with its rectangle (device
// pixels, from the run's left end) and whether it is laid out from right to left.
class TextRecorder : public QPaintDevice {
public:
    struct Run {
        QString text;
        QRectF rect;
        bool rightToLeft;
    };
    explicit TextRecorder(QSize size) : m_size(size) {}
    ~TextRecorder() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QVector<Run>& runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 96;   // the resolutions and the widths in millimetres alike
        }
    }

private:
    struct Engine : QPaintEngine {
        QVector<Run> runs;
        QTransform transform;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            const QRectF r(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            runs.push_back({item.text(), transform.mapRect(r), bool(item.renderFlags() & QTextItem::RightToLeft)});
        }
        Type type() const override { return QPaintEngine::User; }
    };
    QSize m_size;
    mutable Engine m_engine;
};

} // namespace

class TestFlexGrid : public QObject {
    Q_OBJECT
private slots:
    void eventOrder_data();
    void eventOrder();
    void keyMovesReadingDirection_data();
    void keyMovesReadingDirection();
    void keyDownHandlerDecides_data();
    void keyDownHandlerDecides();
    void controlLetterKeyPress();
    void hiddenRowsSkippedByKeys_data();
    void hiddenRowsSkippedByKeys();
    void hiddenRowsNotPainted();
    void cellsRoundTrip_data();
    void cellsRoundTrip();
    void currentCellPropertiesActOnRowCol();
    void cellColoursPainted_data();
    void cellColoursPainted();
    void textTooWideKeepsItsBeginning_data();
    void textTooWideKeepsItsBeginning();
    void cutTextWithDirectionMarksKeepsItsBeginning_data();
    void cutTextWithDirectionMarksKeepsItsBeginning();
    void cutTextShowsWholeOnHover();
    void removeAndAddItems();
    void shrinkingKeepsCurrentCellInside();
    void topRowAndScroll();
    void keyMoveScrollsAfterCellEvents();
    void rowVisibilityAndPositions();
    void hitTesting_data();
    void hitTesting();
    void fixedColumnClickSelectsRow();
    void settingRowCollapsesSelection();
    void columnBorderDrag();
    void rowMakerMakesRowsWhenTouched();
    void rowMakerRowsFollowInsertAndRemove();
    void rowTextsReadWithoutMaking();
    void rowMakerDropsRowsLeftBehind_data();
    void rowMakerDropsRowsLeftBehind();
};

// ------------------------------------------------------------ event order

void TestFlexGrid::eventOrder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    const QStringList move13 = {"LeaveCell 1,1", "EnterCell 3,1", "RowColChange 3,1", "SelChange 3,1"};
    QTest::newRow("set Row in code") << "row3" << move13;
    QTest::newRow("set Col in code")
        << "col4" << QStringList{"LeaveCell 1,1", "EnterCell 1,4", "RowColChange 1,4", "SelChange 1,4"};
    QTest::newRow("set Row to its own value") << "row1" << QStringList{};
    QTest::newRow("click a cell")
        << "click2,3"
        << QStringList{"LeaveCell 1,1", "EnterCell 2,3", "RowColChange 2,3", "SelChange 2,3",
                       "MouseUp 2,3 b1", "Click 2,3"};
    QTest::newRow("click the current cell") << "click1,1" << QStringList{"MouseUp 1,1 b1", "Click 1,1"};
    QTest::newRow("double click")
        << "dblclick2,3"
        << QStringList{"LeaveCell 1,1", "EnterCell 2,3", "RowColChange 2,3", "SelChange 2,3",
                       "MouseUp 2,3 b1", "Click 2,3", "DblClick 2,3", "MouseUp 2,3 b1"};
    QTest::newRow("Down")
        << "down"
        << QStringList{"KeyDown 1,1 k40 s0", "LeaveCell 1,1", "EnterCell 2,1", "RowColChange 2,1",
                       "SelChange 2,1", "KeyUp 2,1 k40"};
    QTest::newRow("Up at the first data row stays")
        << "up" << QStringList{"KeyDown 1,1 k38 s0", "KeyUp 1,1 k38"};
    QTest::newRow("Tab")
        << "tab"
        << QStringList{"KeyDown 1,1 k9 s0", "LeaveCell 1,1", "EnterCell 1,2", "RowColChange 1,2",
                       "SelChange 1,2", "KeyPress 1,2 a9", "KeyUp 1,2 k9"};
    QTest::newRow("a letter")
        << "letter"
        << QStringList{"KeyDown 1,1 k65 s0", "KeyPress 1,1 a97", "KeyUp 1,1 k65"};
}

void TestFlexGrid::eventOrder()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    auto g = makeGrid();
    Recorder rec(g.get());
    g->setFocus();
    if (action == "row3") g->setRow(3);
    else if (action == "row1") g->setRow(1);
    else if (action == "col4") g->setCol(4);
    else if (action == "click2,3") QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(*g, 2, 3));
    else if (action == "click1,1") QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(*g, 1, 1));
    else if (action == "dblclick2,3") {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(*g, 2, 3));
        // The second press of a double click arrives as the double-click event, then a release.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCentre(*g, 2, 3));
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, cellCentre(*g, 2, 3));
    }
    else if (action == "down") QTest::keyClick(g.get(), Qt::Key_Down);
    else if (action == "up") QTest::keyClick(g.get(), Qt::Key_Up);
    else if (action == "tab") QTest::keyClick(g.get(), Qt::Key_Tab);
    else if (action == "letter") QTest::keyClick(g.get(), Qt::Key_A);
    else QFAIL("unknown action");
    if (rec.log != expected)
        qDebug() << rec.log;
    QCOMPARE(rec.log, expected);
}

// Arrows follow the reading direction; Tab always goes to the next column.
void TestFlexGrid::keyMovesReadingDirection_data()
{
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startCol");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("ltr Right") << false << int(Qt::Key_Right) << 1 << 3 << 1 << 4;
    QTest::newRow("ltr Left") << false << int(Qt::Key_Left) << 1 << 3 << 1 << 2;
    QTest::newRow("rtl Right goes toward column 0") << true << int(Qt::Key_Right) << 1 << 3 << 1 << 2;
    QTest::newRow("rtl Left") << true << int(Qt::Key_Left) << 1 << 3 << 1 << 4;
    QTest::newRow("rtl Right stops at the first data column") << true << int(Qt::Key_Right) << 1 << 1 << 1 << 1;
    QTest::newRow("rtl Tab") << true << int(Qt::Key_Tab) << 1 << 3 << 1 << 4;
    QTest::newRow("Tab at the row end wraps") << true << int(Qt::Key_Tab) << 2 << 9 << 3 << 1;
    QTest::newRow("Shift+Tab at the row start wraps") << false << int(Qt::Key_Backtab) << 3 << 1 << 2 << 9;
    QTest::newRow("Home") << false << int(Qt::Key_Home) << 4 << 6 << 4 << 1;
    QTest::newRow("End") << true << int(Qt::Key_End) << 4 << 6 << 4 << 9;
    QTest::newRow("PageDown moves a page") << false << int(Qt::Key_PageDown) << 1 << 2 << 15 << 2;
    QTest::newRow("PageUp stops at the first row") << false << int(Qt::Key_PageUp) << 3 << 2 << 1 << 2;
}

void TestFlexGrid::keyMovesReadingDirection()
{
    QFETCH(bool, rtl);
    QFETCH(int, key);
    QFETCH(int, startRow);
    QFETCH(int, startCol);
    QFETCH(int, row);
    QFETCH(int, col);
    auto g = makeGrid(40, 10, 1, rtl ? Qt::RightToLeft : Qt::LeftToRight);
    g->setRow(startRow);
    g->setCol(startCol);
    g->setFocus();
    QTest::keyClick(g.get(), Qt::Key(key));
    QCOMPARE(g->row(), row);
    QCOMPARE(g->col(), col);
}

// KeyDown may zero the key (no move), change it (the new key acts), or move the cell itself
// (the grid then leaves the key alone, so the move is not done twice).
void TestFlexGrid::keyDownHandlerDecides_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("cellEvents");
    QTest::newRow("unchanged") << "none" << 4 << 2 << QStringList{"EnterCell 4,2"};
    QTest::newRow("zeroed") << "zero" << 3 << 2 << QStringList{};
    QTest::newRow("changed to Up") << "up" << 2 << 2 << QStringList{"EnterCell 2,2"};
    QTest::newRow("handler moves the cell") << "move" << 10 << 5 << QStringList{"EnterCell 10,5"};
}

void TestFlexGrid::keyDownHandlerDecides()
{
    QFETCH(QString, handler);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QStringList, cellEvents);
    auto g = makeGrid();
    g->setRow(3);
    g->setCol(2);
    FlexGrid* grid = g.get();
    connect(grid, &FlexGrid::KeyDown, grid, [&, grid](int& key, int) {
        if (handler == "zero") key = 0;
        else if (handler == "up") key = flexkey::Up;
        else if (handler == "move") { grid->setRow(10); grid->setCol(5); }
    });
    QStringList entered;
    connect(grid, &FlexGrid::EnterCell, grid, [&, grid] {
        entered << QStringLiteral("EnterCell %1,%2").arg(grid->row()).arg(grid->col());
    });
    g->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(g->row(), row);
    QCOMPARE(g->col(), col);
    if (handler != "move")
        QCOMPARE(entered, cellEvents);
    else
        QCOMPARE(entered.last(), cellEvents.last());
}

// Ctrl+F: KeyDown with the letter and the Ctrl bit, then KeyPress with the control character.
void TestFlexGrid::controlLetterKeyPress()
{
    auto g = makeGrid();
    Recorder rec(g.get());
    g->setFocus();
    QTest::keyClick(g.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(rec.log, (QStringList{"KeyDown 1,1 k17 s2", "KeyDown 1,1 k70 s2", "KeyPress 1,1 a6",
                                   "KeyUp 1,1 k70", "KeyUp 1,1 k17"}));
}

// ------------------------------------------------------------ hidden rows

void TestFlexGrid::hiddenRowsSkippedByKeys_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("Down over two hidden rows") << QList<int>{3, 4} << 0 << 2 << int(Qt::Key_Down) << 5;
    QTest::newRow("Up over two hidden rows") << QList<int>{3, 4} << 0 << 5 << int(Qt::Key_Up) << 2;
    QTest::newRow("Down with only hidden rows below stays") << QList<int>{38, 39} << 0 << 37 << int(Qt::Key_Down) << 37;
    QTest::newRow("Up with the first rows hidden stays") << QList<int>{1, 2} << 0 << 3 << int(Qt::Key_Up) << 3;
    QTest::newRow("a minimum height keeps rows shown") << QList<int>{3, 4} << 270 << 2 << int(Qt::Key_Down) << 3;
    QTest::newRow("Tab wraps past a hidden row") << QList<int>{3} << 0 << 2 << int(Qt::Key_Tab) << 2;
}

void TestFlexGrid::hiddenRowsSkippedByKeys()
{
    QFETCH(QList<int>, hidden);
    QFETCH(int, minHeight);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    auto g = makeGrid();
    for (int r : hidden)
        g->setRowHeight(r, 0);
    g->setRowHeightMin(minHeight);
    g->setRow(start);
    if (key == Qt::Key_Tab)
        g->setCol(9);
    g->setFocus();
    QTest::keyClick(g.get(), Qt::Key(key));
    if (key == Qt::Key_Tab) {
        QCOMPARE(g->row(), 4);     // from the row end of 2, over hidden 3, to 4
        QCOMPARE(g->col(), 1);
    } else {
        QCOMPARE(g->row(), expected);
    }
    for (int r : hidden)
        QCOMPARE(g->rowHeight(r), minHeight);
}

void TestFlexGrid::hiddenRowsNotPainted()
{
    auto g = makeGrid();
    const int red = rgb(255, 0, 0);
    for (int c = 1; c < 10; ++c)
        g->setCellBackColor(3, c, red);
    g->setRowHeight(3, 0);
    QCOMPARE(g->rowPos(4), g->rowPos(3));
    QCOMPARE(g->rowPos(4), g->rowPos(2) + 270);
    const QImage img = g->viewport()->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QVERIFY2(img.pixelColor(x, y) != QColor(255, 0, 0), "a hidden row was painted");
    // The row below the hidden one is under the pointer where the hidden row would be.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(*g, 3, 2));
    QCOMPARE(g->row(), 4);
}

// ------------------------------------------------------------ cells

void TestFlexGrid::cellsRoundTrip_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("c");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("fore");
    QTest::addColumn<bool>("bold");
    QTest::newRow("data cell") << 5 << 3 << "פירוט" << rgb(227, 227, 255) << rgb(0, 0, 128) << true;
    QTest::newRow("current-cell colour is one, not black") << 2 << 2 << "12.00" << rgb(1, 0, 0) << rgb(255, 255, 255) << false;
    QTest::newRow("heading cell") << 0 << 4 << "תאריך" << rgb(128, 128, 192) << rgb(255, 255, 255) << false;
    QTest::newRow("fixed column") << 7 << 0 << "o" << 0 << 0 << true;
    QTest::newRow("last cell") << 39 << 9 << "" << rgb(255, 255, 153) << rgb(1, 1, 1) << false;
}

void TestFlexGrid::cellsRoundTrip()
{
    QFETCH(int, r);
    QFETCH(int, c);
    QFETCH(QString, text);
    QFETCH(int, back);
    QFETCH(int, fore);
    QFETCH(bool, bold);
    auto g = makeGrid();
    g->setTextMatrix(r, c, text);
    g->setCellBackColor(r, c, back);
    g->setCellForeColor(r, c, fore);
    g->setCellFontBold(r, c, bold);
    QCOMPARE(g->textMatrix(r, c), text);
    QCOMPARE(g->cellBackColor(r, c), back);
    QCOMPARE(g->cellForeColor(r, c), fore);
    QCOMPARE(g->cellFontBold(r, c), bold);
    // Neighbours keep their own values.
    const int nr = r == 39 ? r - 1 : r + 1;
    QCOMPARE(g->textMatrix(nr, c), QStringLiteral("%1.%2").arg(nr).arg(c));
    QCOMPARE(g->cellBackColor(nr, c), 0);
    QCOMPARE(g->cellFontBold(nr, c), false);
    // Outside the grid nothing is stored and nothing breaks.
    g->setTextMatrix(40, c, "x");
    g->setCellBackColor(r, 10, back);
    QCOMPARE(g->textMatrix(40, c), QString());
    QCOMPARE(g->cellBackColor(r, 10), 0);
}

void TestFlexGrid::currentCellPropertiesActOnRowCol()
{
    auto g = makeGrid();
    auto* grid = g.get();
    // Writing through the current cell, the way the program's loops do: move, then set.
    grid->setRow(6);
    grid->setCol(4);
    grid->setText("6-4");
    grid->setCellBackColor(rgb(220, 255, 220));
    grid->setCellForeColor(rgb(255, 255, 255));
    grid->setCellFontBold(true);
    grid->setCellFontName("DejaVu Serif");
    grid->setCellFontSize(14);
    grid->setRow(7);
    QCOMPARE(grid->text(), QStringLiteral("7.4"));
    QCOMPARE(grid->cellBackColor(), 0);
    QCOMPARE(grid->cellFontName(), grid->font().family());
    QCOMPARE(grid->cellFontSize(), grid->font().pointSizeF());
    QCOMPARE(grid->textMatrix(6, 4), QStringLiteral("6-4"));
    QCOMPARE(grid->cellBackColor(6, 4), rgb(220, 255, 220));
    QCOMPARE(grid->cellForeColor(6, 4), rgb(255, 255, 255));
    QVERIFY(grid->cellFontBold(6, 4));
    QCOMPARE(grid->cellFontName(6, 4), QStringLiteral("DejaVu Serif"));
    QCOMPARE(grid->cellFontSize(6, 4), 14.0);
    // Setting 0 gives the default colour back.
    grid->setCellBackColor(6, 4, 0);
    QCOMPARE(grid->cellBackColor(6, 4), 0);
    // The current cell's geometry, in twips.
    grid->setCol(3);
    QCOMPARE(grid->cellWidth(), 900);
    QCOMPARE(grid->cellHeight(), 270);
    QCOMPARE(grid->cellLeft(), 3 * 900);
    QCOMPARE(grid->cellTop(), 7 * 270);
}

void TestFlexGrid::cellColoursPainted_data()
{
    QTest::addColumn<bool>("rtl");
    QTest::newRow("left to right") << false;
    QTest::newRow("right to left") << true;
}

void TestFlexGrid::cellColoursPainted()
{
    QFETCH(bool, rtl);
    auto g = makeGrid(40, 10, 1, rtl ? Qt::RightToLeft : Qt::LeftToRight);
    g->setCellBackColor(2, 3, rgb(110, 255, 110));
    g->setBackColorFixed(rgb(10, 20, 30));
    const QImage img = g->viewport()->grab().toImage();
    const QPoint p = cellCentre(*g, 2, 3);
    QCOMPARE(img.pixelColor(p.x(), p.y() - 5), QColor(110, 255, 110));
    const QPoint f = cellCentre(*g, 2, 0);
    QCOMPARE(img.pixelColor(f.x() + 20, f.y() - 5), QColor(10, 20, 30));
    const QPoint w = cellCentre(*g, 2, 4);
    QCOMPARE(img.pixelColor(w.x(), w.y() - 5), QColor(Qt::white));
}

// ------------------------------------------------------------ rows

namespace {

// Where the grid draws each letter of a cell's text: the letter's logical place in what the
// cell draws (its drawnText) to the middle of its glyph, in viewport pixels. Blanks and the
// invisible direction marks are left out.
QMap<int, qreal> letterPlaces(FlexGrid& g, int r, int c)
{
    const QString drawn = g.drawnText(r, c);
    TextRecorder recorder(g.viewport()->size());
    g.viewport()->render(&recorder);
    const QRect column = g.colRectPx(c);
    const QRect cell(column.x(), g.rowPos(r) / platform::twipsPerPixel, column.width(), rowPx);
    const QFontMetricsF metrics(g.font());
    QMap<int, qreal> places;
    for (const TextRecorder::Run& run : recorder.runs()) {
        if (!cell.contains(run.rect.center().toPoint()) || run.text.trimmed().isEmpty())
            continue;
        const qsizetype start = drawn.indexOf(run.text);
        if (start < 0 || drawn.indexOf(run.text, start + 1) >= 0)
            return {};   // a run that is not one place of the text
        for (qsizetype k = 0; k < run.text.size(); ++k) {
            const QChar ch = run.text.at(k);
            if (ch.isSpace() || platform::withoutMarks(QString(ch)).isEmpty())
                continue;
            const qreal into = metrics.horizontalAdvance(run.text.left(k)) + metrics.horizontalAdvance(ch) / 2;
            places.insert(int(start + k), run.rightToLeft ? run.rect.right() - into : run.rect.left() + into);
        }
    }
    return places;
}

// The logical places of `places` from the leftmost letter to the rightmost.
QList<int> leftToRight(const QMap<int, qreal>& places)
{
    QList<int> order = places.keys();
    std::sort(order.begin(), order.end(), [&](int a, int b) { return places[a] < places[b]; });
    return order;
}

} // namespace

void TestFlexGrid::textTooWideKeepsItsBeginning_data()
{
    QTest::addColumn<bool>("rtlGrid");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colWidth");   // pixels; 0: exactly the text's width and the margins
    QTest::addColumn<bool>("cut");
    const QString hebrew = QStringLiteral("תשלום לספק חומרי גלם עבור הזמנה מספר 1");
    const QString latin = QStringLiteral("Payment to supplier 1");
    const QString figure = QStringLiteral("1,000,000,000,000.00");
    const QString latinFirst = QStringLiteral("VISA 1234 חיוב כרטיס אשראי לחודש מרץ");
    for (const bool rtl : {true, false}) {
        const char* grid = rtl ? "right-to-left grid" : "left-to-right grid";
        QTest::addRow("%s, Hebrew too wide", grid) << rtl << hebrew << 70 << true;
        QTest::addRow("%s, Hebrew that fits", grid) << rtl << hebrew << 400 << false;
        QTest::addRow("%s, Hebrew exactly as wide as the room", grid) << rtl << hebrew << 0 << false;
        QTest::addRow("%s, Latin too wide", grid) << rtl << latin << 70 << true;
        QTest::addRow("%s, Latin that fits", grid) << rtl << latin << 400 << false;
        QTest::addRow("%s, digits too wide", grid) << rtl << QStringLiteral("1234567890123456") << 70 << true;
        QTest::addRow("%s, a figure exactly as wide as the room", grid) << rtl << figure << 0 << false;
        QTest::addRow("%s, a negative figure that fits", grid) << rtl << QStringLiteral("12.50-") << 70 << false;
        QTest::addRow("%s, a number, then Hebrew, too wide", grid)
            << rtl << QStringLiteral("12 תשלום לספק חומרי גלם") << 70 << true;
        // Latin first, then Hebrew: cut after a Hebrew word, and cut inside the Latin.
        QTest::addRow("%s, Latin then Hebrew, cut in the Hebrew", grid) << rtl << latinFirst << 110 << true;
        QTest::addRow("%s, Latin then Hebrew, cut in the Latin", grid) << rtl << latinFirst << 45 << true;
        QTest::addRow("%s, Latin then Hebrew that fits", grid) << rtl << latinFirst << 400 << false;
        QTest::addRow("%s, Hebrew, then Latin, too wide", grid)
            << rtl << QStringLiteral("חיוב כרטיס VISA Gold 1234") << 90 << true;
        // A line break shows as a blank: one line, and the "…" of a cut text in sight.
        QTest::addRow("%s, two lines too wide", grid) << rtl << QStringLiteral("שורה ראשונה\nשורה שנייה ארוכה") << 90 << true;
        QTest::addRow("%s, two lines that fit", grid) << rtl << QStringLiteral("שורה\r\nשנייה") << 400 << false;
    }
}

// A text too wide for its cell keeps its beginning and ends with "…" inside the cell; a text that
// fits, up to exactly the cell's room, is drawn whole without one. Whole or cut, it is drawn in
// the grid's paragraph direction: the letters kept stand in the order they stand in the whole
// text, and the "…" stands where the first letter cut off stood. A line break is drawn as a
// blank, on one line. Checked on what the grid draws: the runs of glyphs, their places and
// directions.
void TestFlexGrid::textTooWideKeepsItsBeginning()
{
    QFETCH(bool, rtlGrid);
    QFETCH(QString, text);
    QFETCH(int, colWidth);
    QFETCH(bool, cut);
    const QString ellipsis = QStringLiteral("\u2026");
    const QString line = platform::oneLine(text);
    QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
    auto g = makeGrid(4, 3, 1, rtlGrid ? Qt::RightToLeft : Qt::LeftToRight);
    g->resize(1200, 300);
    g->setTextMatrix(2, 1, text);
    g->setColAlignment(1, platform::flexAlignGeneral);

    // The whole text in a column wide enough.
    g->setColWidth(1, 1000 * platform::twipsPerPixel);
    QCOMPARE(g->drawnText(2, 1), line);
    const QMap<int, qreal> whole = letterPlaces(*g, 2, 1);
    QVERIFY(!whole.isEmpty());

    const int room = colWidth ? colWidth - 2 * FlexGrid::textMarginPx : QFontMetrics(g->font()).horizontalAdvance(line);
    g->setColWidth(1, (room + 2 * FlexGrid::textMarginPx) * platform::twipsPerPixel);
    const QString drawn = g->drawnText(2, 1);
    const QString letters = platform::withoutMarks(drawn);
    QCOMPARE(g->cellText(2, 1).cut(), cut);
    if (!cut) {
        QCOMPARE(drawn, line);
    } else {
        QVERIFY2(letters.endsWith(ellipsis) && letters.size() >= 3, qPrintable(letters));
        QVERIFY2(line.startsWith(letters.chopped(1)), qPrintable(letters));
        QVERIFY(QFontMetrics(g->font()).horizontalAdvance(drawn) <= room);
    }

    // What the paint draws is drawnText, on one line inside the cell.
    TextRecorder recorder(g->viewport()->size());
    g->viewport()->render(&recorder);
    const QRect column = g->colRectPx(1);
    const QRect cell(column.x(), g->rowPos(2) / platform::twipsPerPixel, column.width(), rowPx);
    const QRectF inside = QRectF(cell).adjusted(FlexGrid::textMarginPx - 1, 0, 1 - FlexGrid::textMarginPx, 0);
    QString painted;
    for (const TextRecorder::Run& run : recorder.runs())
        if (cell.contains(run.rect.center().toPoint())) {
            painted += run.text;
            QVERIFY2(!cut || inside.contains(run.rect.adjusted(0, 1, 0, -1)),
                     qPrintable(QStringLiteral("%1 at %2..%3 in %4..%5").arg(run.text).arg(run.rect.left())
                                    .arg(run.rect.right()).arg(cell.left()).arg(cell.right())));
            QVERIFY2(std::abs(run.rect.center().y() - QRectF(cell).center().y()) < 3, qPrintable(run.text));
        }
    painted = platform::withoutMarks(painted);
    std::sort(painted.begin(), painted.end());
    QString expected = letters;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(painted.trimmed(), expected.trimmed());
    if (!cut)
        return;

    // The kept letters in the order of the whole text; the "…" where the first letter cut off was.
    const QMap<int, qreal> shown = letterPlaces(*g, 2, 1);
    const int dots = int(drawn.indexOf(ellipsis));
    QVERIFY(shown.contains(dots));
    QList<int> kept = leftToRight(shown);
    kept.removeOne(dots);
    QList<int> keptInWhole = leftToRight(whole);
    keptInWhole.erase(std::remove_if(keptInWhole.begin(), keptInWhole.end(), [&](int i) { return !kept.contains(i); }),
                      keptInWhole.end());
    QCOMPARE(kept, keptInWhole);
    int firstCut = dots;
    while (!whole.contains(firstCut))
        ++firstCut;   // the first letter cut off (blanks have no place)
    const auto leftOf = [](const QMap<int, qreal>& places, qreal x, const QList<int>& among) {
        return std::count_if(among.cbegin(), among.cend(), [&](int i) { return places[i] < x; });
    };
    QCOMPARE(leftOf(shown, shown[dots], kept), leftOf(whole, whole[firstCut], kept));
}

void TestFlexGrid::cutTextWithDirectionMarksKeepsItsBeginning_data()
{
    QTest::addColumn<bool>("rtlGrid");
    QTest::addColumn<QString>("text");
    const QString hebrew = QStringLiteral("תשלום לספק ");
    const QString latin = QStringLiteral("Payment to supplier ");
    const auto ch = [](char16_t u) { return QString(QChar(u)); };
    // Texts of 800 to 1,300 characters, as bank details and pasted texts hold them.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"plain Hebrew", hebrew.repeated(90)},
        {"a right-to-left mark first", ch(0x200F) + hebrew.repeated(90)},
        {"a right-to-left mark before each pair of words", (ch(0x200F) + hebrew).repeated(85)},
        {"a left-to-right mark between words", (latin + ch(0x200E) + hebrew).repeated(35)},
        {"right-to-left override", ch(0x202E) + latin.repeated(50) + ch(0x202C)},
        {"left-to-right override", ch(0x202D) + hebrew.repeated(90) + ch(0x202C)},
        {"left-to-right embedding", ch(0x202A) + hebrew.repeated(90) + ch(0x202C)},
        {"right-to-left embedding", ch(0x202B) + latin.repeated(50) + ch(0x202C)},
        {"right-to-left isolate", ch(0x2067) + latin.repeated(50) + ch(0x2069)},
        {"left-to-right isolate", hebrew + ch(0x2066) + latin.repeated(50) + ch(0x2069)},
        {"first strong isolate", ch(0x2068) + hebrew.repeated(90) + ch(0x2069)},
        {"marks in every word", (ch(0x200F) + hebrew + ch(0x2067) + latin + ch(0x2069)).repeated(35)},
        {"a zero-width joiner", hebrew.repeated(40) + ch(0x200D) + hebrew.repeated(50)},
        {"a soft hyphen", (hebrew + ch(0x00AD)).repeated(80)},
    };
    for (const bool rtl : {true, false})
        for (const auto& c : cases)
            QTest::addRow("%s grid, %s", rtl ? "right-to-left" : "left-to-right", c.name) << rtl << c.text;
}

// A long text holding invisible direction marks, overrides, embeddings or isolates, too wide for
// its cell, keeps as much of its beginning as the same text without them, then "…": the marks
// take no room. What the paint draws is that text.
void TestFlexGrid::cutTextWithDirectionMarksKeepsItsBeginning()
{
    QFETCH(bool, rtlGrid);
    QFETCH(QString, text);
    const QString ellipsis = QStringLiteral("\u2026");
    const auto visible = [](const QString& t) {
        QString letters;
        for (const QChar c : t)
            if (c.category() != QChar::Other_Format)
                letters += c;
        return letters;
    };
    QVERIFY(text.size() >= 800 && text.size() <= 1300);
    auto g = makeGrid(4, 3, 1, rtlGrid ? Qt::RightToLeft : Qt::LeftToRight);
    g->resize(1200, 300);
    g->setColAlignment(1, platform::flexAlignGeneral);
    g->setTextMatrix(2, 1, visible(text));
    g->setTextMatrix(2, 2, text);
    for (const int room : {60, 250, 700}) {
        for (const int c : {1, 2})
            g->setColWidth(c, (room + 2 * FlexGrid::textMarginPx) * platform::twipsPerPixel);
        const QString plain = g->drawnText(2, 1);
        const QString drawn = g->drawnText(2, 2);
        const QString what = QStringLiteral("%1 px: \"%2\"").arg(room).arg(visible(drawn));
        QVERIFY2(g->cellText(2, 2).cut(), qPrintable(what));
        QVERIFY2(visible(drawn).endsWith(ellipsis), qPrintable(what));
        // As many letters as without the marks, give or take one where an override turns the
        // letters around (their pairs kern apart otherwise).
        QVERIFY2(std::abs(visible(drawn).size() - visible(plain).size()) <= 1,
                 qPrintable(what + QStringLiteral(" without the marks: \"") + visible(plain) + QLatin1Char('"')));
        QVERIFY2(visible(drawn).size() > 3, qPrintable(what));
        QVERIFY2(text.startsWith(drawn.left(drawn.lastIndexOf(ellipsis) - 1)), qPrintable(what));
        QVERIFY(QFontMetrics(g->font()).horizontalAdvance(drawn) <= room);

        TextRecorder recorder(g->viewport()->size());
        g->viewport()->render(&recorder);
        const QRect column = g->colRectPx(2);
        const QRect cell(column.x(), g->rowPos(2) / platform::twipsPerPixel, column.width(), rowPx);
        QString painted;
        for (const TextRecorder::Run& run : recorder.runs())
            if (cell.contains(run.rect.center().toPoint()))
                painted += run.text;
        painted = visible(painted);
        QString expected = visible(drawn);
        std::sort(painted.begin(), painted.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(painted.trimmed(), expected.trimmed());
    }
}

// A tooltip over a cut cell shows its whole text; over a cell drawn whole, none.
void TestFlexGrid::cutTextShowsWholeOnHover()
{
    auto g = makeGrid(4, 3, 1, Qt::RightToLeft);
    const QString longText = QStringLiteral("VISA 1234 חיוב כרטיס אשראי\nלחודש מרץ");
    g->setTextMatrix(2, 1, longText);
    g->setTextMatrix(2, 2, QStringLiteral("קצר"));
    struct Case { int col; QString tip; } cases[] = {{1, longText}, {2, QString()}};
    for (const Case& c : cases) {
        QToolTip::hideText();
        WAIT_VERIFY(!QToolTip::isVisible());
        const QPoint at = cellCentre(*g, 2, c.col);
        QHelpEvent help(QEvent::ToolTip, at, g->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g->viewport(), &help);
        QTextDocument shown;
        shown.setHtml(QToolTip::isVisible() ? QToolTip::text() : QString());
        QCOMPARE(shown.toPlainText().replace(QChar(0x2028), QLatin1Char('\n')), c.tip);
    }
}

void TestFlexGrid::removeAndAddItems()
{
    auto g = makeGrid(6, 4);
    g->setCellBackColor(3, 2, rgb(1, 2, 3));
    g->setCellFontBold(4, 1, true);
    g->setCellFontName(4, 2, "DejaVu Serif");
    g->setRowHeight(4, 0);
    g->removeItem(2);
    QCOMPARE(g->rows(), 5);
    QCOMPARE(g->textMatrix(2, 0), QStringLiteral("3.0"));
    QCOMPARE(g->cellBackColor(2, 2), rgb(1, 2, 3));
    QVERIFY(g->cellFontBold(3, 1));
    QCOMPARE(g->cellFontName(3, 2), QStringLiteral("DejaVu Serif"));
    QCOMPARE(g->cellFontName(4, 2), g->font().family());
    QCOMPARE(g->rowHeight(3), 0);
    QCOMPARE(g->textMatrix(4, 3), QStringLiteral("5.3"));
    // The heading row and rows out of range are not removed.
    g->removeItem(0);
    g->removeItem(5);
    QCOMPARE(g->rows(), 5);
    QCOMPARE(g->textMatrix(0, 1), QStringLiteral("0.1"));
    // Appending an empty row and inserting one with tab-separated texts.
    g->addItem(QString());
    QCOMPARE(g->rows(), 6);
    QCOMPARE(g->textMatrix(5, 1), QString());
    QCOMPARE(g->cellBackColor(5, 2), 0);
    g->addItem("a\tb\tc", 1);
    QCOMPARE(g->rows(), 7);
    QCOMPARE(g->textMatrix(1, 0), QStringLiteral("a"));
    QCOMPARE(g->textMatrix(1, 2), QStringLiteral("c"));
    QCOMPARE(g->textMatrix(1, 3), QString());
    QCOMPARE(g->textMatrix(2, 0), QStringLiteral("1.0"));
    QCOMPARE(g->cellFontName(4, 2), QStringLiteral("DejaVu Serif"));
    QCOMPARE(g->cellFontName(3, 2), g->font().family());
}

void TestFlexGrid::shrinkingKeepsCurrentCellInside()
{
    auto g = makeGrid(10, 6);
    g->setRow(9);
    g->setCol(5);
    g->removeItem(9);
    QCOMPARE(g->row(), 8);
    g->setRows(4);
    g->setCols(3);
    QCOMPARE(g->row(), 3);
    QCOMPARE(g->col(), 2);
    QCOMPARE(g->textMatrix(3, 2), QStringLiteral("3.2"));
    // Growing again gives empty cells with default colours.
    g->setCols(6);
    QCOMPARE(g->textMatrix(3, 4), QString());
    QCOMPARE(g->textMatrix(2, 1), QStringLiteral("2.1"));
    g->setRow(1);
    QCOMPARE(g->row(), 1);
    g->setRow(4);               // out of range: ignored
    QCOMPARE(g->row(), 1);
}

// ------------------------------------------------------------ scrolling

void TestFlexGrid::topRowAndScroll()
{
    auto g = makeGrid();
    QSignalSpy scroll(g.get(), &FlexGrid::Scroll);
    g->setTopRow(5);
    QCOMPARE(g->topRow(), 5);
    QCOMPARE(scroll.count(), 1);
    g->setTopRow(5);
    QCOMPARE(scroll.count(), 1);
    QVERIFY(!g->rowIsVisible(4));
    QVERIFY(g->rowIsVisible(5));
    QVERIFY(g->rowIsVisible(0));
    QCOMPARE(g->rowPos(5), 270);
    QCOMPARE(g->verticalScrollBar()->value(), 5);
    // Past the end the top row stops where the last row is at the bottom.
    g->setTopRow(1000);
    const int top = g->topRow();
    QVERIFY(top < 39);
    QVERIFY(g->rowIsVisible(39));
    g->setTopRow(top + 1);
    QCOMPARE(g->topRow(), top);
    // Moving the scroll bar is a scroll too.
    const int before = scroll.count();
    g->verticalScrollBar()->setValue(3);
    QCOMPARE(g->topRow(), 3);
    QCOMPARE(scroll.count(), before + 1);
    // Setting Row in code does not scroll.
    g->setRow(38);
    QCOMPARE(g->topRow(), 3);
    QCOMPARE(scroll.count(), before + 1);
}

void TestFlexGrid::keyMoveScrollsAfterCellEvents()
{
    auto g = makeGrid();
    int last = 1;
    while (g->rowIsVisible(last + 1) && g->rowPos(last + 1) + 270 <= g->viewport()->height() * 15)
        ++last;
    g->setRow(last);
    Recorder rec(g.get());
    g->setFocus();
    QTest::keyClick(g.get(), Qt::Key_Down);
    const QString at = QStringLiteral(" %1,1").arg(last + 1);
    QCOMPARE(rec.log.mid(1, 5), (QStringList{QStringLiteral("LeaveCell %1,1").arg(last), "EnterCell" + at,
                                             "RowColChange" + at, "SelChange" + at, "Scroll" + at}));
    QCOMPARE(g->topRow(), 2);
    QVERIFY(g->rowIsVisible(last + 1));
}

void TestFlexGrid::rowVisibilityAndPositions()
{
    auto g = makeGrid();
    QVERIFY(!g->rowIsVisible(-1));
    QVERIFY(!g->rowIsVisible(40));
    QVERIFY(g->rowIsVisible(1));
    // A row partly visible at the bottom counts as visible; the first one below does not.
    const int vh = g->viewport()->height();
    const int partly = vh / rowPx;              // its top is inside, its bottom is not
    QVERIFY(vh % rowPx != 0);
    QVERIFY(g->rowIsVisible(partly));
    QVERIFY(!g->rowIsVisible(partly + 1));
    QCOMPARE(g->rowPos(partly), partly * 270);
    QCOMPARE(g->rowHeight(partly), 270);
}

// ------------------------------------------------------------ mouse

void TestFlexGrid::hitTesting_data()
{
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<int>("x");     // -1: the right edge of the client area
    QTest::addColumn<int>("col");
    QTest::newRow("rtl right edge is column 0") << true << -1 << 0;
    QTest::newRow("rtl second from the right") << true << -(colPx + 2) << 1;
    QTest::newRow("rtl left edge of the columns") << true << -(10 * colPx - 1) << 9;
    QTest::newRow("rtl left of every column") << true << 2 << -1;
    QTest::newRow("ltr left edge is column 0") << false << 0 << 0;
    QTest::newRow("ltr right edge is no column") << false << -1 << -1;
}

void TestFlexGrid::hitTesting()
{
    QFETCH(bool, rtl);
    QFETCH(int, x);
    QFETCH(int, col);
    auto g = makeGrid(40, 10, 0, rtl ? Qt::RightToLeft : Qt::LeftToRight);
    g->resize(800, 300);
    g->refresh();
    const int vw = g->viewport()->width();
    const QPoint p(x < 0 ? vw + x : x, 3 * rowPx + 5);
    int r = -9, c = -9;
    QCOMPARE(g->cellAt(p, &r, &c), col >= 0);
    QCOMPARE(c, col);
    QCOMPARE(r, 3);
    if (col >= 0) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(g->row(), 3);
        QCOMPARE(g->col(), col);
        QCOMPARE(g->cellLeft(), rtl ? (vw - (col + 1) * colPx) * 15 : col * colPx * 15);
    }
}

// A click on the fixed column selects the whole row: Col = FixedCols, ColSel = Cols - 1.
void TestFlexGrid::fixedColumnClickSelectsRow()
{
    auto g = makeGrid(40, 10, 1, Qt::RightToLeft);
    Recorder rec(g.get());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(g->viewport()->width() - 3, 4 * rowPx + 5));
    QCOMPARE(g->row(), 4);
    QCOMPARE(g->col(), 1);
    QCOMPARE(g->rowSel(), 4);
    QCOMPARE(g->colSel(), 9);
    QCOMPARE(rec.log.count("SelChange 4,1"), 2);
    // Dragging down the fixed column extends the rows, the anchor stays.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(g->viewport()->width() - 3, 2 * rowPx + 5));
    QTest::mouseMove(g->viewport(), QPoint(g->viewport()->width() - 3, 6 * rowPx + 5));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(g->viewport()->width() - 3, 6 * rowPx + 5));
    QCOMPARE(g->row(), 2);
    QCOMPARE(g->rowSel(), 6);
    QCOMPARE(g->colSel(), 9);
}

void TestFlexGrid::settingRowCollapsesSelection()
{
    auto g = makeGrid();
    g->setRow(2);
    QSignalSpy sel(g.get(), &FlexGrid::SelChange);
    QSignalSpy enter(g.get(), &FlexGrid::EnterCell);
    g->setRowSel(5);
    g->setColSel(9);
    QCOMPARE(sel.count(), 2);
    g->setRow(2);       // same cell: no cell events, but the selection collapses
    QCOMPARE(enter.count(), 0);
    QCOMPARE(sel.count(), 3);
    QCOMPARE(g->rowSel(), 2);
    QCOMPARE(g->colSel(), 1);
}

void TestFlexGrid::columnBorderDrag()
{
    auto g = makeGrid(40, 10, 1, Qt::RightToLeft);
    QSignalSpy resized(g.get(), &FlexGrid::ColumnResized);
    QSignalSpy click(g.get(), &FlexGrid::Click);
    const int vw = g->viewport()->width();
    // The border between columns 2 and 3, in the heading row: 3 columns from the right.
    const QPoint border(vw - 3 * colPx, 5);
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(g->viewport(), border - QPoint(20, 0));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, border - QPoint(20, 0));
    QCOMPARE(resized.count(), 1);
    QCOMPARE(resized.at(0).at(0).toInt(), 2);
    QCOMPARE(g->colWidth(2), (colPx + 20) * 15);
    QCOMPARE(g->row(), 1);      // a border drag is no click on a cell
    QCOMPARE(click.count(), 0);
    // Clicking a cell afterwards is a click again.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(*g, 2, 1));
    QCOMPARE(click.count(), 1);
}

// ------------------------------------------------------------ rows made when touched

namespace {
// Leaves rows 1 .. rows-1 to a maker that writes "m<row>.<col>", a back colour and bold in
// column 1, and records the rows it made.
std::shared_ptr<QList<int>> leaveRowsToMaker(FlexGrid& g)
{
    auto made = std::make_shared<QList<int>>();
    g.setRowMaker(1, g.rows() - 1, [made](platform::FlexGridModel& m, int r) {
        made->append(r);
        for (int c = 0; c < m.cols(); ++c)
            m.setText(r, c, QStringLiteral("m%1.%2").arg(r).arg(c));
        m.setBackColor(r, 1, rgb(9, 8, 7));
        m.setBold(r, 1, true);
    });
    return made;
}
} // namespace

void TestFlexGrid::rowMakerMakesRowsWhenTouched()
{
    auto g = makeGrid(200, 4);
    const auto made = leaveRowsToMaker(*g);
    // The old cells are gone at once; the maker has made nothing yet.
    QVERIFY(made->isEmpty());
    QVERIFY(!g->rowIsMade(150));
    QVERIFY(g->rowIsMade(0));
    QCOMPARE(g->textMatrix(0, 2), QStringLiteral("0.2"));

    // Painting makes the rows on screen, and only those.
    g->grab();
    QVERIFY(!made->isEmpty());
    QVERIFY(made->size() < 30);
    QVERIFY(!made->contains(150));
    QVERIFY(g->rowIsMade(1));

    // Reading any property of a cell makes its row once, with everything the maker wrote.
    QCOMPARE(g->cellBackColor(150, 1), rgb(9, 8, 7));
    QVERIFY(g->cellFontBold(150, 1));
    QCOMPARE(g->textMatrix(150, 3), QStringLiteral("m150.3"));
    QCOMPARE(made->count(150), 1);

    // A write to a waiting row lands on the made row: the other cells keep what the maker wrote.
    g->setTextMatrix(160, 2, QStringLiteral("typed"));
    QCOMPARE(g->textMatrix(160, 2), QStringLiteral("typed"));
    QCOMPARE(g->textMatrix(160, 1), QStringLiteral("m160.1"));
    g->setCellForeColor(170, 3, rgb(1, 1, 1));
    QCOMPARE(g->cellBackColor(170, 1), rgb(9, 8, 7));
    QCOMPARE(g->cellForeColor(170, 3), rgb(1, 1, 1));

    // A change of the column count makes the waiting rows first: their cells are kept.
    g->setCols(5);
    QCOMPARE(g->textMatrix(180, 3), QStringLiteral("m180.3"));
    QCOMPARE(g->textMatrix(180, 4), QString());
    QVERIFY(g->rowIsMade(199));

    // An empty maker empties the rows and leaves nothing waiting.
    g->setRowMaker(1, 5, {});
    QVERIFY(g->rowIsMade(3));
    QCOMPARE(g->textMatrix(3, 1), QString());
    QCOMPARE(g->cellBackColor(3, 1), 0);
}

// A maker that tells its texts lets them be read without making the row; a made or written row
// reads as it holds, and a maker without texts makes the row to read it.
void TestFlexGrid::rowTextsReadWithoutMaking()
{
    auto g = makeGrid(50, 4);
    auto made = std::make_shared<QList<int>>();
    const auto texts = [](int r, int c) { return QStringLiteral("m%1.%2").arg(r).arg(c); };
    g->setRowMaker(
        1, g->rows() - 1,
        [made, texts](platform::FlexGridModel& m, int r) {
            made->append(r);
            for (int c = 1; c < m.cols(); ++c)
                m.setText(r, c, texts(r, c));
        },
        [texts](int r, int first, int last) {
            QStringList row;
            for (int c = first; c <= last; ++c)
                row << (c >= 1 ? texts(r, c) : QString());
            return row;
        });
    QCOMPARE(g->rowTexts(40, 0, 3), (QStringList{QString(), "m40.1", "m40.2", "m40.3"}));
    QVERIFY(!g->rowIsMade(40));
    QVERIFY(!made->contains(40));
    // the texts told are those the made row holds
    const QStringList told = g->rowTexts(41, 1, 3);
    QCOMPARE(QStringList({g->textMatrix(41, 1), g->textMatrix(41, 2), g->textMatrix(41, 3)}), told);
    QVERIFY(g->rowIsMade(41));
    // a written row reads as written
    g->setTextMatrix(42, 2, QStringLiteral("typed"));
    QCOMPARE(g->rowTexts(42, 2, 3), (QStringList{"typed", "m42.3"}));
    // the fixed row and cells outside the grid
    QCOMPARE(g->rowTexts(0, 1, 2), (QStringList{"0.1", "0.2"}));
    QCOMPARE(g->rowTexts(60, 1, 2), (QStringList{QString(), QString()}));
    QCOMPARE(g->rowTexts(43, 3, 4), (QStringList{"m43.3", QString()}));

    // Without texts the row is made to be read.
    g->setRowMaker(1, g->rows() - 1, [made, texts](platform::FlexGridModel& m, int r) {
        made->append(r);
        m.setText(r, 1, texts(r, 1));
    });
    QCOMPARE(g->rowTexts(30, 1, 2), (QStringList{"m30.1", QString()}));
    QVERIFY(g->rowIsMade(30));
}

void TestFlexGrid::rowMakerRowsFollowInsertAndRemove()
{
    auto g = makeGrid(10, 3);
    const auto made = leaveRowsToMaker(*g);
    g->setRows(8);                        // rows 8 and 9 go with their waiting marks
    g->removeItem(2);                     // row 3 becomes row 2, still waiting
    g->addItem("a\tb", 1);                // a new row 1 is an ordinary row
    g->addItem(QString());                // so is an appended one
    QCOMPARE(g->rows(), 9);
    QVERIFY(g->rowIsMade(1));
    QCOMPARE(g->textMatrix(1, 1), QStringLiteral("b"));
    QVERIFY(g->rowIsMade(8));
    QCOMPARE(g->textMatrix(8, 1), QString());
    QVERIFY(!g->rowIsMade(3));
    // The maker is asked for the row's present index.
    QCOMPARE(g->textMatrix(3, 1), QStringLiteral("m3.1"));
    QVERIFY(made->contains(3));
    for (int r = 2; r <= 7; ++r)
        g->textMatrix(r, 0);
    QCOMPARE(made->count(), 6);
    QVERIFY(!made->contains(8));
}

namespace {
// Every data row's texts, colours and bold, one line a row, as a dump of the grid reads them.
QStringList cellsOf(const FlexGrid& g)
{
    QStringList rows;
    for (int r = 1; r < g.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.cols(); ++c)
            cells << QStringLiteral("%1/%2/%3/%4")
                         .arg(g.textMatrix(r, c))
                         .arg(g.cellBackColor(r, c))
                         .arg(g.cellForeColor(r, c))
                         .arg(int(g.cellFontBold(r, c)));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

int madeRows(const FlexGrid& g)
{
    int n = 0;
    for (int r = 1; r < g.rows(); ++r)
        n += g.rowIsMade(r) ? 1 : 0;
    return n;
}
} // namespace

void TestFlexGrid::rowMakerDropsRowsLeftBehind_data()
{
    QTest::addColumn<bool>("byScrolling");
    QTest::newRow("dumped") << false;
    QTest::newRow("scrolled through") << true;
}

// A grid of three times as many rows as it keeps made: going through all of them keeps only the
// rows made last, and a row made again shows what it showed the first time. A row written to
// keeps what was written, and rows inserted and removed afterwards keep their places.
void TestFlexGrid::rowMakerDropsRowsLeftBehind()
{
    QFETCH(bool, byScrolling);
    constexpr int kept = platform::FlexGridModel::keptMadeRows;
    const int nRows = 3 * kept + 1;
    auto g = makeGrid(2, 4);
    g->setRows(nRows);
    g->resize(640, 2000);          // more than a hundred rows a page
    const auto made = leaveRowsToMaker(*g);
    g->setTextMatrix(5, 2, QStringLiteral("typed"));
    g->setCellForeColor(6, 3, rgb(4, 5, 6));

    if (byScrolling) {
        for (int top = 1; top < nRows; top += 100) {
            g->setTopRow(top);
            g->grab();
        }
        QVERIFY(g->rowIsMade(nRows - 1));
    }
    const QStringList first = cellsOf(*g);
    QVERIFY(madeRows(*g) <= kept + 2);
    QVERIFY(!g->rowIsMade(1));
    QVERIFY(g->rowIsMade(5));
    QVERIFY(g->rowIsMade(6));
    QCOMPARE(first.at(0), QStringLiteral("m1.0/0/0/0|m1.1/%1/0/1|m1.2/0/0/0|m1.3/0/0/0").arg(rgb(9, 8, 7)));
    QCOMPARE(first.at(4), QStringLiteral("m5.0/0/0/0|m5.1/%1/0/1|typed/0/0/0|m5.3/0/0/0").arg(rgb(9, 8, 7)));
    QCOMPARE(first.at(5), QStringLiteral("m6.0/0/0/0|m6.1/%1/0/1|m6.2/0/0/0|m6.3/0/%2/0").arg(rgb(9, 8, 7)).arg(rgb(4, 5, 6)));

    // Read again, every row shows the same: the dropped rows made anew, the written ones kept.
    QCOMPARE(cellsOf(*g), first);
    QCOMPARE(made->count(1), byScrolling ? 3 : 2);
    QCOMPARE(made->count(5), 1);
    QVERIFY(madeRows(*g) <= kept + 2);

    // A row removed and one inserted: the written rows move with their cells, the dropped rows
    // still wait and are made for their present places.
    g->removeItem(2);
    g->addItem(QStringLiteral("a\tb"), 10);
    QCOMPARE(g->textMatrix(4, 2), QStringLiteral("typed"));
    QCOMPARE(g->cellForeColor(5, 3), rgb(4, 5, 6));
    QCOMPARE(g->textMatrix(10, 1), QStringLiteral("b"));
    QCOMPARE(g->textMatrix(nRows - 1, 3), QStringLiteral("m%1.3").arg(nRows - 1));
    const QStringList after = cellsOf(*g);
    QCOMPARE(after.size(), nRows - 1);
    QCOMPARE(after.at(2), QString(first.at(3)).replace(QStringLiteral("m4."), QStringLiteral("m3.")));
    QVERIFY(madeRows(*g) <= kept + 3);
}

QTEST_MAIN(TestFlexGrid)
#include "tst_flexgrid.moc"
