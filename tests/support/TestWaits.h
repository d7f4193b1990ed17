#pragma once
// How long a test waits for a state: one limit for every wait of the tests, which the test command
// scales to the machine (scripts/test sets DUNMAR_SCRIPT_LIMIT_MS by the cores and the
// sanitizer, the same variable that gives the program's scripted actions their time). A wait
// ends as soon as its state holds: the limit only tells how long a state that never comes is
// waited for.
#include <QTest>

#include <functional>

namespace testsupport {

// The longest a test waits for one state (a window, a page, an answer, a file): the test
// command's DUNMAR_SCRIPT_LIMIT_MS, or 30 s where it is not set (ctest run directly).
int testWaitLimit();
// The longest a test waits for a whole run of the program (its start, its load and every
// scripted action, each of which may take the limit above): four times that limit.
int wholeRunLimit();

// Processes events until done() holds; false when it did not within testWaitLimit().
bool waitUntil(const std::function<bool()>& done);

} // namespace testsupport

// QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE with the tests' wait limit.
#define WAIT_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::testsupport::testWaitLimit())
#define WAIT_VERIFY2(expr, message) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, message, ::testsupport::testWaitLimit())
#define WAIT_COMPARE(actual, expected) \
    QTRY_COMPARE_WITH_TIMEOUT(actual, expected, ::testsupport::testWaitLimit())
