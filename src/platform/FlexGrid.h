#pragma once
// A grid widget with the vocabulary of a hierarchical flex grid: Rows/Cols, fixed rows and
// columns, a current cell (Row/Col) that code and the user move, per-cell text, colours and
// fonts, widths and heights in twips (15 twips a pixel), hidden rows (height 0), right-to-left
// layout (column 0 at the right edge when layoutDirection() is RightToLeft).
//
// Cells live in one FlexGridModel (flat arrays); the widget paints only the visible cells.
//
// Events are plain signals, emitted synchronously, so a handler reads Row/Col at once:
//   moving the current cell (setting Row or Col in code, a click, a key move) emits
//     LeaveCell (still at the old cell) -> EnterCell (at the new cell) -> RowColChange
//     -> SelChange (when RowSel/ColSel changed) -> Scroll (when a user move scrolled the view);
//   setting Row or Col to the value it already has emits nothing (only SelChange when that
//   collapses a larger selection).
//   A key: KeyDown(keyCode, shift) first; a handler may change or zero keyCode. A key left
//   non-zero is then handled by the grid (arrows, Tab, Home, End, PageUp, PageDown move the
//   current cell), unless the handler itself already moved the current cell. KeyPress follows
//   for keys that type a character; KeyUp on release.
//   A mouse press moves the current cell (a press on a fixed column selects that whole row);
//   the release emits MouseUp and then Click; a double click emits DblClick.
// Colours are colour numbers: red + 256 * green + 65536 * blue; 0 means the default colour
// (so the current-cell colour of the program is rgb(1,0,0), not 0).
//
// The grid leaves wheel events to its parent (the main window scrolls grids by page through
// TopRow); setting TopRow emits Scroll.
#include "platform/FittedText.h"
#include "platform/FlexGridModel.h"

#include "platform/Twips.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFontMetrics>
#include <QVector>

namespace platform {

constexpr int rgb(int r, int g, int b) { return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16); }
QColor toQColor(int colorNumber);        // 0 gives an invalid QColor (the default)
int fromQColor(const QColor& color);

// Key codes of KeyDown/KeyUp (the virtual-key numbers) and the shift bits.
namespace flexkey {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
              Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, F1 = 112, F3 = 114, F12 = 123;
constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;
} // namespace flexkey

// Values of ColAlignment.
enum FlexAlign {
    flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
    flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8,
    flexAlignGeneral = 9   // text to the reading start, numbers to the reading end
};

class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(int Row READ row)
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // --- shape
    int rows() const { return model_.rows(); }
    void setRows(int n);
    int cols() const { return model_.cols(); }
    void setCols(int n);
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int fixedCols() const { return fixedCols_; }
    void setFixedCols(int n);
    // Appends (index -1 or rows()) or inserts a row; tabs in `item` separate the cell texts.
    void addItem(const QString& item, int index = -1);
    void removeItem(int index);

    // --- current cell and selection (setting Row/Col emits the cell events, see above)
    int row() const { return row_; }
    void setRow(int r);
    int col() const { return col_; }
    void setCol(int c);
    int rowSel() const { return rowSel_; }
    void setRowSel(int r);
    int colSel() const { return colSel_; }
    void setColSel(int c);

    // --- scrolling
    int topRow() const { return topRow_; }
    void setTopRow(int r);                 // emits Scroll when it changes

    // --- text
    QString text() const;                  // of the current cell
    void setText(const QString& t);
    QString textMatrix(int r, int c) const;
    // How a cell draws its text: on one line (oneLine), fitted to the cell's room in the cell's
    // font on the grid's paint device (fittedText), in the grid's paragraph direction, placed
    // by the column's alignment. The paint and drawnText both use it.
    struct CellText {
        QString whole;                 // the cell's text on one line
        QString shown;                 // what is drawn of it: whole, or cut with "…"
        QFont font;
        int wholeWidth = 0;            // pixels of `whole` in `font`
        int room = 0;                  // pixels the text may take
        Qt::LayoutDirection direction = Qt::RightToLeft;   // of the paragraph
        Qt::Alignment alignment;       // absolute: left, centre or right, and vertical
        bool cut() const { return shown != whole; }
    };
    // Empty `whole` outside the grid.
    CellText cellText(int r, int c) const;
    // The text as the cell draws it: cellText's shown text.
    QString drawnText(int r, int c) const;
    // A cell draws its text this many pixels inside its left and right edges.
    static constexpr int textMarginPx = 2;
    void setTextMatrix(int r, int c, const QString& t);
    // Leaves the cells of rows first .. last to `maker`, which writes a row's texts, colours
    // and bold the first time a cell of it is read, written or painted, and again after the
    // row was dropped for rows made since (see FlexGridModel). `texts`, when given, tells the
    // texts the maker writes into a row (rowTexts reads them without making the row).
    void setRowMaker(int first, int last, FlexRowMaker maker, FlexRowTexts texts = {});
    // The texts of columns firstCol .. lastCol of row r, as textMatrix reads them (empty outside
    // the grid); a row waiting for its maker is not made when the maker has its texts.
    QStringList rowTexts(int r, int firstCol, int lastCol) const;
    bool rowIsMade(int r) const { return model_.rowIsMade(r); }

    // --- cell format of the current cell
    int cellBackColor() const { return cellBackColor(row_, col_); }
    void setCellBackColor(int color) { setCellBackColor(row_, col_, color); }
    int cellForeColor() const { return cellForeColor(row_, col_); }
    void setCellForeColor(int color) { setCellForeColor(row_, col_, color); }
    bool cellFontBold() const { return cellFontBold(row_, col_); }
    void setCellFontBold(bool b) { setCellFontBold(row_, col_, b); }
    QString cellFontName() const { return cellFontName(row_, col_); }
    void setCellFontName(const QString& name) { setCellFontName(row_, col_, name); }
    double cellFontSize() const { return cellFontSize(row_, col_); }
    void setCellFontSize(double points) { setCellFontSize(row_, col_, points); }
    // ... and of any cell, without moving the current cell
    int cellBackColor(int r, int c) const;
    void setCellBackColor(int r, int c, int color);
    // The back colour the cell is drawn with (its own, else the fixed or the white default).
    QColor shownBackColor(int r, int c) const;
    int cellForeColor(int r, int c) const;
    void setCellForeColor(int r, int c, int color);
    bool cellFontBold(int r, int c) const;
    void setCellFontBold(int r, int c, bool b);
    QString cellFontName(int r, int c) const;      // the grid's family when none is set
    void setCellFontName(int r, int c, const QString& name);
    double cellFontSize(int r, int c) const;       // the grid's size when none is set
    void setCellFontSize(int r, int c, double points);

    // Position and size of the current cell in twips, within the grid's client area (the part
    // inside the border and scroll bars), left edge measured from that area's left edge.
    int cellLeft() const;
    int cellTop() const;
    int cellWidth() const;
    int cellHeight() const;

    // --- columns and rows (twips)
    int colWidth(int c) const;
    void setColWidth(int c, int twips);            // -1: the default width
    int colAlignment(int c) const;
    void setColAlignment(int c, int alignment);
    int rowHeight(int r) const;                    // 0: a hidden row
    void setRowHeight(int r, int twips);           // -1: the default height
    int rowHeightMin() const { return rowHeightMin_; }
    void setRowHeightMin(int twips);               // no row is drawn lower than this
    int rowPos(int r) const;                       // top of row r within the client area
    // The column as drawn now, in pixels of the client area: its left edge and width (out of the
    // area where the column is scrolled out of sight), as high as the area.
    QRect colRectPx(int c) const;
    bool rowIsVisible(int r) const;                // false for rows out of range

    int backColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(int color);

    // --- drawing
    bool redraw() const { return redraw_; }
    void setRedraw(bool on);                       // false: no painting until it is true again
    void refresh();
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // The cell under a point of the widget (viewport coordinates); false outside every cell.
    bool cellAt(const QPoint& viewportPos, int* r, int* c) const;

    const FlexGridModel& model() const { return model_; }

