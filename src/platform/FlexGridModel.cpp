#include "platform/FlexGridModel.h"

#include <algorithm>

namespace platform {

const FlexGridModel::Cell& FlexGridModel::emptyCell()
{
    static const Cell empty;
    return empty;
}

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
    cells_.resize(size_t(rows));
    if (cols != cols_) {
        for (RowCells& row : cells_) {
            if (!row)
                continue;
            auto reshaped = std::make_unique<Cell[]>(size_t(cols));
            std::move(row.get(), row.get() + std::min(cols, cols_), reshaped.get());
            row = std::move(reshaped);
        }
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
    cells_.insert(cells_.begin() + row, RowCells());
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
    cells_.erase(cells_.begin() + row);
    rowHeight_.remove(row);
    if (!waiting_.isEmpty()) {
        nWaiting_ -= waiting_[row];
        waiting_.remove(row);
    }
    rekeyFonts(row, -1);
    --rows_;
}

void FlexGridModel::setRowMaker(int first, int last, FlexRowMaker maker)
{
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (waiting_.size() != rows_)
        waiting_.resize(rows_, 0);
    const quint8 wait = maker ? 1 : 0;
    for (int r = first; r <= last; ++r) {
        cells_[size_t(r)].reset();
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
