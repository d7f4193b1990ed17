// A test bundle is one executable holding several test programs (scripts/test-bundle writes its
// source); each program is reached through a hard link named after it in the program folder.
#pragma once

#include <cstddef>
#include <span>

namespace testenvironment {

struct BundledProgram {
    const char* name;
    int (*main)(int argc, char** argv);
};

// Runs the program the executable was called by (the last part of argv[0]), with the arguments
// as given. Called by another name, it lists its programs and returns 2.
int runBundledProgram(std::span<const BundledProgram> programs, int argc, char** argv);

} // namespace testenvironment
