#include "app/LastGuard.h"

#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/Mailbox.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"

#include <cstdio>
#include <cstdlib>

namespace app {

namespace {
constexpr int kEscapedExitCode = 1;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString GuardedApplication::escapedFailureText(const std::exception* e)
{
    const auto* db = dynamic_cast<const platform::DbError*>(e);
    const QString why = db ? platform::dbFailureText(*db) + QLatin1Char('.')
                           : QStringLiteral("אירעה תקלה פנימית בתוכנה.");
    return QStringLiteral("לא ניתן היה להשלים את הפעולה: ") + why + QLatin1Char('\n')
           + QStringLiteral("התוכנה תיסגר עכשיו, בלי לכתוב דבר נוסף לקובץ.");
}

void GuardedApplication::endAfterEscape(const std::exception* e)
{
    // A failure met while the message of an earlier one is shown ends the process at once.
    if (!m_ending) {
        m_ending = true;
        if (m_window)
            m_window->processEnding = true;
        globals::writeLog(QStringLiteral("lastGuard"),
                          QStringLiteral("escaped: ") + (e ? QString::fromUtf8(e->what()) : QStringLiteral("?")));
        platform::msgBox(escapedFailureText(e), platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         platform::errorTitle, true);
    }
    if (m_window && m_window->endProcess)
        m_window->endProcess(kEscapedExitCode);
    platform::Mailbox::closeAll();
    globals::closeLogFile();
    std::fflush(nullptr);
    std::_Exit(kEscapedExitCode);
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
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        endAfterEscape(&e);
    } catch (...) {
        endAfterEscape(nullptr);
    }
}

} // namespace app
