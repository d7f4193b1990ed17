/*
 * Draws and drives a scrollable table of text cells with fixed rows and columns, in either reading
 * direction, and turns keys and mouse input into cell moves, selections and signals. Sizes are
 * kept in twips and turned into pixels for measuring; horizontal places are worked out as a
 * logical x from the start of reading, which physicalX mirrors for right-to-left grids. Texts and
 * formats lie in model_, while the current cell, the selection end, topRow_ and hOffsetPx_ are
 * held by the grid. Changes of shape mark the scroll bars dirty, and updateScrollBars settles them
 * later, at the latest before painting. Moves of the current cell go through moveTo, whose signals
 * may run handlers that reshape or delete the grid.
 */
#include "platform/FlexGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace platform {

namespace {

// Width of a column whose stored width is negative, see colWidth.
constexpr int defaultColWidthTwips = 960;
// Distance in pixels on both sides of a column edge within which colBorderAt takes the pointer to
// be on that edge.
constexpr int resizeGripPx = 3;
const QColor gridLineColor(192, 192, 192);
const QColor fixedLineColor(128, 128, 128);
const QColor emptyAreaColor(128, 128, 128);

// Rounds to the nearest pixel, but a positive size never drops below one pixel. Zero pixels
// therefore means hidden, which the painting and hit-testing code relies on when it skips columns
// and rows of size 0.
int toPx(int twips) { return twips <= 0 ? 0 : std::max(1, (twips + twipsPerPixel / 2) / twipsPerPixel); }

int shiftBits(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier) s |= flexkey::ShiftMask;
    if (m & Qt::ControlModifier) s |= flexkey::CtrlMask;
    if (m & Qt::AltModifier) s |= flexkey::AltMask;
    return s;
}

// Hebrew letters of the standard Israeli layout, to the key that carries them.
int hebrewKey(char16_t ch)
{
    // Letters not listed give 0, which keyCodeOf passes on as "no key", so such a press sends no
    // KeyDown.
    static const struct { char16_t ch; int key; } table[] = {
        {u'ש', 'A'}, {u'נ', 'B'}, {u'ב', 'C'}, {u'ג', 'D'}, {u'ק', 'E'}, {u'כ', 'F'}, {u'ע', 'G'},
        {u'י', 'H'}, {u'ן', 'I'}, {u'ח', 'J'}, {u'ל', 'K'}, {u'ך', 'L'}, {u'צ', 'M'}, {u'מ', 'N'},
        {u'ם', 'O'}, {u'פ', 'P'}, {u'ר', 'R'}, {u'ד', 'S'}, {u'א', 'T'}, {u'ו', 'U'}, {u'ה', 'V'},
        {u'ס', 'X'}, {u'ט', 'Y'}, {u'ז', 'Z'}, {u'ף', 186}, {u'ת', 188}, {u'ץ', 190}};
    for (const auto& e : table)
        if (e.ch == ch)
            return e.key;
    return 0;
}

// The virtual-key number of a Qt key event; 0 when the key has none.
int keyCodeOf(const QKeyEvent* e)
{
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Qt numbers these keys by their ASCII capitals, so Key_A is already 65 and needs no table.
    // The digits of the main row work the same way.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k;
    // Keypad digits get a range of their own: keypad 5 gives 96 + 5 = 101, while the 5 of the main
    // row gives 53.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? 96 + (k - Qt::Key_0) : k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return flexkey::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Tab: case Qt::Key_Backtab: return flexkey::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return flexkey::Return;
    case Qt::Key_Escape: return flexkey::Escape;
    case Qt::Key_Backspace: return flexkey::Back;
    case Qt::Key_Space: return flexkey::Space;
    case Qt::Key_PageUp: return flexkey::PageUp;
    case Qt::Key_PageDown: return flexkey::PageDown;
    case Qt::Key_End: return flexkey::End;
    case Qt::Key_Home: return flexkey::Home;
    case Qt::Key_Left: return flexkey::Left;
    case Qt::Key_Up: return flexkey::Up;
    case Qt::Key_Right: return flexkey::Right;
    case Qt::Key_Down: return flexkey::Down;
    case Qt::Key_Insert: return flexkey::Insert;
    case Qt::Key_Delete: return flexkey::Delete;
    case Qt::Key_Shift: return flexkey::Shift;
    case Qt::Key_Control: return flexkey::Control;
    case Qt::Key_Alt: return flexkey::Menu;
    // Off the keypad the asterisk gives 56, the same number Key_8 gives above; the plus likewise
    // shares 187 with the equals sign.
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: break;
    }
    // Qt reports a letter outside Latin by its Unicode value, which fits in 16 bits, while its own
    // special keys start far above that. The bound keeps the cast from cutting such a key down to
    // some unrelated letter.
    if (k > 0 && k <= 0xFFFF)
        return hebrewKey(char16_t(k));
    return 0;
}

// The character code of KeyPress, 0 when the key types nothing.
int keyAsciiOf(const QKeyEvent* e)
{
    const int k = e->key();
    // Tab is answered before the text is looked at, so that Shift+Tab, which Qt reports as
    // Backtab, gives the same code 9.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
        return 9;
    // Ctrl with a letter gives the control codes 1 to 26, for example Ctrl+C gives 3, whatever
    // text the event carries.
    if ((e->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z)
        return k - Qt::Key_A + 1;
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    return t.at(0).unicode();
}

// Decides whether a cell of general alignment is set at the end of reading, as numbers are. At
// least one digit is required: "-1,250.5" counts, a lone "-" does not, and "12/5" fails on the
// slash.
bool looksNumeric(const QString& s)
{
    bool digit = false;
    for (QChar ch : s) {
        if (ch.isDigit())
            digit = true;
        else if (ch != u',' && ch != u'.' && ch != u'-' && ch != u'+' && ch != u' ')
            return false;
    }
    return digit;
}

} // namespace

// Unpacks a colour with red in the lowest byte: 0xC8D0D4 gives red 212, green 208, blue 200. Zero
// stands for "no colour set" and gives an invalid QColor, so pure black can't be had through this
// function.
QColor toQColor(int n)
{
    if (n == 0)
        return {};
    return QColor(n & 255, (n >> 8) & 255, (n >> 16) & 255);
}

