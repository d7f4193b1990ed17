/*
 * Cuts a wanted window rectangle to the free area's size, then shifts it inside.
 */
#include "consolidation/ScreenFit.h"

#include <algorithm>

namespace consolidation {

QRect fitOnScreen(const QRect& wanted, const QRect& available)
{
    if (available.isEmpty())
        return wanted;
    const int w = std::min(wanted.width(), available.width());
    const int h = std::min(wanted.height(), available.height());
    // Cut first, w leaves a valid range: area 0 to 1000, w 400, x 900 gives 600.
    const int x = std::clamp(wanted.x(), available.left(), available.left() + available.width() - w);
    const int y = std::clamp(wanted.y(), available.top(), available.top() + available.height() - h);
    return {x, y, w, h};
}

} // namespace consolidation
