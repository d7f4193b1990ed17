#include "app/LastGuard.h"

#include "model/ExitStatus.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "shell/frmMain.h"

#include <cstdio>
#include <cstdlib>

namespace app {

namespace {
constexpr int kEscapedExitCode = int(model::ExitStatus::Failed);

// What keeps the main window drawn, and laid out, behind the guard's message.
bool onlyDraws(QEvent::Type type)
{
    switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Expose:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::WinIdChange:
    case QEvent::PlatformSurface:
    case QEvent::ZOrderChange:
        return true;
    default:
        return false;
    }
}
} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString GuardedApplication::escapedFailureText(const std::exception* e)
{
    const auto* db = dynamic_cast<const platform::DbError*>(e);
    const QString why = db ? platform::dbFailureText(*db) + QLatin1Char('.')
                           : QStringLiteral("אירעה תקלה פנימית בתוכנה.");
    return QStringLiteral("לא ניתן היה להשלים את הפעולה: ") + why + QLatin1Char('\n')
           + QStringLiteral("התוכנה תיסגר עכשיו, בלי לכתוב דבר נוסף לקובץ.");
}

void GuardedApplication::keepRunningWhileEnding(QObject* object)
{
    if (object)
        m_keptRunning.append(object);
}

void GuardedApplication::endAfterEscape(const std::exception* e)
{
    // A failure met while the message of an earlier one is shown ends the process at once.
    if (!m_ending) {
        m_ending = true;
        stopUserWork();
        model::writeLog(QStringLiteral("lastGuard"),
                          QStringLiteral("escaped: ") + (e ? QString::fromUtf8(e->what()) : QStringLiteral("?")));
        platform::msgBox(escapedFailureText(e), platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         platform::errorTitle, true);
    }
    endNow();
}

void GuardedApplication::stopUserWork()
{
    // Nothing more is read from or written to a user's file: a handler that still ran would
    // fail at its first statement, before it could write.
    platform::Connection::stopUserFileWork();
    if (m_window)
        m_window->processEnding = true;
    // The orderly shut-down writes the settings and the file: a signal now ends at once.
    platform::processes::callOnTerminationSignal(this, [this] { endNow(); });
}

void GuardedApplication::endNow()
{
    if (m_window && m_window->endProcess)
        m_window->endProcess(kEscapedExitCode);
    platform::Mailbox::closeAll();
    model::closeLogFile();
    std::fflush(nullptr);
    std::_Exit(kEscapedExitCode);
}

bool GuardedApplication::heldWhileEnding(QObject* receiver, const QEvent* event) const
{
    if (!m_window || onlyDraws(event->type()))
        return false;
    for (const QObject* o = receiver; o; o = o->parent()) {
        for (const QPointer<QObject>& kept : m_keptRunning)
            if (kept == o)
                return false;
        if (o == m_window)
            return true;
    }
    return false;
}

void GuardedApplication::runGuarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        endAfterEscape(&e);
    } catch (...) {
        endAfterEscape(nullptr);
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // Behind the guard's message nothing of the main window acts: not its cells' handlers on a
    // change of the focus, not its timers, not a word of another program.
    if (m_ending && heldWhileEnding(receiver, event))
        return true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        endAfterEscape(&e);
    } catch (...) {
        endAfterEscape(nullptr);
    }
}

} // namespace app
