#include "platform/Clock.h"

namespace platform::clock {

namespace {
QDateTime& fixedSlot()
{
    static QDateTime t;
    return t;
}
} // namespace

QDateTime now() { return fixedSlot().isValid() ? fixedSlot() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setNow(const QDateTime& fixed) { fixedSlot() = fixed; }

} // namespace platform::clock
