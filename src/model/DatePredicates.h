#pragma once
// The conditions on a line's [date] that every reset-line query uses, so the loader and the
// grid agree on which lines count as dated and which lie on or before a date. A stored date may
// carry a time part ("2024-03-02 00:00:00"): only its first ten characters are compared.
#include <QString>

namespace maingrid {

// A line with a date: isdate() accepts ISO text (with or without a time part), exactly the
// dates the loader reads.
inline constexpr QLatin1String datedLine{"isdate([date])"};

// A dated line on or before the bound ISO date (one parameter, "yyyy-MM-dd"). The cheap text
// comparison comes first, so isdate() runs only on the lines it lets through.
inline constexpr QLatin1String datedOnOrBefore{"substr([date],1,10)<=? AND isdate([date])"};

} // namespace maingrid
