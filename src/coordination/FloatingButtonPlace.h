#pragma once
// Where the floating find-matches button stands on the coordination screen: at its own place, or,
// where it would stand over something to keep clear (the marked rows' totals and counts, the
// strip's controls), at the nearest place beside it in the same row, or else in a further row,
// within the window, that stands over none of them.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

namespace coordination {

// The gap, in pixels, kept between the button and what it is moved beside.
inline constexpr int kFloatingButtonGap = 4;

// wanted: the button's top-left corners in the order of preference, its own place first; size:
// the button's; keepClear: what it must not stand over; within: the window's rectangle (all in
// the window's pixels). Returns the first wanted place when no row has room.
QPoint floatingButtonPlace(const QVector<QPoint>& wanted, const QSize& size,
                           const QVector<QRect>& keepClear, const QRect& within);

} // namespace coordination
