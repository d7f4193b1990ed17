/*
 * Composes the arguments for a copy of the program and starts one detached. A watcher on its
 * process id reports the end through a callback tied to the life of a context object.
 */
#include "shell/ProgramCopies.h"

#include "platform/Mailbox.h"
#include "platform/Processes.h"

#include <QPointer>
#include <QTimer>

namespace shell {

QStringList detailCommandLine(quint32 txtMessageHandle, int style, const QDate& date,
                              double factor, const QString& filePath)
{
    // QString::number uses a decimal point whatever the locale, so a factor of 3.5 goes out as
    // 3.5000.
    return {QStringLiteral("detail"), platform::Mailbox::handleToText(txtMessageHandle),
            QString::number(style), date.toString(QStringLiteral("dd/MM/yyyy")),
            QString::number(factor, 'f', 4), filePath};
}

bool startProgramCopy(const QString& program, const QStringList& args, QObject* context,
                      std::function<void()> ended)
{
    qint64 pid = 0;
    const bool started = platform::processes::startDetached(program, args, &pid);
    QPointer<QObject> guard(context);
    if (!started) {
        // Queued, so ended never runs before this function has returned; the timer is dropped if
        // context goes first.
        QTimer::singleShot(0, context, [ended] {
            if (ended)
                ended();
        });
        return false;
    }
    auto* watcher = new platform::ProcessWatcher(context);
    QObject::connect(watcher, &platform::ProcessWatcher::ended, watcher, [watcher, guard, ended](qint64) {
        watcher->deleteLater();
        if (guard && ended)
            ended();
    });
    watcher->watch(pid);
    return true;
}

} // namespace shell
