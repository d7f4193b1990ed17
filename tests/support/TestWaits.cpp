/*
 * Takes the wait limit from the environment once, at the first call; later changes to the variable
 * have no effect.
 */
#include "support/TestWaits.h"

#include <QtGlobal>

namespace testsupport {

int testWaitLimit()
{
    static const int limit = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("DUNMAR_SCRIPT_LIMIT_MS", &ok);
        // Unset, non-numeric, zero and negative values all give 30000.
        return ok && ms > 0 ? ms : 30000;
    }();
    return limit;
}

int wholeRunLimit()
{
    return 4 * testWaitLimit();
}

bool waitUntil(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, testWaitLimit());
}

} // namespace testsupport
