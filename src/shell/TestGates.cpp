/*
 * Holds work back at named gates until they are released. Work meets a gate in one of three ways:
 * passGate blocks its thread, waitAtGate keeps processing events, and afterGate looks again by
 * timer. They share one mutex-guarded set of held names, and each wait counts itself so that
 * workWaitsAtGate can report it.
 */
#include "shell/TestGates.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QSet>
#include <QWaitCondition>

#include <atomic>
#include <memory>

namespace shell {

namespace {

constexpr int kGateLookMs = 20;

struct Gates {
    QMutex mutex;
    QWaitCondition released;
    QSet<QString> held;
    std::atomic<int> waiting{0};   // pieces of work waiting at a held gate
};

Gates& gates()
{
    static Gates g;
    return g;
}

// One piece of work waiting at a gate, for as long as it lives.
class Waiting {
public:
    Waiting() { ++gates().waiting; }
    ~Waiting() { --gates().waiting; }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};

void lookAgainLater(const QString& name, QObject* context, std::function<void()> then,
                    std::shared_ptr<Waiting> waiting)
{
    QTimer::singleShot(kGateLookMs, context, [name, context, then = std::move(then), waiting]() mutable {
        if (gateHeld(name)) {
            // Handing waiting on keeps the count from dropping between two looks.
            lookAgainLater(name, context, std::move(then), std::move(waiting));
            return;
        }
        // The count drops before then runs, so the resumed work no longer counts as waiting.
        waiting.reset();
        then();
    });
}

} // namespace

void holdGate(const QString& name)
{
    QMutexLocker lock(&gates().mutex);
    gates().held.insert(name);
}

void releaseGate(const QString& name)
{
    QMutexLocker lock(&gates().mutex);
    gates().held.remove(name);
    gates().released.wakeAll();
}

void releaseAllGates()
{
    QMutexLocker lock(&gates().mutex);
    gates().held.clear();
    gates().released.wakeAll();
}

void passGate(const QString& name)
{
    QMutexLocker lock(&gates().mutex);
    if (!gates().held.contains(name))
        return;
    const Waiting waiting;
    // The wait gives up the mutex while it sleeps, so releaseGate can take it. A wake may be meant
    // for another gate, hence the loop.
    while (gates().held.contains(name))
        gates().released.wait(&gates().mutex);
}

bool gateHeld(const QString& name)
{
    QMutexLocker lock(&gates().mutex);
    return gates().held.contains(name);
}

void waitAtGate(const QString& name, const std::function<bool()>& stop)
{
    if (!gateHeld(name))
        return;
    const Waiting waiting;
    // The gate and stop are looked at again only after events have been processed.
    while (gateHeld(name) && !stop())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool workWaitsAtGate()
{
    return gates().waiting.load() > 0;
}

void afterGate(const QString& name, QObject* context, std::function<void()> then)
{
    // At an open gate then runs before afterGate returns, not from a timer.
    if (!gateHeld(name)) {
        then();
        return;
    }
    lookAgainLater(name, context, std::move(then), std::make_shared<Waiting>());
}

} // namespace shell
