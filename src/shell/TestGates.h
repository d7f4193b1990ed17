#pragma once
// For test runs: named points that a piece of work passes, on any thread. While a test script
// holds a gate the work waits at it, so that a test can look at the program in the middle of
// that work (the match search's wait window, for one); once released the work goes on. Nothing
// holds a gate unless a test does.
#include <QString>

#include <functional>

class QObject;

namespace shell {

void holdGate(const QString& name);
void releaseGate(const QString& name);
void releaseAllGates();
// Returns at once unless the gate is held; then when it is released.
void passGate(const QString& name);
// Whether a test holds the gate now.
bool gateHeld(const QString& name);
// For work on the window thread that waits at a gate with the window alive: returns at once
// unless the gate is held; else processes events until it is released or stop() holds.
void waitAtGate(const QString& name, const std::function<bool()>& stop);
// Some work waits at a held gate now (in passGate, waitAtGate or afterGate).
bool workWaitsAtGate();
// For work on the window thread, which must not wait: calls then() now unless the gate is held,
// else from context's event loop once it is released (not at all when context is gone first).
void afterGate(const QString& name, QObject* context, std::function<void()> then);

} // namespace shell