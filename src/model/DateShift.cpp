#include "model/DateShift.h"

namespace model {

QDate shiftDateByMonths(const QDate& d, int months)
{
    if (!d.isValid())
        return d;
    if (d.addDays(1).month() == d.month())
        return d.addMonths(months);   // Qt limits the day to the target month's length
    const QDate first(d.year(), d.month(), 1);
    return first.addMonths(months + 1).addDays(-1);
}

} // namespace model