int fromQColor(const QColor& c)
{
    const QRgb v = c.rgb();   // one conversion for the three components
    return rgb(qRed(v), qGreen(v), qBlue(v));
}

// Sets up an empty grid that paints its whole viewport itself.
FlexGrid::FlexGrid(QWidget* parent)
    : QAbstractScrollArea(parent), backColorFixed_(rgb(212, 208, 200))
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    // Without tracking, moves with no button down would not arrive, and the cursor could not
    // change over a column border.
    viewport()->setMouseTracking(true);
    // paintEvent fills the entire viewport, so a background filled by Qt beforehand would be
    // wasted work.
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(1);
    // Kept in twips like the stored row heights, so that rowHeight can choose between the two
    // without converting.
    defaultRowHeight_ = (fontMetrics().height() + 3) * twipsPerPixel;
    // Two rows, two columns, one fixed of each: the shape of a fresh grid.
    model_.resize(2, 2);
    // A width of -1 means "use the default". The two column lists must stay as long as the model's
    // column count, since they are indexed by column without a further check.
    colWidth_.fill(-1, 2);
    colAlign_.fill(flexAlignGeneral, 2);
}

FlexGrid::~FlexGrid() = default;

// ---------------------------------------------------------------- shape

void FlexGrid::setRows(int n)
{
    n = std::max(n, 0);
    // An unchanged count leaves at once, so no repaint or scroll bar update is asked for.
    if (n == rows())
        return;
    model_.resize(n, cols());
    // The fixed count must be cut before topRow_ is clamped, because it is the lower bound there.
    fixedRows_ = std::min(fixedRows_, n);
    // With no rows left the current row becomes 0, which is no valid cell. Reads through
    // textMatrix and its like are guarded by model_.contains for that case.
    const int last = std::max(n - 1, 0);
    row_ = std::min(row_, last);
    rowSel_ = std::min(rowSel_, last);
    // The inner max keeps the bounds in order, as std::clamp requires: with one row that is also
    // fixed, last is 0 and fixedRows_ is 1, so both bounds become 1.
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, last));
    updateGeometryLater();
}

void FlexGrid::setCols(int n)
{
    n = std::max(n, 0);
    if (n == cols())
        return;
    model_.resize(rows(), n);
    // New columns start with default width and general alignment; columns that stay keep theirs.
    colWidth_.resize(n, -1);
    colAlign_.resize(n, flexAlignGeneral);
    fixedCols_ = std::min(fixedCols_, n);
    const int last = std::max(n - 1, 0);
    col_ = std::min(col_, last);
    colSel_ = std::min(colSel_, last);
    updateGeometryLater();
}

void FlexGrid::setFixedRows(int n)
{
    fixedRows_ = std::clamp(n, 0, rows());
    // Scrolling rows begin after the fixed ones, so topRow_ may never lie inside them; otherwise a
    // fixed row would be drawn twice.
    topRow_ = std::max(topRow_, fixedRows_);
    updateGeometryLater();
}

void FlexGrid::setFixedCols(int n)
{
    fixedCols_ = std::clamp(n, 0, cols());
    updateGeometryLater();
}

// Inserts one row whose cells are the tab-separated parts of the item. An index outside the grid,
// such as -1, appends at the end.
void FlexGrid::addItem(const QString& item, int index)
{
    if (index < 0 || index > rows())
        index = rows();
    model_.insertRow(index);
    const QStringList parts = item.split(u'\t');
    // Parts beyond the last column are dropped: "a", "b" and "c" put into a grid of two columns
    // lose "c". With fewer parts than columns the remaining cells are not written.
    for (int c = 0; c < cols() && c < parts.size(); ++c)
        model_.setText(index, c, parts.at(c));
    updateGeometryLater();
}

void FlexGrid::removeItem(int index)
{
    // Fixed rows can't be removed this way, so fixedRows_ needs no adjusting below.
    if (index < fixedRows_ || index >= rows())
        return;
    model_.removeRow(index);
    const int last = std::max(rows() - 1, 0);
    row_ = std::min(row_, last);
    rowSel_ = std::min(rowSel_, last);
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, last));
    updateGeometryLater();
}

// ---------------------------------------------------------------- current cell

void FlexGrid::setRow(int r)
{
    if (r < 0 || r >= rows()) {
        qWarning("FlexGrid %s: row %d out of range", qPrintable(objectName()), r);
        return;
    }
    // A move by code does not scroll the row into view, unlike a move by the user.
    moveTo(r, col_, MoveBy::Code);
}

void FlexGrid::setCol(int c)
{
    if (c < 0 || c >= cols()) {
        qWarning("FlexGrid %s: column %d out of range", qPrintable(objectName()), c);
        return;
    }
    moveTo(row_, c, MoveBy::Code);
}

void FlexGrid::setRowSel(int r)
{
    if (r >= 0 && r < rows())
        setSelection(r, colSel_);
}

void FlexGrid::setColSel(int c)
{
    if (c >= 0 && c < cols())
        setSelection(rowSel_, c);
}

// Moves the current cell and shrinks the selection to it. The signals go out in a fixed order:
// LeaveCell with the old cell still current, then EnterCell, RowColChange and SelChange, and
// Scroll last if the top row changed. Handlers may delete the grid, so self is tested after a
// signal before any member is touched again.
void FlexGrid::moveTo(int r, int c, MoveBy by)
{
    if (r == row_ && c == col_) {
        // Even without a change of cell, a user's click or key brings the row back into view if it
        // had been scrolled away.
        if (by == MoveBy::User) {
            const int oldTop = topRow_;
            ensureVisible(r);
            if (topRow_ != oldTop)
                emit Scroll();
        }
        // Choosing the current cell again drops a wider selection, and SelChange is sent if there
        // was one.
        setSelection(r, c);
        return;
    }
    QPointer<FlexGrid> self(this);
    emit LeaveCell();
    if (!self)
        return;
    // A handler may have changed the shape; the target is kept inside it.
    row_ = std::clamp(r, 0, std::max(rows() - 1, 0));
    col_ = std::clamp(c, 0, std::max(cols() - 1, 0));
    // Taken after LeaveCell, so a scroll done by that handler, which has sent its own signal, is
    // not reported a second time below.
    const int oldTop = topRow_;
    if (by == MoveBy::User)
        ensureVisible(row_);
    requestPaint();
    emit EnterCell();
    if (!self)
        return;
    emit RowColChange();
    if (!self)
        return;
    // The selection follows after EnterCell and RowColChange, so handlers of those two still see
    // the old selection end.
    rowSel_ = row_;
    colSel_ = col_;
    emit SelChange();
    if (!self)
        return;
    if (topRow_ != oldTop)
        emit Scroll();
}

