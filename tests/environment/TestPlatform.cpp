// Linked into every test program. Before main, the test program takes the tests' environment
// (TestEnvironment.h, the one ctest sets) where it is not set: run alone, without the test
// command and without a display (build/bin/tst_NAME), it runs offscreen as it does under ctest,
// rather than ending where Qt finds no display. A variable already set is kept, so that
// QT_QPA_PLATFORM=xcb shows a test's windows on a display.
#include "TestEnvironment.h"

#include <cstdlib>
#include <string>

namespace {

[[maybe_unused]] const bool environmentSet = [] {
    bool all = true;
    for (const char* entry : kTestEnvironment) {
        const std::string text(entry);
        const std::string::size_type equals = text.find('=');
        all = ::setenv(text.substr(0, equals).c_str(), text.substr(equals + 1).c_str(), 0) == 0 && all;
    }
    return all;
}();

} // namespace
