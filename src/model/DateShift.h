#pragma once
// Moving a date by whole months: the last day of a month lands on the last day of the target
// month; other days keep their day, limited to the target month's length.
#include <QDate>

namespace model {

QDate shiftDateByMonths(const QDate& d, int months);

} // namespace model