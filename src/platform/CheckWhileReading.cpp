// The full check of a user's file that runs on a worker thread, on a connection of its own that
// writes nothing, while the caller reads the file on its connection
// (Connection::Check::WhileReading): its start, its stop, and the wait for its verdict. The check
// itself is checkFile (FullFileCheck.cpp); what the worker thread shares with the connection is
// Connection::CheckWhileReading (ConnectionInternals.h).
#include "platform/Connection.h"

#include "platform/ConnectionInternals.h"

#include <sqlite3.h>

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

void Connection::startCheckWhileReading()
{
    m_checkWhileReading = std::make_unique<CheckWhileReading>();
    CheckWhileReading* check = m_checkWhileReading.get();
    check->thread = std::thread([check, path = m_path] {
        {
            Connection& checker = *check->checker;
            checker.m_checkStop = &check->stopped;
            // Failing, it stays open until the caller's thread closes it with the check.
            checker.m_closedByCaller = true;
            try {
                checker.openWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                      OpenAs::CheckOfUserFile);
                {
                    const std::lock_guard lock(check->mutex);
                    check->db = checker.m_db;
                }
                checker.checkFile();
            } catch (const DbError& e) {
                check->failure = e;
            } catch (const std::exception& e) {
                check->failure = DbError(QString::fromUtf8(e.what()), false, SQLITE_NOMEM);
            }
            const std::lock_guard lock(check->mutex);
            check->db = nullptr;
        }
        const std::lock_guard lock(check->mutex);
        check->done = true;
        check->ended.notify_all();
    });
}

bool Connection::checkWhileReadingEnded(int ms)
{
    CheckWhileReading& check = *m_checkWhileReading;
    std::unique_lock lock(check.mutex);
    if (!check.done && check.db && (check.stopped || userFileWorkStopped()))
        sqlite3_interrupt(check.db);
    return check.ended.wait_for(lock, std::chrono::milliseconds(ms), [&check] { return check.done; });
}

void Connection::stopCheckWhileReading()
{
    if (!m_checkWhileReading)
        return;
    m_checkWhileReading->stopped = true;
    while (!checkWhileReadingEnded(20)) {
    }
    m_checkWhileReading->thread.join();
    m_checkWhileReading.reset();
}

void Connection::awaitCheck(const std::function<void()>& meanwhile)
{
    // meanwhile must not close the file (a close ends the check without a verdict); the check is
    // looked for again after each call all the same, so that such a close leaves nothing dangling.
    while (m_checkWhileReading && !checkWhileReadingEnded(20)) {
        if (meanwhile)
            meanwhile();
    }
    if (m_checkWhileReading) {
        m_checkWhileReading->thread.join();
        const std::optional<DbError> failure = std::move(m_checkWhileReading->failure);
        m_checkWhileReading.reset();
        if (failure)
            m_checkFailure = DbError(QStringLiteral("Cannot open %1: %2").arg(m_path, failure->message()),
                                     false, failure->extendedCode(), failure->failure());
    }
    if (m_checkFailure)
        throw *m_checkFailure;
}

} // namespace platform
