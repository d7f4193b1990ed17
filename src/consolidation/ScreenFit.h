#pragma once
// Where a window goes on a screen: no larger than the screen's free area and wholly inside it.
#include <QRect>

namespace consolidation {

// The window wanted, shrunk to the free area where it is larger, and moved into it where it
// would stand out (a window that already lies inside keeps its place).
QRect fitOnScreen(const QRect& wanted, const QRect& available);

} // namespace consolidation
