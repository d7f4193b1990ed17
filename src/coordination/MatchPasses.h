#pragma once
// The conditions of the five passes of the match proposals, shared by the matcher and by the
// row-by-row scan it is checked against.
#include "coordination/MatchProposals.h"

namespace coordination {

constexpr int kMatchPasses = 5;

// Passes 1, 3 and 4 look within the date window and need a bank reference; 2 and 5 take the
// bank row's own day.
bool isWindowedPass(int pass);

// Whether a line (with the last n characters of its reference) and a bank row (with its bank
// reference) meet the condition of the pass (1 to 5); dates, marks and flags are the caller's.
bool meetsPassCondition(int pass, const MatchRow& line, const QString& lineTail,
                        const MatchRow& bank, const QString& bankReference);

} // namespace coordination
