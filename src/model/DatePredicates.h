#pragma once
// The conditions on a line's [date] that every reset-line query uses, so the loader and the
// grid agree on which lines count as dated and which lie on or before a date. A stored date may
// carry a time part ("2024-03-02 00:00:00"): only its first ten characters are compared.
#include <QString>

namespace model {

// A line with a date: isdate() accepts ISO text (with or without a time part), exactly the
// dates the loader reads. A plain "YYYY-MM-DD", the form the file keeps its dates in, passes
// isodate() and needs no slower test.
inline constexpr QLatin1String datedLine{
    "(CASE WHEN isodate([date]) THEN 1 ELSE isdate([date]) END)"};

// A dated line on or before the bound ISO date (one parameter, "yyyy-MM-dd"). The cheap text
// comparison comes first, so the date test runs only on the lines it lets through.
inline constexpr QLatin1String datedOnOrBefore{
    "substr([date],1,10)<=? AND (CASE WHEN isodate([date]) THEN 1 ELSE isdate([date]) END)"};

// The day a stored date names, for every range condition on lines: the column's first ten
// characters, so that "2024-03-02 00:00:00" lies on 2 March like "2024-03-02" and a range that
// ends on that day keeps it. Compare it with ISO days ("yyyy-MM-dd").
inline constexpr QLatin1String lineDay{"substr([date],1,10)"};

} // namespace model