// Sets the far end of the selection; the near end is the current cell. Callers check the range,
// and SelChange is sent on a real change.
void FlexGrid::setSelection(int rowSel, int colSel)
{
    if (rowSel == rowSel_ && colSel == colSel_)
        return;
    rowSel_ = rowSel;
    colSel_ = colSel;
    requestPaint();
    emit SelChange();
}

// ---------------------------------------------------------------- scrolling

int FlexGrid::maxTopRow() const
{
    if (rows() <= fixedRows_)
        return fixedRows_;
    const int avail = viewport()->height() - fixedRowsHeightPx();
    int acc = 0;
    int t = rows();
    while (t - 1 >= fixedRows_) {
        const int h = rowHeightPx(t - 1);
        if (acc + h > avail)
            break;
        acc += h;
        --t;
    }
    // If not even the last row fits, t is still rows(), and the clamp makes the last row the top
    // one.
    return std::clamp(t, fixedRows_, rows() - 1);
}

void FlexGrid::setTopRow(int r) { setTopRowInternal(r, true); }

// Scrolls to a top row kept between the first scrolling row and maxTopRow. With emitScroll false
// the caller takes over telling of the change, as moveTo does after its other signals.
void FlexGrid::setTopRowInternal(int r, bool emitScroll)
{
    if (rows() <= fixedRows_)
        return;
    r = std::clamp(r, fixedRows_, maxTopRow());
    if (r == topRow_)
        return;
    topRow_ = r;
    // While the bars are dirty their range is still the old one and could cut the value, so it is
    // left to updateScrollBars. The flag stops scrollContentsBy from treating our own setValue as
    // a scroll by the user.
    if (!scrollBarsDirty_) {
        syncingScrollBars_ = true;
        verticalScrollBar()->setValue(topRow_);
        syncingScrollBars_ = false;
    }
    requestPaint();
    if (emitScroll)
        emit Scroll();
}

// Scrolls as little as needed to show the row in full. Fixed rows are on screen anyway and are
// left alone.
void FlexGrid::ensureVisible(int r)
{
    if (r < fixedRows_ || r >= rows())
        return;
    if (r < topRow_) {
        setTopRowInternal(r, false);
        return;
    }
    const int avail = viewport()->height() - fixedRowsHeightPx();
    int y = 0;
    // Adds up heights from the top row to r and stops as soon as the room is exceeded, so a
    // far-off row does not cost a walk over all rows between.
    for (int i = topRow_; i <= r; ++i) {
        y += rowHeightPx(i);
        if (y > avail)
            break;
    }
    if (y <= avail)
        return;
    // Smallest top row that shows r completely.
    int acc = rowHeightPx(r);
    int t = r;
    while (t - 1 >= fixedRows_ && acc + rowHeightPx(t - 1) <= avail) {
        acc += rowHeightPx(t - 1);
        --t;
    }
    setTopRowInternal(t, false);
}

// Called by Qt when a scroll bar value changes. The vertical bar counts rows and the horizontal
// one pixels, so the values are read from the bars and the pixel deltas are ignored.
void FlexGrid::scrollContentsBy(int, int)
{
    if (syncingScrollBars_)
        return;
    hOffsetPx_ = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    if (v != topRow_)
        setTopRowInternal(v, true);
    viewport()->update();
}

// Puts off the scroll bar work to the next turn of the event loop, so filling a grid row by row
// costs one update, not one for each row. Since the timer is bound to this object, it does not
// fire once the grid is gone.
void FlexGrid::updateGeometryLater()
{
    requestPaint();
    if (scrollBarsDirty_)
        return;
    scrollBarsDirty_ = true;
    QTimer::singleShot(0, this, [this] {
        // Painting, setRedraw or refresh may have done the update already.
        if (scrollBarsDirty_)
            updateScrollBars();
    });
}

// Brings scroll bars, top row and horizontal offset in line with the present shape and size. The
// guard flag is up for the whole run, because setRange and setValue would otherwise come back
// through scrollContentsBy with half-set values.
void FlexGrid::updateScrollBars()
{
    scrollBarsDirty_ = false;
    syncingScrollBars_ = true;
    const int maxTop = maxTopRow();
    // Must come before the range is set: after rows were removed or the window grew, the old top
    // row may lie beyond the new end.
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, maxTop));
    QScrollBar* v = verticalScrollBar();
    v->setRange(fixedRows_, std::max(fixedRows_, maxTop));
    // The page step is the number of rows that show now, a partly visible last one included, and
    // at least 1.
    int visibleRows = 0;
    for (int r = topRow_, y = fixedRowsHeightPx(); r < rows() && y < viewport()->height(); ++r) {
        y += rowHeightPx(r);
        ++visibleRows;
    }
    v->setPageStep(std::max(1, visibleRows));
    v->setValue(topRow_);
    QScrollBar* h = horizontalScrollBar();
    const int avail = viewport()->width() - fixedColsWidthPx();
    // The horizontal range is what the scrolling columns need beyond the room beside the fixed
    // ones; 0 means they all fit and there is nothing to scroll.
    const int over = std::max(0, totalScrollWidthPx() - avail);
    h->setRange(0, over);
    h->setPageStep(std::max(1, avail));
    h->setSingleStep(20);
    hOffsetPx_ = std::min(hOffsetPx_, over);
    h->setValue(hOffsetPx_);
    syncingScrollBars_ = false;
}

// ---------------------------------------------------------------- text and formats

QString FlexGrid::text() const { return textMatrix(row_, col_); }
void FlexGrid::setText(const QString& t) { setTextMatrix(row_, col_, t); }

// A cell outside the grid reads as an empty text, and setTextMatrix ignores one, so callers need
// not check the range.
QString FlexGrid::textMatrix(int r, int c) const
{
    return model_.contains(r, c) ? model_.text(r, c) : QString();
}

