#pragma once
// The one place that says what today is and what time it is; tests can set both.
#include <QDate>
#include <QDateTime>

namespace platform::clock {

QDate today();
QDateTime now();
// Fixes the clock at the given moment (tests); an invalid value returns to the system clock.
void setNow(const QDateTime& fixed);
// For tests only: when DUNMAR_TODAY holds a date (YYYY-MM-DD), the clock runs on from that day
// (the time of day stays the system's). Nothing happens without the variable or with a text
// that is not a date.
void startFromEnvironment();

} // namespace platform::clock
