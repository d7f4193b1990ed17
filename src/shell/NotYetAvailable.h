#pragma once
#include <QString>

namespace globals {

// Tells the user plainly that a command or window is not yet available in this program.
void notYetAvailable(const QString& what);

} // namespace globals
