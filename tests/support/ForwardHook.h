#pragma once
// Hooking a page's notifier to its forwarder as the owner's timer does in the program.
#include <limits>

class clsForward;

namespace testsupport {

// Tries to hook the button of the page that f is attached to until the page lets it, within the
// tests' wait limit (or that many tries); false when it never did.
bool hookWithRetries(clsForward& f, int tries = std::numeric_limits<int>::max());

} // namespace testsupport
