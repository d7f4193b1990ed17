#include "shell/TestGates.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QWaitCondition>

namespace globals {

namespace {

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

} // namespace globals
