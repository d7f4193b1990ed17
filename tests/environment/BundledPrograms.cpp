/*
 * Dispatches by comparing the name the process was started under with each table entry in order,
 * the first exact match taking over the process's arguments and exit code.
 */
#include "environment/BundledPrograms.h"

#include <cstdio>
#include <cstring>

namespace testenvironment {

int runBundledProgram(std::span<const BundledProgram> programs, int argc, char** argv)
{
    // With argc 0 there may be no name to read, so an empty one is used.
    const char* called = argc > 0 ? argv[0] : "";
    // "bin/tst_addline" becomes "tst_addline"; a name without a slash is kept whole.
    if (const char* slash = std::strrchr(called, '/'))
        called = slash + 1;
    for (const BundledProgram& program : programs) {
        if (std::strcmp(program.name, called) == 0)
            return program.main(argc, argv);
    }
    std::fprintf(stderr, "%s holds the test programs below; run one by its own name in the program folder:\n",
                 called);
    for (const BundledProgram& program : programs)
        std::fprintf(stderr, "  %s\n", program.name);
    return 2;
}

} // namespace testenvironment
