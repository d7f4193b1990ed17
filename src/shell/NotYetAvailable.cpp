#include "shell/NotYetAvailable.h"

#include "model/Trace.h"
#include "platform/MessageBox.h"

namespace globals {

void notYetAvailable(const QString& what)
{
    writeLog(what, QStringLiteral("not yet available"));
    platform::msgBox(what + QStringLiteral(": הפקודה עדיין אינה זמינה בתוכנה זו."),
                     platform::MsgButtons::OK, platform::MsgIcon::Information,
                     QStringLiteral("דונמר"), true);
}

} // namespace globals