signals:
    void LeaveCell();
    void EnterCell();
    void RowColChange();
    void SelChange();
    void Scroll();
    void Click();
    void DblClick();
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int shift);
    void MouseUp(int button, int shift, int x, int y);   // x, y in twips within the grid
    void GotFocus();
    void LostFocus();
    void Validate();                                     // about to lose the focus
    // The user dragged a column border (the new width is already set).
    void ColumnResized(int col);

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;   // a tooltip over a cut cell shows its whole text
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class MoveBy { Code, User };
    void moveTo(int r, int c, MoveBy by);
    void setSelection(int rowSel, int colSel);
    bool handleNavigationKey(int keyCode, int shift);
    void ensureVisible(int r);
    int nextVisibleRow(int from, int step) const;
    int nextVisibleCol(int from, int step) const;
    int maxTopRow() const;
    int lastRowOnPage() const;
    void setTopRowInternal(int r, bool emitScroll);
    void updateGeometryLater();
    void updateScrollBars();
    void requestPaint();

    int rowHeightPx(int r) const;
    int colWidthPx(int c) const;
    int fixedRowsHeightPx() const;
    int fixedColsWidthPx() const;
    int totalScrollWidthPx() const;
    int logicalColX(int c) const;                 // from the reading start of the client area
    int physicalX(int logicalX, int width) const;
    int colAtLogicalX(int x) const;
    int rowAtY(int y) const;
    int colBorderAt(const QPoint& pos) const;     // column whose trailing border is under pos
    QFont cellFont(int r, int c, const QFont& base) const;   // base with the cell's own font and bold
    void paintCell(QPainter& p, int r, int c, const QRect& rect) const;
    void showCutTextTip(const QPoint& viewportPos, const QPoint& globalPos);

    FlexGridModel model_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int rowSel_ = 1;
    int colSel_ = 1;
    int topRow_ = 1;
    int hOffsetPx_ = 0;
    int rowHeightMin_ = 0;
    int backColorFixed_;
    bool redraw_ = true;
    bool paintPending_ = false;
    bool scrollBarsDirty_ = true;
    bool syncingScrollBars_ = false;
    QVector<int> colWidth_;                       // twips; -1 default
    QVector<int> colAlign_;
    // mouse state
    bool selecting_ = false;
    bool selectingRows_ = false;
    int resizingCol_ = -1;
    int resizeStartX_ = 0;
    int resizeStartWidth_ = 0;
    bool suppressClick_ = false;
    int defaultRowHeight_ = 240;                  // twips, from the font
};

} // namespace platform
