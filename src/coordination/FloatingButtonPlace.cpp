/*
 * Tries each wanted corner in order and returns the first spot where the button lies wholly inside
 * the window and touches no kept-clear rectangle. Each row is exhausted, including sideways moves,
 * before the next is tried, so y only ever comes from a wanted corner.
 */
#include "coordination/FloatingButtonPlace.h"

#include <cstdlib>
#include <optional>

namespace coordination {

QPoint floatingButtonPlace(const QVector<QPoint>& wanted, const QSize& size,
                           const QVector<QRect>& keepClear, const QRect& within)
{
    for (const QPoint& place : wanted) {
        const auto fits = [&](int left) {
            const QRect button(QPoint(left, place.y()), size);
            if (!within.contains(button))
                return false;
            for (const QRect& r : keepClear)
                if (button.intersects(r))
                    return false;
            return true;
        };
        if (fits(place.x()))
            return place;
        // The places beside each rectangle kept clear, the nearest first.
        std::optional<int> best;
        for (const QRect& r : keepClear) {
            // QRect::right() is the last pixel inside, hence the +1: beside x 100 to 149, a button
            // 30 wide gets left 154 or 66, both leaving 4 free pixels.
            for (const int left : {r.right() + 1 + kFloatingButtonGap, r.left() - kFloatingButtonGap - size.width()}) {
                // The strict comparison keeps the earlier candidate on a tie.
                if (fits(left) && (!best || std::abs(left - place.x()) < std::abs(*best - place.x())))
                    best = left;
            }
        }
        if (best)
            return QPoint(*best, place.y());
    }
    return wanted.isEmpty() ? QPoint() : wanted.first();
}

} // namespace coordination
