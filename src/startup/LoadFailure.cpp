// What the load says when a statement fails: the message, the status the run ends with, and a
// file that failed its check refused as a damaged file is.
#include "startup/LoadSteps.h"

#include "startup/RepairCopy.h"

#include "model/ExitStatus.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "shell/Connections.h"
#include "shell/frmMain.h"

#include <optional>

namespace startup {

void Loader::sayLoadFailed(const platform::DbError& e, const QString& filePath)
{
    // A failed statement: say what failed, leave no window disabled, and let the caller end the
    // run. A file that failed its check is refused as a damaged file is refused when it is
    // opened, whatever else failed meanwhile, and nothing more is written to it.
    std::optional<platform::DbError> checkFailure;
    try {
        awaitFileCheck();
    } catch (const platform::DbError& f) {
        checkFailure = f;
    }
    const QString reason = model::dbFailureForUser(QStringLiteral("openDB"), checkFailure ? *checkFailure : e);
    if (checkFailure) {
        m_errorShown = true;
        endsRunWith(model::exitStatusOf(checkFailure->failure()));
        w.closeCn();
        w.state.currentFilePath.clear();
        shell::Connections::sayCannotOpen(filePath, checkFailure->failure());
    } else if (dynamic_cast<const RepairCopyError*>(&e))
        showError(QStringLiteral("לא ניתן לשמור עותק של הקובץ לפני תיקונו, ולכן הקובץ לא שונה:")
                      + QLatin1Char('\n') + writeFailureReason(filePath, reason),
                  model::ExitStatus::NoCopyBeforeRepair);
    else if (e.whileWriting())
        showError(QStringLiteral("שגיאה בכתיבה לקובץ:") + QLatin1Char('\n') + writeFailureReason(filePath, reason),
                  model::ExitStatus::WriteFailed);
    else
        showError(QStringLiteral("שגיאה בקריאת הקובץ:") + QLatin1Char('\n') + reason,
                  model::exitStatusOf(e.failure()));
}

} // namespace startup
