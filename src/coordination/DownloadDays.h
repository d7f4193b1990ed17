#pragma once
// The number of days of history the download agent fetches.
#include "coordination/TypedNumber.h"

namespace coordination {

constexpr int kMinDownloadDays = 10;
constexpr int kMaxDownloadDays = 90;

using DaysVerdict = NumberVerdict;
struct DaysAnswer {
    DaysVerdict verdict = DaysVerdict::NotANumber;
    int days = 0;   // when accepted: the number rounded half to even
};

// A typed answer: a number from 10 to 90 (both accepted) is taken, rounded half to even
// (45.5 gives 46, 46.5 gives 46).
DaysAnswer parseDownloadDays(const QString& text);

} // namespace coordination
