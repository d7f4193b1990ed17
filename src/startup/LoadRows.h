#pragma once
// The main grid's rows made from the loaded lines: a row's cells are made when the row is first
// shown or touched, so the texts of the rows nobody looks at are never made.
#include "startup/LoadRecords.h"

#include "model/MainRowCells.h"
#include "platform/FlexGridModel.h"

struct MainGridState;

namespace startup::detail {

struct MainRows {
    platform::FlexRowMaker make;    // writes row r from line r - 1 of the grid's lines
    platform::FlexRowTexts texts;   // what make writes into the columns asked for
};

// The rows of g's lines, each shown with ctx (its shade and mark taken from its line), the
// fixed column with fixedBack; an amount that is no number shows its stored text.
MainRows mainRows(const MainGridState& g, model::MainRowContext ctx, int fixedBack,
                  const StoredAmountTextsById& storedTexts);

} // namespace startup::detail
