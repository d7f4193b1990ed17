#include "platform/FlexGridModel.h"

#include <algorithm>

namespace platform {

namespace {
template <typename T>
QVector<T> reshaped(const QVector<T>& old, int oldRows, int oldCols, int rows, int cols,
                    const T& fill)
{
    QVector<T> out(qsizetype(rows) * cols, fill);
    const int r = std::min(rows, oldRows), c = std::min(cols, oldCols);
    for (int i = 0; i < r; ++i)
        std::copy_n(old.constData() + qsizetype(i) * oldCols, c, out.data() + qsizetype(i) * cols);
    return out;
}
} // namespace

void FlexGridModel::resize(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (cols == cols_) {
        const qsizetype n = qsizetype(rows) * cols;
        text_.resize(n);
        back_.resize(n, 0);
        fore_.resize(n, 0);
        bold_.resize(n, 0);
    } else {
        text_ = reshaped(text_, rows_, cols_, rows, cols, QString());
        back_ = reshaped(back_, rows_, cols_, rows, cols, quint32(0));
        fore_ = reshaped(fore_, rows_, cols_, rows, cols, quint32(0));
        bold_ = reshaped(bold_, rows_, cols_, rows, cols, quint8(0));
    }
    rowHeight_.resize(rows, -1);
    if (!fonts_.isEmpty()) {
        QHash<qsizetype, FlexCellFont> kept;
        for (auto it = fonts_.cbegin(); it != fonts_.cend(); ++it) {
            const int r = int(it.key() / cols_), c = int(it.key() % cols_);
            if (r < rows && c < cols)
                kept.insert(qsizetype(r) * cols + c, it.value());
        }
        fonts_ = kept;
    }
    rows_ = rows;
    cols_ = cols;
}

void FlexGridModel::insertRow(int row)
{
    row = std::clamp(row, 0, rows_);
    const qsizetype at = index(row, 0);
    text_.insert(at, cols_, QString());
    back_.insert(at, cols_, 0);
    fore_.insert(at, cols_, 0);
    bold_.insert(at, cols_, 0);
    rowHeight_.insert(row, -1);
    rekeyFonts(row, +1);
    ++rows_;
}

void FlexGridModel::removeRow(int row)
{
    if (row < 0 || row >= rows_)
        return;
    const qsizetype at = index(row, 0);
    text_.remove(at, cols_);
    back_.remove(at, cols_);
    fore_.remove(at, cols_);
    bold_.remove(at, cols_);
    rowHeight_.remove(row);
    rekeyFonts(row, -1);
    --rows_;
}

void FlexGridModel::rekeyFonts(int rowFrom, int rowShift)
{
    if (fonts_.isEmpty())
        return;
    QHash<qsizetype, FlexCellFont> moved;
    for (auto it = fonts_.cbegin(); it != fonts_.cend(); ++it) {
        const int r = int(it.key() / cols_), c = int(it.key() % cols_);
        if (r < rowFrom)
            moved.insert(it.key(), it.value());
        else if (rowShift < 0 && r == rowFrom)
            continue;                                   // the removed row
        else
            moved.insert(qsizetype(r + rowShift) * cols_ + c, it.value());
    }
    fonts_ = moved;
}

void FlexGridModel::setFontName(int r, int c, const QString& name)
{
    FlexCellFont& f = fonts_[index(r, c)];
    f.name = name;
    if (f.name.isEmpty() && f.size <= 0)
        fonts_.remove(index(r, c));
}

void FlexGridModel::setFontSize(int r, int c, double points)
{
    FlexCellFont& f = fonts_[index(r, c)];
    f.size = points > 0 ? points : 0;
    if (f.name.isEmpty() && f.size <= 0)
        fonts_.remove(index(r, c));
}

} // namespace platform
