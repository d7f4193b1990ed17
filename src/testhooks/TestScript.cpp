// The run of a test script: its actions read from the file, tried at each tick until done, and
// the waits and refusals they end in; the actions themselves are in the Script*Acts, ScriptReads
// and ScriptWaits files.
#include "testhooks/TestScript.h"

#include "platform/Clock.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "shell/Settling.h"
#include "shell/TestGates.h"
#include "shell/frmMain.h"
#include "startup/StartupController.h"
#include "testhooks/ScriptWindows.h"
#include "testhooks/ShownCharts.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <cstdio>

namespace testhooks {

namespace {

// How long one action may wait for its window, field or page: 10 s, or DUNMAR_SCRIPT_LIMIT_MS
// on a machine too busy for that.
int actionLimitMs()
{
    // Read once, at the first call; an unset, non-numeric, zero or negative value falls back to
    // 10000.
    static const int limit = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("DUNMAR_SCRIPT_LIMIT_MS", &ok);
        return ok && ms > 0 ? ms : 10000;
    }();
    return limit;
}

} // namespace

// Gives null when there is no script to run. Otherwise the runner is a child of the window, which
// deletes it, so the caller does not own it.
TestScript* TestScript::startFromEnvironment(frmMain& window, const QStringList& arguments)
{
    // Comes before the look for a script, so the clock is set up in a run without one too.
    platform::clock::startFromEnvironment();
    const QString path = qEnvironmentVariable("DUNMAR_TEST_SCRIPT");
    if (path.isEmpty())
        return nullptr;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    // One script file can serve both roles: with a first argument that starts with "new" only the
    // "second:" lines count, else only the "first:" lines. Lines with neither prefix, blank ones
    // included, are skipped.
    const bool second = !arguments.isEmpty() && arguments.first().startsWith(QLatin1String("new"));
    const QString role = second ? QStringLiteral("second:") : QStringLiteral("first:");
    QStringList actions;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.startsWith(role))
            continue;
        const QString action = line.mid(role.size()).trimmed();
        // Known before the run starts, so that the end of the load already sees it.
        if (action == QLatin1String("stay") && !second)
            startup::StartupController::install(window).stayAfterLoad = true;
        else
            actions << action;
    }
    // A script whose only line is "first: stay" ends here with an empty list: the flag is set, but
    // no runner is made.
    return actions.isEmpty() ? nullptr : new TestScript(window, actions);
}

TestScript::TestScript(frmMain& window, const QStringList& actions)
    : QObject(&window), w(window), m_actions(actions)
{
    setObjectName(QStringLiteral("testScript"));
    // Draws made before this call are not known to shownChart(), so the watch starts before any
    // action runs.
    script::watchShownCharts();
    if (auto* widths = w.findChild<QTimer*>(QStringLiteral("timerColWidth"))) {
        connect(widths, &QTimer::timeout, this, [this] {
            if (w.grid.isLoaded && !w.grid.openDBisBusy)
                ++m_loadedWidthTicks;
        });
    }
    w.installEventFilter(this);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
    // The first action has no predecessor to restart this clock, so its time limit counts from
    // here.
    m_since.start();
}

// Runs an act from the event loop instead of inside tick(), so that an act which opens a modal
// dialog does not keep tick() from returning; later ticks then go on in the dialog's own event
// loop and can work in it.
void TestScript::post(std::function<void()> act)
{
    // Ends the loop in tick(): the action after this one is not tried before a later tick.
    m_posted = true;
    ++m_actsPosted;
    QTimer::singleShot(0, this, [self = QPointer<TestScript>(this), act = std::move(act)] {
        --self->m_actsPosted;
        // The modal dialog open at the start is noted, null when there is none, for actUnderWay()
        // to tell it from one the act opens itself.
        self->m_actsUnderWay << QPointer<QWidget>(QApplication::activeModalWidget());
        act();
        // The act may have closed and deleted the main window, and this runner with it; no member
        // may be touched then.
        if (!self)
            return;
        // Acts nest: one started inside another's dialog ends before the outer one, so the last
        // entry is the one that belongs to this act.
        self->m_actsUnderWay.removeLast();
        self->m_actEndedAtTick = self->m_ticks;
    });
}

void TestScript::stop(const QString& action)
{
    const QString message = QStringLiteral("script: cannot ") + action;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    platform::appendToMessageLog(QStringLiteral("script"), message);
    // Emptying the list also ends the loop in tick(), which calls this in the middle of its pass.
    m_actions.clear();
    m_timer.stop();
    shell::releaseAllGates();   // no work waits for a script that has stopped
}

