/*
 * Copies bank settings from the open file's Defaults table into fields of the main window, and
 * posts a status word to a calling program. Both loaders use the connection in the window's state,
 * so it must be set before they run. A DbError is logged and fallback values stand in.
 */
#include "shell/BankSettings.h"

#include "platform/Connection.h"
#include "platform/Mailbox.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QAction>

namespace shell {

void handleAuto(frmMain& w)
{
    model::TracedProc p(QStringLiteral("handleAuto"));
    platform::Connection& cn = *w.state.cn;
    bool readOk = false;
    try {
        const auto row = cn.queryOne(QStringLiteral("SELECT isAuto FROM Defaults"));
        if (row) {
            // A null isAuto counts as off, and the read still succeeds, so the file is left
            // unchanged.
            w.isAutomatic = !row->isNull(QStringLiteral("isAuto"))
                            && row->integer(QStringLiteral("isAuto")) == 1;
            readOk = true;
        }
    } catch (const platform::DbError& e) {
        p.log(QStringLiteral("reading isAuto failed: ") + e.message());
    }
    // Reached when the query fails or Defaults has no row. Each statement has its own try, so the
    // UPDATE still runs when the column already exists and ALTER fails.
    if (!readOk) {
        try {
            cn.execute(QStringLiteral("ALTER TABLE Defaults ADD isAuto INTEGER"));
        } catch (const platform::DbError& e) {
            p.log(QStringLiteral("adding isAuto failed: ") + e.message());
        }
        w.isAutomatic = true;
        try {
            cn.execute(QStringLiteral("UPDATE Defaults SET isAuto=?"), {1});
        } catch (const platform::DbError& e) {
            p.log(QStringLiteral("storing isAuto failed: ") + e.message());
        }
    }
    w.isAutoInFile = w.isAutomatic;
    w.mnuAutomaticBankCoordination->setChecked(w.isAutomatic);
}

void handleBankInfo(frmMain& w)
{
    model::TracedProc p(QStringLiteral("handleBankInfo"));
    // Set before the query, so a failed read cannot leave the values of an earlier file.
    w.iBank = -1;
    w.accountNum = QStringLiteral("(none)");
    try {
        const auto row = w.state.cn->queryOne(QStringLiteral("SELECT iBank,AccountNum FROM Defaults"));
        if (row) {
            // A stored 99 gives 98, the demo bank; null keeps -1.
            if (!row->isNull(QStringLiteral("iBank")))
                w.iBank = static_cast<qint32>(row->integer(QStringLiteral("iBank"))) - 1;
            const QString acc = row->text(QStringLiteral("AccountNum")).trimmed();
            if (!acc.isEmpty())
                w.accountNum = acc;
        }
    } catch (const platform::DbError& e) {
        // A file that never chose a bank lacks the fields.
        p.log(QStringLiteral("no bank information: ") + e.message());
    }
    w.isDemoBank = w.iBank == 98;
}

void sendStatusToCaller(frmMain& w, const QString& word)
{
    model::TracedProc p(QStringLiteral("sendStatusToCaller"));
    p.log(QStringLiteral("going to set text"));
    // The log lines around this appear even when the handle is 0 and nothing is posted.
    if (w.callerTextHwnd != 0)
        platform::Mailbox::postText(static_cast<quint32>(w.callerTextHwnd), word);
    p.log(QStringLiteral("going to set focus to other text box"));
}

} // namespace shell
