/*
 * Asks the forwarder to hook its button, pausing 25 ms after each refusal, until it agrees or the
 * tries or the time run out.
 */
#include "support/ForwardHook.h"

#include "platform/Lifetime.h"
#include "shell/clsForward.h"
#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QTest>

namespace testsupport {

bool hookWithRetries(clsForward& f, int tries)
{
    QDeadlineTimer limit(testWaitLimit());
    for (int i = 0; i < tries && !limit.hasExpired(); ++i) {
        int state = -1;
        const platform::Lifetime asking(nullptr);   // an answer after this try finds nothing
        f.hookButton(asking, [&state](bool hooked) { state = hooked ? 1 : 0; });
        // Silence ends the attempt at once; only a refusal is tried again.
        if (!waitUntil([&state] { return state != -1; }))
            return false;
        if (state == 1)
            return true;
        QTest::qWait(25);
    }
    return false;
}

} // namespace testsupport