void TestScript::tick()
{
    // An action that lets the event loop run lets the timer fire again; without this guard the
    // same action would be tried a second time inside itself.
    if (m_inTick)
        return;
    m_inTick = true;
    ++m_ticks;
    m_posted = false;
    // Actions that are done without posting anything follow one another in the same tick.
    while (!m_actions.isEmpty() && !m_posted) {
        const QString action = m_actions.first();
        // Only the first space splits: "click frmA/cmd B" gives the verb "click" and the argument
        // "frmA/cmd B".
        const QString verb = action.section(QLatin1Char(' '), 0, 0);
        const QString arg = action.section(QLatin1Char(' '), 1);
        m_waitingFor.clear();
        m_refusal.clear();
        const Step step = tryAction(verb, arg);
        // A waiting action stays first in the list and is tried again from the start at the next
        // tick, so handlers must bear being repeated. "wait" has no limit here, or "wait 15000"
        // would be given up at 10000 ms.
        if (step == Step::Wait && (verb == QLatin1String("wait")
                                   || m_since.elapsed() < actionLimitMs()))
            break;
        // A step that is still Wait here has outlived its limit, and is reported as given up
        // rather than refused.
        if (step != Step::Done) {
            stop(action + (step == Step::Refused ? QStringLiteral(": refused (%1)")
                                                       .arg(m_refusal.isEmpty() ? QStringLiteral("a word or argument it does not take")
                                                                                : m_refusal)
                                                 : QStringLiteral(": gave up after %1 ms waiting for %2")
                                                       .arg(actionLimitMs())
                                                       .arg(m_waitingFor.isEmpty() ? QStringLiteral("its state")
                                                                                   : m_waitingFor)));
            break;
        }
        m_actions.removeFirst();
        ++m_actionSerial;
        m_since.start();
        // These belong to one action only. Were m_dialogSeen left set, a second "open" would count
        // as done before its dialog had shown.
        m_dialogSeen = m_webAsked = m_webAnswered = m_webLinksPending = m_webLinksAsked = false;
        m_webFailure.clear();
    }
    if (m_actions.isEmpty())
        m_timer.stop();
    m_inTick = false;
}

bool TestScript::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first show sets a valid size, so hiding and showing the window later does not
    // change it.
    if (watched == &w && event->type() == QEvent::Show && !m_firstShownSize.isValid())
        m_firstShownSize = w.size();
    return QObject::eventFilter(watched, event);
}

bool TestScript::ready() const
{
    return notReadyReason().isEmpty();
}

QString TestScript::notReadyReason() const
{
    // Timer3 ends the start-up by giving the grid the focus, which would close an open editor.
    if (!w.isVisible())
        return QStringLiteral("the main window to show");
    if (w.Timer3->isActive())
        return QStringLiteral("the start-up to end (Timer3)");
    if (w.Timer4->isActive())
        return QStringLiteral("the start-up to end (Timer4)");
    // Asked before isLoaded, so that a load in progress is named as such and not as a missing
    // file.
    if (w.grid.openDBisBusy)
        return QStringLiteral("the load of the file to end (openDBisBusy)");
    if (!w.grid.isLoaded)
        return QStringLiteral("a file to be loaded (isLoaded)");
    return {};
}

TestScript::Step TestScript::waitFor(const QString& what) const
{
    // The text reaches the user only if the action runs out of time; tick() clears it before each
    // try.
    m_waitingFor = what;
    return Step::Wait;
}

TestScript::Step TestScript::waitForWidget(const QString& name) const
{
    return waitFor(QStringLiteral("a widget or window named \"%1\" (none found, or not of the kind the action needs)").arg(name));
}

TestScript::Step TestScript::refuse(const QString& why) const
{
    m_refusal = why;
    return Step::Refused;
}

QWidget* TestScript::widgetNamed(const QString& name, script::Use use, Step& otherwise) const
{
    const script::Found found = script::findWidget(name, use);
    // Set even when the widget is found, so callers use it only when the result is null or of the
    // wrong kind. A disabled widget under Use::Act gives null and Wait, so the script waits for it
    // to be enabled; a clash gives Refused, which ends the run.
    otherwise = found.clash.isEmpty() ? waitForWidget(name) : refuse(found.clash);
    return found.widget();
}

TestScript::Step TestScript::waitForReady() const
{
    const QString notReady = notReadyReason();
    if (!notReady.isEmpty())
        return waitFor(notReady);
    return waitFor(QStringLiteral("a modal dialog to close (\"%1\" is open)")
                       .arg(QApplication::activeModalWidget() ? QApplication::activeModalWidget()->windowTitle()
                                                              : QString()));
}

bool TestScript::actUnderWay() const
{
    // The last act started is still being handled (it yielded to the event loop meanwhile),
    // unless it waits for the user in a modal dialog it opened, or at a gate a test holds.
    if (m_actsUnderWay.isEmpty() || shell::workWaitsAtGate())
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    // An act begun with no modal dialog that then opens one is not under way, so the next act can
    // work in that dialog. An act begun inside that dialog and still running there is under way,
    // as the same dialog is active.
    return !modal || modal == m_actsUnderWay.last();
}

