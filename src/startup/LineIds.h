#pragma once
// Every line is found again by its id alone (the repairs, the reset marker, the grid): a file
// whose lines table holds an id that is not a whole number, or an id that two lines share, is
// refused before anything is written to it.
#include "platform/SqlIdentifier.h"

#include <QString>

namespace platform {
class Connection;
}

namespace startup {

// Empty when every line of `table` has an id of its own that is a whole number; else the
// message that refuses the file (an id that stands twice is named), the count written to the
// trace.
QString lineIdsRefusal(platform::Connection& cn, const platform::TableName& table);

} // namespace startup
