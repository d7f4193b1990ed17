/*
 * Binds the general number dialog to the download-days setting: run() passes in the current nDays,
 * and an accepted number comes back through the storeDays callback. The base class keeps only a
 * reference to the form, so kNDaysForm must have static lifetime.
 */
#include "coordination/frmNDays.h"

#include "coordination/DownloadDays.h"
#include "model/MainPublicState.h"
#include "model/Trace.h"

namespace coordination {

namespace {

constexpr NumberSettingForm kNDaysForm{"frmNDays", "מספר הימים למשיכה", "txtNDays",
                                       "על המספר להיות בין 10 ל- 90", kMinDownloadDays,
                                       kMaxDownloadDays};

void storeDays(MainPublicState& state, int days)
{
    // Set before the database is touched, so a DbError, which is only logged, still leaves the new
    // number in force in memory.
    state.nDays = qint16(days);
    try {
        platform::Connection& cn = *state.cn;
        if (!cn.columnExists(QStringLiteral("Defaults"), QStringLiteral("NDays")))
            cn.execute(QStringLiteral("ALTER TABLE Defaults ADD NDays INTEGER"));
        // No WHERE clause: all rows of Defaults get the number.
        cn.execute(QStringLiteral("UPDATE Defaults SET NDays=?"), {days});
    } catch (const platform::DbError& e) {
        model::writeLog(QStringLiteral("frmNDays.cmdOK_Click"), e.message());
    }
}

} // namespace

frmNDays::frmNDays(MainPublicState& state, QWidget* parent)
    : frmNumberSetting(kNDaysForm, [&state](int days) { storeDays(state, days); }, parent),
      m_state(state)
{
    txtNDays = txtValue;
}

void frmNDays::run()
{
    frmNumberSetting::run(m_state.nDays);
}

} // namespace coordination