void FlexGrid::setTextMatrix(int r, int c, const QString& t)
{
    if (!model_.contains(r, c))
        return;
    model_.setText(r, c, t);
    requestPaint();
}

void FlexGrid::setRowMaker(int first, int last, FlexRowMaker maker, FlexRowTexts texts)
{
    model_.setRowMaker(first, last, std::move(maker), std::move(texts));
    requestPaint();
}

QStringList FlexGrid::rowTexts(int r, int firstCol, int lastCol) const
{
    // Inside the grid the model gives the row in one call. A range that sticks out is gathered
    // cell by cell below, with empty texts for the cells that don't exist.
    if (r >= 0 && r < model_.rows() && firstCol >= 0 && lastCol < model_.cols())
        return model_.rowTexts(r, firstCol, lastCol);
    QStringList texts;
    for (int c = firstCol; c <= lastCol; ++c)
        texts << textMatrix(r, c);
    return texts;
}

int FlexGrid::cellBackColor(int r, int c) const { return model_.contains(r, c) ? model_.backColor(r, c) : 0; }
void FlexGrid::setCellBackColor(int r, int c, int color)
{
    if (!model_.contains(r, c))
        return;
    // Keeps the three colour bytes alone. A result of 0 means "no colour of its own", and the cell
    // is then drawn in the default colour, see shownBackColor.
    model_.setBackColor(r, c, color & 0xFFFFFF);
    requestPaint();
}

int FlexGrid::cellForeColor(int r, int c) const { return model_.contains(r, c) ? model_.foreColor(r, c) : 0; }
void FlexGrid::setCellForeColor(int r, int c, int color)
{
    if (!model_.contains(r, c))
        return;
    model_.setForeColor(r, c, color & 0xFFFFFF);
    requestPaint();
}

bool FlexGrid::cellFontBold(int r, int c) const { return model_.contains(r, c) && model_.bold(r, c); }
void FlexGrid::setCellFontBold(int r, int c, bool b)
{
    if (!model_.contains(r, c))
        return;
    model_.setBold(r, c, b);
    requestPaint();
}

QString FlexGrid::cellFontName(int r, int c) const
{
    if (model_.contains(r, c) && model_.hasFont(r, c)) {
        const QString n = model_.font(r, c).name;
        if (!n.isEmpty())
            return n;
    }
    return font().family();
}

void FlexGrid::setCellFontName(int r, int c, const QString& name)
{
    if (!model_.contains(r, c))
        return;
    // The grid's own family is stored as an empty name, so the cell goes on following the grid's
    // font if that changes later.
    model_.setFontName(r, c, name == font().family() ? QString() : name);
    requestPaint();
}

double FlexGrid::cellFontSize(int r, int c) const
{
    if (model_.contains(r, c) && model_.hasFont(r, c)) {
        const double s = model_.font(r, c).size;
        if (s > 0)
            return s;
    }
    return font().pointSizeF();
}

void FlexGrid::setCellFontSize(int r, int c, double points)
{
    if (!model_.contains(r, c))
        return;
    model_.setFontSize(r, c, points);
    requestPaint();
}

void FlexGrid::setBackColorFixed(int color)
{
    backColorFixed_ = color & 0xFFFFFF;
    requestPaint();
}

// ---------------------------------------------------------------- geometry

int FlexGrid::colWidth(int c) const
{
    if (c < 0 || c >= cols())
        return 0;
    // Negative means default, while 0 is a real width that hides the column.
    return colWidth_[c] < 0 ? defaultColWidthTwips : colWidth_[c];
}

void FlexGrid::setColWidth(int c, int twips)
{
    if (c < 0 || c >= cols())
        return;
    colWidth_[c] = twips < 0 ? -1 : twips;
    updateGeometryLater();
}

int FlexGrid::colAlignment(int c) const { return (c >= 0 && c < cols()) ? colAlign_[c] : flexAlignGeneral; }
void FlexGrid::setColAlignment(int c, int alignment)
{
    // Other numbers are refused here because cellText splits the value by division and remainder
    // without checking it.
    if (c < 0 || c >= cols() || alignment < 0 || alignment > flexAlignGeneral)
        return;
    colAlign_[c] = alignment;
    requestPaint();
}

int FlexGrid::rowHeight(int r) const
{
    if (r < 0 || r >= rows())
        return 0;
    const int stored = model_.storedRowHeight(r);
    // The minimum applies to stored and default heights alike. So once rowHeightMin_ is above 0,
    // storing a height of 0 no longer hides a row.
    return std::max(stored < 0 ? defaultRowHeight_ : stored, rowHeightMin_);
}

void FlexGrid::setRowHeight(int r, int twips)
{
    if (r < 0 || r >= rows())
        return;
    model_.setStoredRowHeight(r, twips < 0 ? -1 : twips);
    updateGeometryLater();
}

void FlexGrid::setRowHeightMin(int twips)
{
    rowHeightMin_ = std::max(twips, 0);
    updateGeometryLater();
}

int FlexGrid::rowHeightPx(int r) const { return toPx(rowHeight(r)); }
int FlexGrid::colWidthPx(int c) const { return toPx(colWidth(c)); }

int FlexGrid::fixedRowsHeightPx() const
{
    int h = 0;
    for (int r = 0; r < fixedRows_; ++r)
        h += rowHeightPx(r);
    return h;
}

int FlexGrid::fixedColsWidthPx() const
{
    int w = 0;
    for (int c = 0; c < fixedCols_; ++c)
        w += colWidthPx(c);
    return w;
}

int FlexGrid::totalScrollWidthPx() const
{
    int w = 0;
    for (int c = fixedCols_; c < cols(); ++c)
        w += colWidthPx(c);
    return w;
}

// Left edge of a column counted from the start of reading. Fixed columns ignore the horizontal
// offset; the others are moved back by it, so a scrolled-off column may give a place below the
// fixed strip or a negative one.
int FlexGrid::logicalColX(int c) const
{
    int x = 0;
    if (c < fixedCols_) {
        for (int i = 0; i < c; ++i)
            x += colWidthPx(i);
        return x;
    }
    x = fixedColsWidthPx() - hOffsetPx_;
    for (int i = fixedCols_; i < c; ++i)
        x += colWidthPx(i);
    return x;
}

