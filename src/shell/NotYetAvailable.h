#pragma once
#include <QString>

namespace shell {

// Tells the user plainly that a command is not yet available in this program. `command` is the
// command in the user's words: the caption of its menu item or button ("&" marks are dropped).
void notYetAvailable(const QString& command);

} // namespace shell