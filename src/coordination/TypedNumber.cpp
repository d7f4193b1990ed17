/*
 * Parses typed text in three steps, number, bounds, then rounding; the first step that fails
 * decides the verdict.
 */
#include "coordination/TypedNumber.h"

#include <cmath>

namespace coordination {

TypedNumber readTypedNumber(const QString& text, int lower, int upper)
{
    TypedNumber a;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return a;
    if (v < lower || v > upper) {
        a.verdict = NumberVerdict::OutOfRange;
        return a;
    }
    a.verdict = NumberVerdict::Accepted;
    a.value = int(std::nearbyint(v));   // the default rounding mode rounds halves to even
    return a;
}

} // namespace coordination
