#include "coordination/DownloadDays.h"

#include <cmath>

namespace coordination {

DaysAnswer parseDownloadDays(const QString& text)
{
    DaysAnswer a;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return a;
    if (v < kMinDownloadDays || v > kMaxDownloadDays) {
        a.verdict = DaysVerdict::OutOfRange;
        return a;
    }
    a.verdict = DaysVerdict::Accepted;
    a.days = int(std::nearbyint(v));   // the default rounding mode rounds halves to even
    return a;
}

} // namespace coordination
