#pragma once
// The cells of a FlexGrid, row by row: a row whose cells were written holds one block of its
// cells (text, colours, bold); a row never written holds nothing and reads as empty cells with
// the default colours. A sparse table keeps the rare per-cell font name or size. A grid of
// 100,000 rows whose rows wait for their maker costs a pointer a row.
//
// Colours are kept as the grid's colour numbers (red + 256 * green + 65536 * blue); 0 means
// "the default colour" (white back / black text for data cells, BackColorFixed for fixed ones).
//
// Rows may also be left to a row maker: such a row's cells are made the first time any of its
// cells is read or written (painting reads only the rows on screen). A made row that nobody has
// written to since is the maker's and may be dropped again: only the keptMadeRows rows made last
// are kept, and an older one waits for the maker again, which makes it anew when it is next read
// (so a scroll through, or a dump of, a large grid keeps a bounded number of made rows). A write
// to a made row (text, colour, bold or font) keeps it from then on, as an ordinary row. Inserting
// or removing rows moves the waiting rows with them.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct FlexCellFont {
    QString name;       // empty: the grid's font family
    double size = 0;    // 0: the grid's font size (points)
};

class FlexGridModel;
// Writes the cells of one row into the model (the row's cells are empty when it is called).
using FlexRowMaker = std::function<void(FlexGridModel& model, int row)>;
// The texts the maker writes into columns firstCol .. lastCol of one row, without making it.
using FlexRowTexts = std::function<QStringList(int row, int firstCol, int lastCol)>;

class FlexGridModel {
public:
    // How many rows made by the maker and not written since are kept at most (several screens).
    static constexpr int keptMadeRows = 2048;

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Changes the shape, keeping every cell that stays inside it.
    void resize(int rows, int cols);
    // Inserts an empty row before `row` (0..rows()); removes one row.
    void insertRow(int row);
    void removeRow(int row);

    bool contains(int r, int c) const { return r >= 0 && c >= 0 && r < rows_ && c < cols_; }
    qsizetype index(int r, int c) const { return qsizetype(r) * cols_ + c; }

    // By value: reading a waiting row may drop another made row, and with it its cells.
    QString text(int r, int c) const { return cell(r, c).text; }
    void setText(int r, int c, const QString& t) { cellToWrite(r, c).text = t; }
    int backColor(int r, int c) const { return int(cell(r, c).back); }
    void setBackColor(int r, int c, int color) { cellToWrite(r, c).back = quint32(color); }
    int foreColor(int r, int c) const { return int(cell(r, c).fore); }
    void setForeColor(int r, int c, int color) { cellToWrite(r, c).fore = quint32(color); }
    bool bold(int r, int c) const { return cell(r, c).bold; }
    void setBold(int r, int c, bool b) { cellToWrite(r, c).bold = b; }

    // Empties the cells of rows first .. last and leaves them to `maker`; an empty maker only
    // empties them. There is one maker: a new one also makes the rows still waiting, and the
    // rows the old one made are kept as they are. `texts`, when given, tells the texts the
    // maker writes, so that they can be read without making the row (rowTexts).
    void setRowMaker(int first, int last, FlexRowMaker maker, FlexRowTexts texts = {});
    // The texts of columns firstCol .. lastCol of row r (inside the grid): those of a waiting
    // row from the maker's texts when it has them, without making the row.
    QStringList rowTexts(int r, int firstCol, int lastCol) const;
    // False while the row's cells wait for its maker.
    bool rowIsMade(int r) const { return r < 0 || r >= state_.size() || state_[r] != Waiting; }

    // Row heights as set, in twips; -1 = the default height.
    int storedRowHeight(int r) const { return rowHeight_[r]; }
    void setStoredRowHeight(int r, int twips) { rowHeight_[r] = twips; }

    // Per-cell fonts (sparse): an absent entry is the grid's own font.
    FlexCellFont font(int r, int c) const { return fonts_.value(index(r, c)); }
    bool hasFont(int r, int c) const { return !fonts_.isEmpty() && fonts_.contains(index(r, c)); }
    void setFontName(int r, int c, const QString& name);
    void setFontSize(int r, int c, double points);

private:
    struct Cell {
        QString text;
        quint32 back = 0;
        quint32 fore = 0;
        bool bold = false;
    };
    using RowCells = std::unique_ptr<Cell[]>;

    void rekeyFonts(int rowFrom, int rowShift);
    void makeRow(int r) const;
    void dropOldestMadeRows();
    // A made row written by anyone but the maker is kept from then on.
    void keep(int r)
    {
        if (making_ == 0 && r < state_.size() && state_[r] == MadeByMaker) {
            state_[r] = Ordinary;
            --nMadeByMaker_;
        }
    }
    void forgetMakerIfUnused();
    // A cell of a row that has been made; an empty cell for a row never written.
    const Cell& cell(int r, int c) const
    {
        if (!rowIsMade(r))
            makeRow(r);
        const RowCells& row = cells_[size_t(r)];
        return row ? row[c] : emptyCell();
    }
    Cell& cellToWrite(int r, int c)
    {
        if (!rowIsMade(r))
            makeRow(r);
        keep(r);
        RowCells& row = cells_[size_t(r)];
        if (!row)
            row = std::make_unique<Cell[]>(size_t(cols_));
        return row[c];
    }
    static const Cell& emptyCell();

    int rows_ = 0;
    int cols_ = 0;
    std::vector<RowCells> cells_;   // per row; empty while the row was never written
    QVector<qint32> rowHeight_;
    QHash<qsizetype, FlexCellFont> fonts_;
    // Per row, while any row waits for the maker or holds what it made (else empty): whether
    // the row waits, holds what the maker made and nobody wrote since, or is an ordinary row.
    enum RowState : quint8 { Ordinary = 0, Waiting = 1, MadeByMaker = 2 };
    mutable QVector<quint8> state_;
    mutable qsizetype nWaiting_ = 0;
    mutable qsizetype nMadeByMaker_ = 0;
    // The rows the maker made, oldest first (an entry whose row was written, removed or emptied
    // since is passed over); at most keptMadeRows entries.
    mutable std::deque<int> madeOrder_;
    mutable int making_ = 0;        // depth of maker calls under way
    FlexRowMaker maker_;
    FlexRowTexts texts_;
};

} // namespace platform
