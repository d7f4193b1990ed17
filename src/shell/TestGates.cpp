#include "shell/TestGates.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QSet>
#include <QWaitCondition>

namespace shell {

namespace {

constexpr int kGateLookMs = 20;

struct Gates {
    QMutex mutex;
    QWaitCondition released;
    QSet<QString> held;
};

Gates& gates()
{
    static Gates g;
    return g;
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
    while (gates().held.contains(name))
        gates().released.wait(&gates().mutex);
}

bool gateHeld(const QString& name)
{
    QMutexLocker lock(&gates().mutex);
    return gates().held.contains(name);
}

void afterGate(const QString& name, QObject* context, std::function<void()> then)
{
    if (!gateHeld(name)) {
        then();
        return;
    }
    QTimer::singleShot(kGateLookMs, context, [name, context, then = std::move(then)]() mutable {
        afterGate(name, context, std::move(then));
    });
}

} // namespace shell