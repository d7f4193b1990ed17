#pragma once
// The start-up tests' name for the shared test folders (tests/support/TestEnv.h).
#include "support/TestEnv.h"

using StartupTestEnv = testsupport::TestEnv;
