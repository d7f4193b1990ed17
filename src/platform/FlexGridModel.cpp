/*
 * Keeps a grid's cells row by row and fills waiting rows on demand. Touching a cell of a waiting
 * row runs the maker through makeRow, after which dropOldestMadeRows may put the longest-made
 * unwritten rows back to waiting. A change of shape must keep cells, heights, states, made order
 * and font keys in step. The two counters must agree with state_, because forgetMakerIfUnused
 * releases the maker once both are zero.
 */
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
    if (cols != cols_ && !state_.isEmpty()) {
        // The maker writes rows of the present shape: its rows are made before it changes, and
        // kept as ordinary rows.
        ++making_;
        // With making_ raised, makeRow drops nothing. Otherwise, past keptMadeRows rows, the first
        // ones made would be waiting again when the loop ends.
        for (int r = 0; r < rows_ && nWaiting_ > 0; ++r)
            if (!rowIsMade(r))
                makeRow(r);
        --making_;
        for (int r = 0; r < rows_; ++r)
            if (state_[r] == MadeByMaker)
                state_[r] = Ordinary;
        nMadeByMaker_ = 0;
        madeOrder_.clear();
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
    if (!state_.isEmpty()) {
        for (int r = rows; r < rows_; ++r) {
            nWaiting_ -= state_[r] == Waiting;
            nMadeByMaker_ -= state_[r] == MadeByMaker;
        }
        state_.resize(rows, Ordinary);
        std::erase_if(madeOrder_, [rows](int r) { return r >= rows; });
    }
    if (!fonts_.isEmpty()) {
        // Font keys are row * columns + column, so a new width changes them: for row 2, column 1,
        // going from 4 to 5 columns turns key 9 into 11. cols_ must still hold the old width here.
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
    forgetMakerIfUnused();
}

void FlexGridModel::insertRow(int row)
{
    row = std::clamp(row, 0, rows_);
    cells_.insert(cells_.begin() + row, RowCells());
    rowHeight_.insert(row, -1);
    if (!state_.isEmpty()) {
        state_.insert(row, Ordinary);
        for (int& r : madeOrder_)
            r += r >= row ? 1 : 0;
    }
    rekeyFonts(row, +1);
    ++rows_;
}

void FlexGridModel::removeRow(int row)
{
    if (row < 0 || row >= rows_)
        return;
    cells_.erase(cells_.begin() + row);
    rowHeight_.remove(row);
    if (!state_.isEmpty()) {
        nWaiting_ -= state_[row] == Waiting;
        nMadeByMaker_ -= state_[row] == MadeByMaker;
        state_.remove(row);
        // The entry goes before the shift, or the row below would move up onto the same number.
        std::erase(madeOrder_, row);
        for (int& r : madeOrder_)
            r -= r > row ? 1 : 0;
    }
    rekeyFonts(row, -1);
    --rows_;
    forgetMakerIfUnused();
}

void FlexGridModel::setRowMaker(int first, int last, FlexRowMaker maker, FlexRowTexts texts)
{
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (state_.size() != rows_)
        state_.resize(rows_, Ordinary);
    if (maker) {
        // The rows the old maker made outside the new one's rows stay as they are.
        for (int r : madeOrder_)
            if ((r < first || r > last) && state_[r] == MadeByMaker) {
                state_[r] = Ordinary;
                --nMadeByMaker_;
            }
        madeOrder_.clear();
    } else {
        std::erase_if(madeOrder_, [first, last](int r) { return r >= first && r <= last; });
    }
    const quint8 wait = maker ? Waiting : Ordinary;
    // Each row leaves the counter of its old state before its new state is counted, so rows that
    // were already waiting are not counted twice.
    for (int r = first; r <= last; ++r) {
        cells_[size_t(r)].reset();
        nWaiting_ -= state_[r] == Waiting;
        nMadeByMaker_ -= state_[r] == MadeByMaker;
        state_[r] = wait;
        nWaiting_ += wait == Waiting;
    }
    if (maker) {
        maker_ = std::move(maker);
        texts_ = std::move(texts);
    }
    forgetMakerIfUnused();
}

QStringList FlexGridModel::rowTexts(int r, int firstCol, int lastCol) const
{
    if (!rowIsMade(r) && texts_)
        return texts_(r, firstCol, lastCol);
    QStringList texts;
    texts.reserve(std::max(0, lastCol - firstCol + 1));
    for (int c = firstCol; c <= lastCol; ++c)
        texts << text(r, c);
    return texts;
}

void FlexGridModel::forgetMakerIfUnused()
{
    // While a maker runs its function object must survive, so nothing is released until making_ is
    // back at 0.
    if (making_ > 0 || nWaiting_ > 0 || nMadeByMaker_ > 0 || state_.isEmpty())
        return;
    state_.clear();
    madeOrder_.clear();
    maker_ = {};
    texts_ = {};
}

// A maker may read other waiting rows, which nests this call. A raised making_ stops keep() from
// turning the maker's own rows ordinary, and puts off dropping until the outermost call ends.
void FlexGridModel::makeRow(int r) const
{
    // The row counts as made before the maker writes it, so its writes go straight in.
    state_[r] = MadeByMaker;
    --nWaiting_;
    ++nMadeByMaker_;
    ++making_;
    maker_(*const_cast<FlexGridModel*>(this), r);
    --making_;
    madeOrder_.push_back(r);
    if (making_ == 0)
        const_cast<FlexGridModel*>(this)->dropOldestMadeRows();
}

void FlexGridModel::dropOldestMadeRows()
{
    // The newest entry is the row just made: it is never the one dropped.
    while (madeOrder_.size() > size_t(keptMadeRows)) {
        // After rows 0 to 2048 are made in turn, 2049 entries exceed 2048 and row 0 waits again.
        // Had it been written since, only its entry would go.
        const int r = madeOrder_.front();
        madeOrder_.pop_front();
        if (state_[r] != MadeByMaker)
            continue;
        cells_[size_t(r)].reset();
        state_[r] = Waiting;
        --nMadeByMaker_;
        ++nWaiting_;
    }
}

void FlexGridModel::rekeyFonts(int rowFrom, int rowShift)
{
    if (fonts_.isEmpty())
        return;
    // A second table is built because shifting in place could overwrite an entry not yet moved.
    // With 5 columns, inserting at row 1 moves row 3, column 2 from key 17 to 22.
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
    keep(r);
    FlexCellFont& f = fonts_[index(r, c)];
    f.name = name;
    if (f.name.isEmpty() && f.size <= 0)
        fonts_.remove(index(r, c));
}

void FlexGridModel::setFontSize(int r, int c, double points)
{
    keep(r);
    FlexCellFont& f = fonts_[index(r, c)];
    // Zero and negative sizes both mean the grid's own size; without a name either, the entry is
    // removed.
    f.size = points > 0 ? points : 0;
    if (f.name.isEmpty() && f.size <= 0)
        fonts_.remove(index(r, c));
}

} // namespace platform