QRect FlexGrid::colRectPx(int c) const
{
    if (c < 0 || c >= cols())
        return {};
    const int w = colWidthPx(c);
    return QRect(physicalX(logicalColX(c), w), 0, w, viewport()->height());
}

// Turns a logical place into viewport pixels. The width is needed because mirroring swaps the
// edges: in a viewport of 300, a column at 40 with width 60 lies at 300 - 40 - 60 = 200 when read
// from right to left.
int FlexGrid::physicalX(int logicalX, int width) const
{
    if (layoutDirection() == Qt::RightToLeft)
        return viewport()->width() - logicalX - width;
    return logicalX;
}

int FlexGrid::colAtLogicalX(int x) const
{
    if (x < 0)
        return -1;
    const int fixedW = fixedColsWidthPx();
    // The fixed strip is answered first, since scrolled columns may lie beneath it and must not be
    // hit there.
    if (x < fixedW) {
        int acc = 0;
        for (int c = 0; c < fixedCols_; ++c) {
            acc += colWidthPx(c);
            if (x < acc)
                return c;
        }
        return -1;
    }
    int acc = fixedW - hOffsetPx_;
    for (int c = fixedCols_; c < cols(); ++c) {
        const int w = colWidthPx(c);
        if (w > 0 && x >= acc && x < acc + w)
            return c;
        acc += w;
    }
    return -1;
}

// The row at a viewport height, or -1 above the grid and below the last row. After the fixed rows
// the search goes on at topRow_, just as paintEvent lays the rows out.
int FlexGrid::rowAtY(int y) const
{
    if (y < 0)
        return -1;
    int acc = 0;
    for (int r = 0; r < fixedRows_; ++r) {
        acc += rowHeightPx(r);
        if (y < acc)
            return r;
    }
    const int h = viewport()->height();
    for (int r = topRow_; r < rows() && acc < h; ++r) {
        const int rh = rowHeightPx(r);
        if (rh > 0 && y < acc + rh)
            return r;
        acc += rh;
    }
    return -1;
}

bool FlexGrid::cellAt(const QPoint& pos, int* r, int* c) const
{
    // A single pixel is mirrored with width - 1 - x. In a viewport of 300, pixel 259 becomes 40,
    // the first logical pixel of the column that physicalX places at 200 to 259.
    const int lx = layoutDirection() == Qt::RightToLeft ? viewport()->width() - 1 - pos.x() : pos.x();
    const int rr = rowAtY(pos.y());
    const int cc = colAtLogicalX(lx);
    // Both results are written even when the position misses the grid; mouseMoveEvent relies on
    // the -1 it then finds.
    if (r) *r = rr;
    if (c) *c = cc;
    return rr >= 0 && cc >= 0;
}

// The column whose trailing edge can be dragged at this position, or -1. It works over the fixed
// rows alone, so a drag in the body stays a selection.
int FlexGrid::colBorderAt(const QPoint& pos) const
{
    if (pos.y() >= fixedRowsHeightPx())
        return -1;
    const int lx = layoutDirection() == Qt::RightToLeft ? viewport()->width() - 1 - pos.x() : pos.x();
    int found = -1;
    for (int c = 0; c < cols(); ++c) {
        const int w = colWidthPx(c);
        if (w == 0)
            continue;
        const int edge = logicalColX(c) + w;
        // The search goes on after a hit, so the last match wins. With edges at 100 and 102 and
        // the pointer at 101, the second column is taken, and one that was made very narrow can be
        // widened again.
        if (std::abs(lx - edge) <= resizeGripPx)
            found = c;
    }
    return found;
}

int FlexGrid::rowPos(int r) const
{
    if (r < 0 || r >= rows())
        return 0;
    int y = 0;
    if (r < fixedRows_) {
        for (int i = 0; i < r; ++i)
            y += rowHeightPx(i);
    } else if (r >= topRow_) {
        y = fixedRowsHeightPx();
        for (int i = topRow_; i < r; ++i)
            y += rowHeightPx(i);
    } else {
        y = fixedRowsHeightPx();
        for (int i = r; i < topRow_; ++i)
            y -= rowHeightPx(i);
    }
    return y * twipsPerPixel;
}

// Tells whether the row starts within the viewport; one cut off by the lower edge counts as
// visible.
bool FlexGrid::rowIsVisible(int r) const
{
    if (r < 0 || r >= rows())
        return false;
    if (r < fixedRows_)
        return true;
    if (r < topRow_)
        return false;
    const int h = viewport()->height();
    int y = fixedRowsHeightPx();
    for (int i = topRow_; i < r; ++i) {
        y += rowHeightPx(i);
        if (y >= h)
            return false;
    }
    return y < h;
}

// The distance from the left side of the viewport in both reading directions, in twips like
// cellTop.
int FlexGrid::cellLeft() const
{
    return physicalX(logicalColX(col_), colWidthPx(col_)) * twipsPerPixel;
}

int FlexGrid::cellTop() const { return rowPos(row_); }
int FlexGrid::cellWidth() const { return colWidth(col_); }
int FlexGrid::cellHeight() const { return rowHeight(row_); }

// ---------------------------------------------------------------- drawing

void FlexGrid::requestPaint()
{
    if (redraw_)
        viewport()->update();
    else
        paintPending_ = true;
}

void FlexGrid::setRedraw(bool on)
{
    redraw_ = on;
    if (on) {
        // Scroll bars put off by changes made in between are settled first, so the repaint starts
        // from a valid top row.
        if (scrollBarsDirty_)
            updateScrollBars();
        paintPending_ = false;
        viewport()->update();
    }
}

void FlexGrid::refresh()
{
    if (scrollBarsDirty_)
        updateScrollBars();
    if (redraw_)
        viewport()->update();
}

QColor FlexGrid::shownBackColor(int r, int c) const
{
    if (const int back = model_.backColor(r, c))
        return toQColor(back);
    const bool fixed = r < fixedRows_ || c < fixedCols_;
    // A fixed colour of 0 is black, but toQColor reads 0 as "none", so 1 is passed, a black with
    // the faintest trace of red.
    return fixed ? toQColor(backColorFixed_ ? backColorFixed_ : 1) : QColor(Qt::white);
}

