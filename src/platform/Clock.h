#pragma once
// The one place that says what today is and what time it is; tests can set both.
#include <QDate>
#include <QDateTime>

namespace platform::clock {

QDate today();
QDateTime now();
// Fixes the clock at the given moment (tests); an invalid value returns to the system clock.
void setNow(const QDateTime& fixed);

} // namespace platform::clock
