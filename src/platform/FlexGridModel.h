#pragma once
// The cells of a FlexGrid in flat arrays: one entry per cell for text, colours and bold, and a
// sparse table for the rare per-cell font name or size. No object per cell, so a grid of
// 100,000 rows fills in a few hundred milliseconds at most.
//
// Colours are kept as the grid's colour numbers (red + 256 * green + 65536 * blue); 0 means
// "the default colour" (white back / black text for data cells, BackColorFixed for fixed ones).
#include <QHash>
#include <QString>
#include <QVector>

namespace platform {

struct FlexCellFont {
    QString name;       // empty: the grid's font family
    double size = 0;    // 0: the grid's font size (points)
};

class FlexGridModel {
public:
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Changes the shape, keeping every cell that stays inside it.
    void resize(int rows, int cols);
    // Inserts an empty row before `row` (0..rows()); removes one row.
    void insertRow(int row);
    void removeRow(int row);

    bool contains(int r, int c) const { return r >= 0 && c >= 0 && r < rows_ && c < cols_; }
    qsizetype index(int r, int c) const { return qsizetype(r) * cols_ + c; }

    const QString& text(int r, int c) const { return text_[index(r, c)]; }
    void setText(int r, int c, const QString& t) { text_[index(r, c)] = t; }
    int backColor(int r, int c) const { return int(back_[index(r, c)]); }
    void setBackColor(int r, int c, int color) { back_[index(r, c)] = quint32(color); }
    int foreColor(int r, int c) const { return int(fore_[index(r, c)]); }
    void setForeColor(int r, int c, int color) { fore_[index(r, c)] = quint32(color); }
    bool bold(int r, int c) const { return bold_[index(r, c)] != 0; }
    void setBold(int r, int c, bool b) { bold_[index(r, c)] = b ? 1 : 0; }

    // Row heights as set, in twips; -1 = the default height.
    int storedRowHeight(int r) const { return rowHeight_[r]; }
    void setStoredRowHeight(int r, int twips) { rowHeight_[r] = twips; }

    // Per-cell fonts (sparse): an absent entry is the grid's own font.
    FlexCellFont font(int r, int c) const { return fonts_.value(index(r, c)); }
    bool hasFont(int r, int c) const { return !fonts_.isEmpty() && fonts_.contains(index(r, c)); }
    void setFontName(int r, int c, const QString& name);
    void setFontSize(int r, int c, double points);

private:
    void rekeyFonts(int rowFrom, int rowShift);

    int rows_ = 0;
    int cols_ = 0;
    QVector<QString> text_;
    QVector<quint32> back_;
    QVector<quint32> fore_;
    QVector<quint8> bold_;
    QVector<qint32> rowHeight_;
    QHash<qsizetype, FlexCellFont> fonts_;
};

} // namespace platform