// Starts from the given font and replaces the parts the cell has set. Bold is always taken from
// the cell, so a bold base font does not carry over.
QFont FlexGrid::cellFont(int r, int c, const QFont& base) const
{
    QFont f = base;
    if (model_.hasFont(r, c)) {
        const FlexCellFont cf = model_.font(r, c);
        if (!cf.name.isEmpty())
            f.setFamily(cf.name);
        if (cf.size > 0)
            f.setPointSizeF(cf.size);
    }
    f.setBold(model_.bold(r, c));
    return f;
}

// Works out what a cell shows and how: the single-line text, its font, the part that fits, and the
// alignment. Painting, tool tip and drawnText share this result, so the tip appears for exactly
// the texts that are drawn cut. A cell outside the grid gives the default CellText.
FlexGrid::CellText FlexGrid::cellText(int r, int c) const
{
    CellText t;
    if (r < 0 || c < 0 || r >= rows() || c >= cols())
        return t;
    t.whole = oneLine(model_.text(r, c));
    t.font = cellFont(r, c, font());
    t.direction = layoutDirection();
    // Measured as the painter of the grid's viewport measures: the cell's font on that device.
    const QFontMetrics metrics(t.font, viewport());
    t.wholeWidth = metrics.horizontalAdvance(t.whole);
    // The same margin that paintCell takes off on both sides; the two must agree, or a text judged
    // to fit would be clipped.
    t.room = std::max(0, colWidthPx(c) - 2 * textMarginPx);
    t.shown = fittedText(t.whole, metrics, t.room, t.direction);

    const int a = colAlign_[c];
    int horiz;   // 0 start of reading, 1 centre, 2 end of reading
    int vert;    // 0 top, 1 centre, 2 bottom
    if (a == flexAlignGeneral) {
        horiz = looksNumeric(t.whole) ? 2 : 0;
        vert = 1;
    } else {
        // The number holds three groups of three: 7 gives horizontal 2 and vertical 1, the end of
        // reading and centred in height. That is the right side in a left-to-right grid and the
        // left side in a right-to-left one.
        horiz = a / 3;
        vert = a % 3;
    }
    const bool rtl = t.direction == Qt::RightToLeft;
    // The sides are already turned for the direction here. Without AlignAbsolute Qt would mirror
    // left and right once more when painting from right to left.
    t.alignment = Qt::AlignAbsolute | (vert == 0 ? Qt::AlignTop : vert == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    if (horiz == 1)
        t.alignment |= Qt::AlignHCenter;
    else if ((horiz == 0) != rtl)
        t.alignment |= Qt::AlignLeft;
    else
        t.alignment |= Qt::AlignRight;
    return t;
}

QString FlexGrid::drawnText(int r, int c) const
{
    return cellText(r, c).shown;
}

void FlexGrid::paintCell(QPainter& p, int r, int c, const QRect& rect) const
{
    const bool fixed = r < fixedRows_ || c < fixedCols_;
    p.fillRect(rect, shownBackColor(r, c));
    p.setPen(fixed ? fixedLineColor : gridLineColor);
    // A cell draws its lower line and the line at its end of reading, no others, so neighbours
    // share one line and borders don't double.
    p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    if (layoutDirection() == Qt::RightToLeft)
        p.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    else
        p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());

    if (model_.text(r, c).isEmpty())
        return;
    // Whole or cut, the text is drawn in one paragraph direction, the grid's, so a cut text keeps
    // the order and places its beginning has in the whole text.
    const CellText t = cellText(r, c);
    const int fore = model_.foreColor(r, c);
    p.setPen(fore ? toQColor(fore) : QColor(Qt::black));
    p.setFont(t.font);
    p.setLayoutDirection(t.direction);
    // The last pixel row is left out because the grid line runs there.
    p.drawText(rect.adjusted(textMarginPx, 0, -textMarginPx, -1), int(t.alignment), t.shown);
}

// Shows the full text of a cell whose text is drawn cut, and hides a tip left from another cell
// otherwise.
void FlexGrid::showCutTextTip(const QPoint& viewportPos, const QPoint& globalPos)
{
    int r = -1, c = -1;
    if (cellAt(viewportPos, &r, &c)) {
        const CellText t = cellText(r, c);
        if (t.cut()) {
            const QRect column = colRectPx(c);
            const QRect cell(column.x(), rowPos(r) / twipsPerPixel, column.width(), rowHeightPx(r));
            // The model's own text is shown, line breaks included. Converting it from plain text
            // keeps a "<" in a cell from being read as markup, and the cell rectangle makes Qt
            // drop the tip once the pointer leaves the cell.
            QToolTip::showText(globalPos, Qt::convertFromPlainText(model_.text(r, c)), viewport(), cell);
            return;
        }
    }
    QToolTip::hideText();
}

void FlexGrid::paintEvent(QPaintEvent*)
{
    // Must come first: after rows or columns were removed, topRow_ and hOffsetPx_ may still belong
    // to the old shape.
    if (scrollBarsDirty_)
        updateScrollBars();
    paintPending_ = false;
    QPainter p(viewport());
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    p.fillRect(QRect(0, 0, vw, vh), emptyAreaColor);

    const int fixedW = fixedColsWidthPx();
    const int fixedH = fixedRowsHeightPx();

    // Rows on screen: the fixed ones, then from TopRow on, hidden rows skipped.
    struct Band { int row, y, h; };
    QVector<Band> bands;
    int y = 0;
    for (int r = 0; r < fixedRows_; ++r) {
        const int h = rowHeightPx(r);
        if (h > 0)
            bands.push_back({r, y, h});
        y += h;
    }
    y = fixedH;
    for (int r = topRow_; r < rows() && y < vh; ++r) {
        const int h = rowHeightPx(r);
        if (h == 0)
            continue;
        bands.push_back({r, y, h});
        y += h;
    }

    // Paints a range of columns over the bands, clipped to a strip given in logical places. The
    // strip is mirrored like a column, so the same code serves both reading directions.
    auto paintColumns = [&](int cFrom, int cTo, const QRect& clipLogical) {
        QRect clip = clipLogical;
        clip.moveLeft(physicalX(clipLogical.left(), clipLogical.width()));
        p.setClipRect(clip);
        for (int c = cFrom; c < cTo; ++c) {
            const int w = colWidthPx(c);
            if (w == 0)
                continue;
            const int lx = logicalColX(c);
            // Skips columns wholly outside the strip. The + 1 is needed because QRect::right() is
            // the last pixel inside, not the edge after it.
            if (lx + w <= clipLogical.left() || lx >= clipLogical.right() + 1)
                continue;
            const int px = physicalX(lx, w);
            for (const Band& b : bands)
                paintCell(p, b.row, c, QRect(px, b.y, w, b.h));
        }
    };
    // The scrolling columns are clipped to the room beside the fixed ones, so a half-scrolled
    // column can't paint over them.
    paintColumns(fixedCols_, cols(), QRect(fixedW, 0, std::max(0, vw - fixedW), vh));
    paintColumns(0, fixedCols_, QRect(0, 0, std::min(fixedW, vw), vh));
    p.setClipping(false);

    // A thin focus frame on the current cell; the program draws the rest through cell colours.
    if (hasFocus() && row_ >= fixedRows_ && col_ >= fixedCols_ && row_ < rows() && col_ < cols()
        && row_ >= topRow_) {
        const int w = colWidthPx(col_), h = rowHeightPx(row_);
        const int top = rowPos(row_) / twipsPerPixel;
        if (w > 0 && h > 0 && top < vh) {
            QPen pen(Qt::DotLine);
            pen.setColor(Qt::gray);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // QPainter draws a rectangle's outline one pixel beyond its width and height, so one
            // less keeps the frame inside the cell.
            p.drawRect(QRect(physicalX(logicalColX(col_), w), top, w - 1, h - 1));
        }
    }
}

void FlexGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The size decides how many rows fit and how far the columns reach, so top row and ranges are
    // settled at once and not by the timer.
    updateScrollBars();
}

// ---------------------------------------------------------------- keys

bool FlexGrid::event(QEvent* e)
{
    // Tab and Shift+Tab belong to the grid (they move the current cell), not to the focus chain.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Called directly because QWidget::event would use the key to move the focus before
            // keyPressEvent saw it.
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool FlexGrid::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        showCutTextTip(help->pos(), help->globalPos());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// Sends KeyDown, then moves the current cell, then sends KeyPress, so a KeyPress handler already
// finds the new cell. The event is accepted even if the key did nothing, so it does not travel on
// to the parent.
void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    QPointer<FlexGrid> self(this);
    int shift = shiftBits(e->modifiers());
    // Backtab stands for Shift+Tab; the bit is set here so that the Tab step goes backwards even
    // if the modifier is not reported.
    if (e->key() == Qt::Key_Backtab)
        shift |= flexkey::ShiftMask;
    const int code = keyCodeOf(e);
    if (code != 0) {
        int keyCode = code;
        const int r0 = row_, c0 = col_;
        emit KeyDown(keyCode, shift);
        if (!self)
            return;
        // A handler that moved the current cell itself has handled the key.
        if (keyCode != 0 && row_ == r0 && col_ == c0)
            handleNavigationKey(keyCode, shift);
        if (!self)
            return;
    }
    int ascii = keyAsciiOf(e);
    if (ascii != 0)
        emit KeyPress(ascii);
    e->accept();
}

void FlexGrid::keyReleaseEvent(QKeyEvent* e)
{
    // A held key makes Qt send release events between the repeats; these are swallowed, so KeyUp
    // comes once, when the key is really let go.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    int keyCode = keyCodeOf(e);
    if (keyCode != 0)
        emit KeyUp(keyCode, shiftBits(e->modifiers()));
    e->accept();
}

// The first row with a height, starting with from itself and going by step, or -1 when the
// scrolling rows end. A start already outside them gives -1 at once, which is how arrow keys stop
// at the ends.
int FlexGrid::nextVisibleRow(int from, int step) const
{
    for (int r = from; r >= fixedRows_ && r < rows(); r += step)
        if (rowHeight(r) > 0)
            return r;
    return -1;
}

int FlexGrid::nextVisibleCol(int from, int step) const
{
    for (int c = from; c >= fixedCols_ && c < cols(); c += step)
        if (colWidth(c) > 0)
            return c;
    return -1;
}

// The last row that shows in full below the fixed ones, or topRow_ if not even that one fits.
int FlexGrid::lastRowOnPage() const
{
    const int vh = viewport()->height();
    int y = fixedRowsHeightPx();
    int last = topRow_;
    for (int r = topRow_; r < rows(); ++r) {
        y += rowHeightPx(r);
        if (y > vh)
            break;
        last = r;
    }
    return last;
}

