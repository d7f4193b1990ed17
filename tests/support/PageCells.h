#pragma once
// The text a report page's cell shows: its HTML without tags and non-breaking-space entities,
// trimmed.
#include <QString>

namespace testsupport {

QString pageCellText(const QString& html);

} // namespace testsupport