bool TestScript::settled(const QWidget& widget) const
{
    // A tick may run in the same pass of the event loop as the act before it, once that act has
    // returned: a dialog it closed has not yet returned to the code that opened it, and what the
    // act queued has not run. The next tick comes after them.
    if (m_ticks <= m_actEndedAtTick + 1) {
        // An act that ended with m_ticks at 7 still holds back tick 8; tick 9 is the first that
        // can pass.
        m_waitingFor = QStringLiteral("the last act's queued work to run (the next tick)");
        return false;
    }
    if (const QString unsettled = shell::unsettledReason(widget); !unsettled.isEmpty()) {
        m_waitingFor = QStringLiteral("\"%1\" to settle: %2").arg(widget.window()->objectName(), unsettled);
        return false;
    }
    // The main grid must also wait for the start-up and the load to end; other widgets need only
    // be settled themselves.
    if (&widget == w.msfgMain && !ready()) {
        m_waitingFor = notReadyReason();
        return false;
    }
    return true;
}

TestScript::Step TestScript::tryAction(const QString& verb, const QString& arg)
{
    // Verbs that share a handler, such as "type" and "key" or "hold" and "release", are told apart
    // there by the action's verb.
    static const QHash<QString, Verb> verbs{
        {QStringLiteral("dump"), &TestScript::dumpWindow},
        {QStringLiteral("grid"), &TestScript::dumpGrid},
        {QStringLiteral("text"), &TestScript::dumpText},
        {QStringLiteral("geometry"), &TestScript::writeGeometry},
        {QStringLiteral("chart"), &TestScript::writeChartGeometry},
        {QStringLiteral("place"), &TestScript::writePlace},
        {QStringLiteral("shot"), &TestScript::writeShot},
        {QStringLiteral("tip"), &TestScript::writeToolTip},
        {QStringLiteral("screen"), &TestScript::writeScreen},
        {QStringLiteral("screens"), &TestScript::writeScreens},
        {QStringLiteral("property"), &TestScript::waitForProperty},
        {QStringLiteral("click"), &TestScript::clickWidget},
        {QStringLiteral("menu"), &TestScript::chooseMenuItem},
        {QStringLiteral("focus"), &TestScript::giveFocus},
        {QStringLiteral("type"), &TestScript::pressKeys},
        {QStringLiteral("key"), &TestScript::pressKeys},
        {QStringLiteral("close"), &TestScript::closeWindow},
        {QStringLiteral("open"), &TestScript::acceptFileDialog},
        {QStringLiteral("answer"), &TestScript::answerNextMessage},
        {QStringLiteral("word"), &TestScript::writeCommandWord},
        {QStringLiteral("cell"), &TestScript::makeCellCurrent},
        {QStringLiteral("dblclick"), &TestScript::doubleClick},
        {QStringLiteral("mark"), &TestScript::clickMark},
        {QStringLiteral("select"), &TestScript::selectLines},
        {QStringLiteral("window"), &TestScript::waitForWindow},
        {QStringLiteral("loaded"), &TestScript::waitForLoad},
        {QStringLiteral("gone"), &TestScript::waitUntilGone},
        {QStringLiteral("waitfile"), &TestScript::waitForFile},
        {QStringLiteral("wait"), &TestScript::waitMs},
        {QStringLiteral("hold"), &TestScript::holdOrReleaseGate},
        {QStringLiteral("release"), &TestScript::holdOrReleaseGate},
        {QStringLiteral("reload"), &TestScript::reloadFile},
        {QStringLiteral("fail"), &TestScript::throwDbFailure},
        {QStringLiteral("printto"), &TestScript::printNextTo},
        {QStringLiteral("browse"), &TestScript::browsePage},
        {QStringLiteral("page"), &TestScript::tryWebAction},
        {QStringLiteral("js"), &TestScript::tryWebAction},
        {QStringLiteral("waitpage"), &TestScript::tryWebAction},
    };
    // The acts: each starts once the one before it has been handled.
    static const QSet<QString> acts{
        QStringLiteral("click"), QStringLiteral("menu"),     QStringLiteral("focus"),  QStringLiteral("type"),
        QStringLiteral("key"),   QStringLiteral("word"),     QStringLiteral("cell"),   QStringLiteral("dblclick"),
        QStringLiteral("mark"),  QStringLiteral("select"),   QStringLiteral("reload"), QStringLiteral("fail"),
        QStringLiteral("browse"), QStringLiteral("close")};
    const auto found = verbs.constFind(verb);
    if (found == verbs.constEnd())
        return Step::Refused;
    // This wait counts towards the action's own time limit. Verbs outside the set, such as "wait"
    // and "answer", go ahead while an act is still being handled.
    if (acts.contains(verb) && actUnderWay())
        return waitFor(QStringLiteral("the act before it to be handled (it is still under way)"));
    // The argument "yes C:/a b" gives first "yes" and rest "C:/a b"; with a single word, rest is
    // empty.
    const Action action{verb, arg, arg.section(QLatin1Char(' '), 0, 0), arg.section(QLatin1Char(' '), 1)};
    return (this->*found.value())(action);
}

} // namespace testhooks
