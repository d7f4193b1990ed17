// The script's waits and its controls of the run: window, loaded, gone, waitfile, wait, hold and
// release, reload, fail and printto.
#include "testhooks/TestScript.h"

#include "platform/Connection.h"
#include "shell/PagePrinting.h"
#include "shell/TestGates.h"
#include "shell/frmMain.h"
#include "testhooks/ScriptWindows.h"

#include <QFile>

namespace testhooks {

TestScript::Step TestScript::waitForWindow(const Action& a)
{
    // A window's title serves here as well as its objectName, but the WINDOW/NAME form does not;
    // hidden windows are passed over.
    return script::findWindow(a.arg) ? Step::Done : waitForWidget(a.arg);
}

TestScript::Step TestScript::waitForLoad(const Action&)
{
    return ready() ? Step::Done : waitForReady();
}

TestScript::Step TestScript::waitUntilGone(const Action& a)
{
    // Gone when nothing holds the name, however many held it.
    return script::findWindow(a.arg) || script::findWidget(a.arg, script::Use::Read).held
               ? waitFor(QStringLiteral("\"%1\" to go").arg(a.arg))
               : Step::Done;
}

TestScript::Step TestScript::waitForFile(const Action& a)
{
    return QFile::exists(a.arg) ? Step::Done : waitFor(QStringLiteral("the file %1").arg(a.arg));
}

TestScript::Step TestScript::waitMs(const Action& a)
{
    bool ok = false;
    const int ms = a.arg.toInt(&ok);
    if (!ok || ms < 0)
        return Step::Refused;
    // m_since restarts when the action before this one ends, so "wait 200" is done at the first
    // tick that finds 200 ms or more gone by. tick() exempts this verb from its time limit.
    return m_since.elapsed() >= ms ? Step::Done : Step::Wait;
}

TestScript::Step TestScript::holdOrReleaseGate(const Action& a)
{
    if (a.arg.isEmpty())
        return Step::Refused;
    if (a.verb == QLatin1String("hold"))
        shell::holdGate(a.arg);
    else
        shell::releaseGate(a.arg);
    return Step::Done;
}

TestScript::Step TestScript::reloadFile(const Action&)
{
    if (!ready())
        return waitForReady();
    // Posted, so the load runs from the event loop after this tick has returned, and the next
    // action is tried at a later tick.
    post([this] { w.openDB(true); });
    return Step::Done;
}

TestScript::Step TestScript::throwDbFailure(const Action& a)
{
    bool ok = false;
    const int code = a.arg.toInt(&ok);
    if (!ok || code <= 0)
        return Step::Refused;
    // Thrown when the event loop runs the act, not here: an exception passing through tick() would
    // leave m_inTick set, and every later tick would return at once.
    post([code] { throw platform::DbError(QStringLiteral("failure of the test script"), false, code); });
    return Step::Done;
}

TestScript::Step TestScript::printNextTo(const Action& a)
{
    if (a.arg.isEmpty())
        return Step::Refused;
    shell::printNextTo(a.arg);
    return Step::Done;
}

} // namespace testhooks
