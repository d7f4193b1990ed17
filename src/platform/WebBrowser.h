#pragma once
// Opening a web address in the desktop's browser. The program does not wait for the browser and
// does not learn whether it started.
#include <QUrl>

#include <functional>

namespace platform {

// Hands address to the desktop's browser. In a test run (DUNMAR_MESSAGE_LOG set) the address is
// written to the message log as "<pid>\tbrowser\t<address>" instead.
void openWebPage(const QUrl& address);

// Tests: receives the addresses instead of the browser; an empty function restores it.
void setWebPageOpener(std::function<void(const QUrl&)> opener);

} // namespace platform
