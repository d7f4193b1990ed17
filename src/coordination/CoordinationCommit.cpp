/*
 * Writes the working copy back over the file's lines, with everything from the first check to the
 * commit inside one transaction. The rounding line and the reset marker are put into the working
 * copy, so those steps must come before the INSERT that fills dunmar from it, and the backup must
 * be taken before dunmar is emptied.
 */
#include "coordination/CoordinationCommit.h"

#include "model/DatePredicates.h"
#include "model/LineOrder.h"
#include "model/LinesTable.h"
#include "model/WorkingTables.h"
#include "platform/Connection.h"

namespace coordination {

namespace {
const QString kResetMarker = QStringLiteral("ZZZZZZZZZZ");
} // namespace

void commitWorkingCopy(platform::Connection& cn, const CommitPlan& plan,
                       const std::function<void(int)>& beforeStatement)
{
    // Counts the steps from 1 for beforeStatement. The numbers depend on the plan: 4 steps with
    // neither rounding nor reset, 6 with a new reset line, 8 with a rounding line as well.
    int n = 0;
    auto step = [&] {
        if (beforeStatement)
            beforeStatement(++n);
    };
    platform::Connection::Transaction t(cn);
    // Another program that ignores the lock (or a file system without locks) may have written
    // the lines since the copy was made: those lines are kept, and the copy is not written.
    if (!plan.linesAsCopied.isEmpty() && model::linesFingerprint(cn) != plan.linesAsCopied)
        throw platform::DbError(QStringLiteral("the lines changed since the working copy was made"),
                                platform::DbFailure::LinesChangedElsewhere);
    const QString working = model::kWorkingLines;
    qint64 resetId = plan.newResetId;
    if (plan.rounding) {
        const RoundingLine& r = *plan.rounding;
        step();
        cn.execute(QStringLiteral("INSERT INTO ") + working + QStringLiteral(" (id, kind, date, confirm, detail, \"in\", "
                                  "\"out\", TypeNum, zee, memo) VALUES (?, ?, ?, ' ', ?, ?, ?, ?, ' ', ?)"),
                   {model::nextLineId(cn, working),
                    r.income ? QStringLiteral("+0") : QStringLiteral("-0"),
                    r.date.toString(Qt::ISODate), kRoundingDetail, r.income ? 0.01 : 0.0,
                    r.income ? 0.0 : 0.01, r.income ? 1 : 2, QStringLiteral("ללא צבע")});
        step();
        // The line just added can change which line is the last one up to its date, so the reset
        // line is looked up again and replaces plan.newResetId.
        resetId = cn.scalar(QStringLiteral("SELECT id FROM ") + working + QStringLiteral(" WHERE ") + model::lineDay + QStringLiteral("<=? ORDER BY ")
                                + model::lineOrderReversed() + QStringLiteral(" LIMIT 1"),
                            {r.date.toString(Qt::ISODate)})
                      .toLongLong();
    }
    // Without a new reset line the markers stay as they are.
    if (resetId > 0) {
        step();
        cn.execute(QStringLiteral("UPDATE ") + working + QStringLiteral(" SET zee=' ' WHERE zee=? AND id<>?"),
                   {kResetMarker, resetId});
        step();
        cn.execute(QStringLiteral("UPDATE ") + working + QStringLiteral(" SET zee=? WHERE id=?"), {kResetMarker, resetId});
    }
    step();
    model::requireWorkingName(cn, model::kBackupLines);
    cn.copyTable(QStringLiteral("dunmar"), model::kBackupLines);
    step();
    cn.execute(QStringLiteral("DELETE FROM dunmar"));
    step();
    // SELECT * matches columns by position: the working table must keep dunmar's columns in
    // dunmar's order.
    cn.execute(QStringLiteral("INSERT INTO dunmar SELECT * FROM ") + working);
    step();
    t.commit();
}

} // namespace coordination
