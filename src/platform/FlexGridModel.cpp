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
    if (cols != cols_) {
        // The maker writes rows of the present shape: its rows are made before it changes.
        for (int r = 0; r < rows_ && nWaiting_ > 0; ++r)
            if (!rowIsMade(r))
                makeRow(r);
    }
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
    if (!waiting_.isEmpty()) {
        for (int r = rows; r < rows_; ++r)
            nWaiting_ -= waiting_[r];
        waiting_.resize(rows, 0);
    }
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
    if (!waiting_.isEmpty())
        waiting_.insert(row, 0);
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
    if (!waiting_.isEmpty()) {
        nWaiting_ -= waiting_[row];
        waiting_.remove(row);
    }
    rekeyFonts(row, -1);
    --rows_;
}

void FlexGridModel::clearRow(int r)
{
    const qsizetype at = index(r, 0);
    std::fill_n(text_.begin() + at, cols_, QString());
    std::fill_n(back_.begin() + at, cols_, 0);
    std::fill_n(fore_.begin() + at, cols_, 0);
    std::fill_n(bold_.begin() + at, cols_, 0);
}

void FlexGridModel::setRowMaker(int first, int last, FlexRowMaker maker)
{
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (waiting_.size() != rows_)
        waiting_.resize(rows_, 0);
    const quint8 wait = maker ? 1 : 0;
    for (int r = first; r <= last; ++r) {
        clearRow(r);
        nWaiting_ += wait - waiting_[r];
        waiting_[r] = wait;
    }
    if (maker)
        maker_ = std::move(maker);
    if (nWaiting_ == 0) {
        waiting_.clear();
        maker_ = {};
    }
}

void FlexGridModel::makeRow(int r) const
{
    // The row counts as made before the maker writes it, so its writes go straight in.
    waiting_[r] = 0;
    --nWaiting_;
    auto* self = const_cast<FlexGridModel*>(this);
    if (nWaiting_ > 0) {
        maker_(*self, r);
        return;
    }
    waiting_.clear();
    const FlexRowMaker last = std::move(self->maker_);
    self->maker_ = {};
    last(*self, r);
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
