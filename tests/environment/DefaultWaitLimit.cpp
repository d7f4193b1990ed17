// Linked into every test program. Run by ctest directly, without the test command (scripts/test
// sets DUNMAR_SCRIPT_LIMIT_MS for the machine), a test program finds no limit: before main it
// sets the limit of its own waits (testWaitLimit), so that the program runs it starts and the
// scripts it runs in its own process give each action that time too (the program alone would
// give 10 s).
#include "support/TestWaits.h"

#include <QByteArray>

#include <cstdlib>

namespace {

[[maybe_unused]] const bool limitSet = [] {
    return ::setenv("DUNMAR_SCRIPT_LIMIT_MS", QByteArray::number(testsupport::testWaitLimit()).constData(), 0) == 0;
}();

} // namespace
