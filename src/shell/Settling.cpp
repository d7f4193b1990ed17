/*
 * Keeps a window's settled state in a named child object, created on first use and destroyed with
 * the window. Setting a check or constructing a RefreshAhead writes to it, while isSettled and
 * unsettledReason only read it.
 */
#include "shell/Settling.h"

#include "shell/TestGates.h"

#include <QObject>
#include <QWidget>

namespace shell {

namespace {

const QString kStateName = QStringLiteral("settledState");

// Kept on the window as a child: its check and how many refreshes are ahead of it.
class SettledState : public QObject {
public:
    explicit SettledState(QWidget& window) : QObject(&window) { setObjectName(kStateName); }
    std::function<bool()> check;
    int refreshesAhead = 0;
};

SettledState* findState(const QWidget& window)
{
    return dynamic_cast<SettledState*>(window.findChild<QObject*>(kStateName, Qt::FindDirectChildrenOnly));
}

SettledState& stateOf(QWidget& window)
{
    SettledState* s = findState(window);
    return s ? *s : *new SettledState(window);
}

} // namespace

void setSettledCheck(QWidget& window, std::function<bool()> settled)
{
    stateOf(window).check = std::move(settled);
}

RefreshAhead::RefreshAhead(QWidget& window)
{
    // The state hangs on the very widget passed here, but unsettledReason looks on the top-level
    // window, so the mark counts only when window is one.
    SettledState& s = stateOf(window);
    ++s.refreshesAhead;
    m_state = &s;
}

RefreshAhead::~RefreshAhead()
{
    // m_state is null when the window went first, and the count went with it.
    if (auto* s = static_cast<SettledState*>(m_state.data()))
        --s->refreshesAhead;
}

QString unsettledReason(const QWidget& widget)
{
    // Asked first, so work held at a gate outweighs marks and checks that would otherwise report
    // the window as unsettled.
    if (workWaitsAtGate())
        return {};
    const SettledState* s = findState(*widget.window());
    if (!s)
        return {};
    if (s->refreshesAhead > 0)
        return QStringLiteral("%1 refresh(es) of the window ahead").arg(s->refreshesAhead);
    if (s->check && !s->check())
        return QStringLiteral("the window's own check: a load or refresh under way");
    return {};
}

bool isSettled(const QWidget& widget)
{
    return unsettledReason(widget).isEmpty();
}

} // namespace shell
