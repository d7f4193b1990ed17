/*
 * Traces and shows one modal-style notice built from a menu or button caption.
 */
#include "shell/NotYetAvailable.h"

#include "model/Trace.h"
#include "platform/MessageBox.h"

namespace shell {

void notYetAvailable(const QString& command)
{
    // "&Print " becomes "Print", in both the trace and the message.
    const QString words = QString(command).remove(QLatin1Char('&')).trimmed();
    writeLog(QStringLiteral("notYetAvailable"), words);
    platform::msgBox(words + QStringLiteral(": הפקודה עדיין אינה זמינה בתוכנה זו."),
                     platform::MsgButtons::OK, platform::MsgIcon::Information,
                     QStringLiteral("דונמר"), true);
}

} // namespace shell