// Finds the target cell for a key and moves there as the user. True means the key is one of the
// grid's, even if there was nowhere to go; -1 in r or c marks "no target".
bool FlexGrid::handleNavigationKey(int keyCode, int shift)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool ctrl = shift & flexkey::CtrlMask;
    const int c0 = std::max(col_, fixedCols_);
    int r = -1, c = -1;
    switch (keyCode) {
    case flexkey::Up:
        r = nextVisibleRow(row_ - 1, -1);
        c = c0;
        break;
    case flexkey::Down:
        r = nextVisibleRow(std::max(row_ + 1, fixedRows_), +1);
        c = c0;
        break;
    case flexkey::Left:
    case flexkey::Right: {
        // Left and right mean screen directions, so in a right-to-left grid the Left key goes to
        // the next higher column.
        const int step = ((keyCode == flexkey::Right) != rtl) ? +1 : -1;
        r = row_ < fixedRows_ ? nextVisibleRow(fixedRows_, +1) : row_;
        // From a fixed column either arrow enters the first visible scrolling column.
        c = col_ < fixedCols_ ? nextVisibleCol(fixedCols_, +1) : nextVisibleCol(col_ + step, step);
        break;
    }
    case flexkey::Tab: {
        const int step = (shift & flexkey::ShiftMask) ? -1 : +1;
        r = row_ < fixedRows_ ? nextVisibleRow(fixedRows_, +1) : row_;
        c = col_ < fixedCols_ ? nextVisibleCol(fixedCols_, +1) : nextVisibleCol(col_ + step, step);
        // Tab on the last visible column goes on to the first one of the next visible row, and
        // Shift+Tab does the reverse. At the very last cell no such row is found, c stays -1 and
        // the cell does not move.
        if (c < 0 && r >= 0) {           // across the row end
            const int r2 = nextVisibleRow(r + step, step);
            if (r2 >= 0) {
                r = r2;
                c = step > 0 ? nextVisibleCol(fixedCols_, +1) : nextVisibleCol(cols() - 1, -1);
            }
        }
        break;
    }
    case flexkey::Home:
        r = ctrl ? nextVisibleRow(fixedRows_, +1) : row_;
        c = nextVisibleCol(fixedCols_, +1);
        break;
    case flexkey::End:
        r = ctrl ? nextVisibleRow(rows() - 1, -1) : row_;
        c = nextVisibleCol(cols() - 1, -1);
        break;
    case flexkey::PageDown:
    case flexkey::PageUp: {
        const int step = keyCode == flexkey::PageDown ? +1 : -1;
        // One row less than a full page: with rows 1 to 5 in full view, PageDown moves by 4, from
        // row 1 to row 5. The minimum of 1 lets the key still work when a single row fills the
        // view.
        const int page = std::max(1, lastRowOnPage() - topRow_);
        int target = std::max(row_, fixedRows_);
        // Counts visible rows alone and stops at the last one it can reach, so a short rest is
        // still travelled.
        for (int moved = 0; moved < page;) {
            const int nxt = nextVisibleRow(target + step, step);
            if (nxt < 0)
                break;
            target = nxt;
            ++moved;
        }
        // If no step was possible, target may still be a hidden row; then the nearest visible row
        // is taken, first in the direction of travel and then the other way.
        r = nextVisibleRow(target, step) >= 0 ? target : nextVisibleRow(target, -step);
        c = c0;
        break;
    }
    default:
        return false;
    }
    // Home and End without Ctrl keep the current row, which may be a fixed one; such a target is
    // dropped here.
    if (r < 0 || c < 0 || r < fixedRows_)
        return true;
    moveTo(r, c, MoveBy::User);
    return true;
}

// ---------------------------------------------------------------- mouse

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();   // viewport coordinates
    if (e->button() != Qt::LeftButton)
        return;
    suppressClick_ = false;
    const int border = colBorderAt(pos);
    if (border >= 0) {
        resizingCol_ = border;
        resizeStartX_ = pos.x();
        resizeStartWidth_ = colWidthPx(border);
        return;
    }
    int r, c;
    if (!cellAt(pos, &r, &c))
        return;
    if (r >= fixedRows_ && c >= fixedCols_) {
        moveTo(r, c, MoveBy::User);
        selecting_ = true;
        selectingRows_ = false;
    } else if (r >= fixedRows_ && fixedCols_ < cols()) {
        // A fixed column selects the whole row.
        moveTo(r, fixedCols_, MoveBy::User);
        // Must follow moveTo, which shrinks the selection to the current cell.
        setSelection(r, cols() - 1);
        selecting_ = true;
        selectingRows_ = true;
    } else if (c >= fixedCols_ && fixedRows_ < rows()) {
        // A fixed row selects the whole column, without scrolling.
        moveTo(fixedRows_, c, MoveBy::Code);
        // selecting_ is not set here, so dragging on after a column was chosen leaves the
        // selection as it is.
        setSelection(rows() - 1, c);
    }
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();   // viewport coordinates
    if (resizingCol_ >= 0) {
        int dx = pos.x() - resizeStartX_;
        // In a right-to-left grid the trailing edge is the left one, so moving left widens the
        // column.
        if (layoutDirection() == Qt::RightToLeft)
            dx = -dx;
        // Computed from the width at the press and not from the last move, so rounding can't add
        // up over the drag. Dragging past the start gives 0 and hides the column.
        setColWidth(resizingCol_, std::max(0, resizeStartWidth_ + dx) * twipsPerPixel);
        // Done at once so the scroll range follows the drag.
        updateScrollBars();
        return;
    }
    if (!(e->buttons() & Qt::LeftButton)) {
        viewport()->setCursor(colBorderAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    if (!selecting_)
        return;
    int r, c;
    cellAt(pos, &r, &c);
    // This also catches the -1 that cellAt gives for a position outside the rows; the column test
    // below does the same for c.
    if (r < fixedRows_)
        return;
    if (selectingRows_)
        setSelection(r, cols() - 1);
    else if (c >= fixedCols_)
        setSelection(r, c);
}

// Ends a drag and reports it: ColumnResized first if a border was moved, then MouseUp, then Click
// for the left button.
void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QPointer<FlexGrid> self(this);
    const QPoint pos = e->position().toPoint();   // viewport coordinates
    if (resizingCol_ >= 0) {
        const int c = resizingCol_;
        // Cleared before the signal, so a handler finds the resize already over.
        resizingCol_ = -1;
        suppressClick_ = true;          // a border drag is no click on a cell
        emit ColumnResized(c);
        if (!self)
            return;
    }
    selecting_ = false;
    selectingRows_ = false;
    // Buttons are numbered 1, 2 and 4 for left, right and middle; another button is sent as 0. The
    // position goes out in twips.
    int button = 0;
    if (e->button() == Qt::LeftButton) button = 1;
    else if (e->button() == Qt::RightButton) button = 2;
    else if (e->button() == Qt::MiddleButton) button = 4;
    emit MouseUp(button, shiftBits(e->modifiers()), pos.x() * twipsPerPixel, pos.y() * twipsPerPixel);
    if (!self)
        return;
    if (e->button() == Qt::LeftButton && !suppressClick_)
        emit Click();
    if (self)
        suppressClick_ = false;
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Qt sends one more release after a double click; the flag keeps that release from giving a
    // second Click, while MouseUp is still sent.
    suppressClick_ = true;
    emit DblClick();
}

void FlexGrid::wheelEvent(QWheelEvent* e)
{
    // Left to the window, which scrolls the grid under the pointer by pages.
    e->ignore();
}

// ---------------------------------------------------------------- focus

void FlexGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
    emit GotFocus();
}

// Validate comes before LostFocus, and its handler may delete the grid, hence the test between the
// two. The repaint removes the focus frame.
void FlexGrid::focusOutEvent(QFocusEvent* e)
{
    QPointer<FlexGrid> self(this);
    QAbstractScrollArea::focusOutEvent(e);
    emit Validate();
    if (!self)
        return;
    viewport()->update();
    emit LostFocus();
}

} // namespace platform
