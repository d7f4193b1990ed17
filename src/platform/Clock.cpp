/*
 * Gives a fixed moment while a valid one is set, else the system time moved by a whole number of
 * days.
 */
#include "platform/Clock.h"

namespace platform::clock {

namespace {
QDateTime& fixedSlot()
{
    static QDateTime t;
    return t;
}
// Days added to the system clock (DUNMAR_TODAY).
qint64& dayShift()
{
    static qint64 days = 0;
    return days;
}
} // namespace

QDateTime now()
{
    return fixedSlot().isValid() ? fixedSlot() : QDateTime::currentDateTime().addDays(dayShift());
}
QDate today() { return now().date(); }
void setNow(const QDateTime& fixed) { fixedSlot() = fixed; }

void startFromEnvironment()
{
    const QDate day = QDate::fromString(qEnvironmentVariable("DUNMAR_TODAY"), Qt::ISODate);
    // On 10 March, a variable naming 15 March of that year gives 5; an earlier day gives a
    // negative shift.
    if (day.isValid())
        dayShift() = QDate::currentDate().daysTo(day);
}

} // namespace platform::clock
