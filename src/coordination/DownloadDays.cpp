/*
 * Leaves parsing, rounding and range checks to readTypedNumber, returning its verdict and value
 * unchanged.
 */
#include "coordination/DownloadDays.h"

namespace coordination {

DaysAnswer parseDownloadDays(const QString& text)
{
    const TypedNumber n = readTypedNumber(text, kMinDownloadDays, kMaxDownloadDays);
    return {n.verdict, n.value};
}

} // namespace coordination
