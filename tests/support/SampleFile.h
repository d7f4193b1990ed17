#pragma once
// The sample business file of samples/sample.sql, for tests that show a realistic window.
#include <QString>

namespace testsupport {

// The text of samples/sample.sql; empty when it cannot be read.
QString sampleSql();
// The same with its two damaged lines mended, as the second copy leaves them: the line without
// an amount (confirm 3377) gets 1250 in, the line without a date (confirm 3388) 2024-03-22.
QString mendedSampleSql();

} // namespace testsupport
