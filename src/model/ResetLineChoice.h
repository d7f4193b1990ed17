#pragma once
// The line a file without a reset marker gets as its reset line, from the user's answer to the
// question that asks for one: the first dated line, or the line a reset date names.
#include "platform/SqlIdentifier.h"

#include <QDate>
#include <QVariant>

#include <optional>

namespace platform {
class Connection;
}

namespace model {

// The id of the first dated line in line order; none when no line is dated.
std::optional<QVariant> firstDatedLineId(platform::Connection& cn, const platform::TableName& table);

struct ResetLineChoice {
    // The last line, in line order, dated on or before the date typed is the chosen line.
    enum class Found {
        OnTheDate,    // it is dated on the date typed
        Earlier,      // it is earlier: the reset date moves back to its date
        FirstLater,   // every line is later: the first line of the earliest date
        None,         // no line found
    };
    Found found = Found::None;
    QVariant id;   // the chosen line's
    // The reset date: the date typed, or the chosen line's date where it is Earlier or
    // FirstLater (the earliest date also when no line of it was found).
    QDate date;
};

// The line the typed date names (the queries in the order the answer needs them).
ResetLineChoice resetLineForDate(platform::Connection& cn, const platform::TableName& table, const QDate& typed);

} // namespace model
