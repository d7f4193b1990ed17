// Linked into every test program. Run by ctest directly, without the test command (scripts/test
// sets DUNMAR_SCRIPT_LIMIT_MS for the machine), a test program finds no limit: it sets its own
// default before main, so that the program runs it starts and the scripts it runs in its own
// process give each action the time that its own waits take (the program alone would give 10 s).
#include "support/TestWaits.h"

#include <QByteArray>

#include <cstdlib>

namespace {

[[maybe_unused]] const bool limitSet = [] {
    return ::setenv("DUNMAR_SCRIPT_LIMIT_MS", QByteArray::number(testsupport::defaultWaitLimitMs).constData(),
                    0) == 0;
}();

} // namespace
