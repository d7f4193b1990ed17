/*
 * Compares bank balances with cash-flow balances, first at one reset date and then backwards
 * through earlier days. compareAtReset picks a bank row, whose number, counted from 1, has the
 * form walkToPreviousDay takes as its bank starting point. Both need rows in ascending date order,
 * and both judge equality through balancesAgree.
 */
#include "coordination/BalanceCheck.h"

#include "model/Money.h"

#include <cstdlib>

namespace coordination {

bool balancesAgree(double a, double b)
{
    return std::llabs(model::toAgorot(a) - model::toAgorot(b)) <= 1;
}

ResetComparison compareAtReset(const QVector<DatedBalance>& bankRows, const QDate& ipusDate,
                               double mainBalance)
{
    ResetComparison c;
    int lastRow = -1;
    for (int i = 0; i < bankRows.size(); ++i) {
        // Stopping at the first later date makes the last of several rows on the reset date the
        // one compared.
        if (bankRows[i].date > ipusDate)
            break;
        lastRow = i + 1;
    }
    c.comparedBankRow = lastRow;
    if (lastRow == -1) {
        c.result = bcrNoBankRowAtReset;
        return c;
    }
    const DatedBalance& compared = bankRows[lastRow - 1];
    if (compared.date < ipusDate) {
        c.result = bcrDatesDontMatch;
        return c;
    }
    c.balanceDiff = model::fromAgorot(model::toAgorot(compared.balance)
                                         - model::toAgorot(mainBalance));
    if (!balancesAgree(compared.balance, mainBalance))
        c.result = bcrBalancesDiffer;
    else
        c.result = lastRow == bankRows.size() ? bcrMatchNoNewRows : bcrMatchNewRows;
    return c;
}

WalkResult walkToPreviousDay(const QVector<DatedBalance>& mainRows, int iRowAboveRed,
                             const QVector<DatedBalance>& bankRows, int comparedBankRow,
                             const QDate& ipusDate)
{
    WalkResult r;
    int mainRow = iRowAboveRed;
    int bankRow = comparedBankRow;
    // A bank row of -1, meaning none was compared, ends here with the default TopReached.
    if (mainRow < 1 || mainRow > mainRows.size() || bankRow < 1 || bankRow > bankRows.size())
        return r;
    QDate mainDate = ipusDate;
    QDate bankDate = ipusDate;
    QDate lastTested = ipusDate;
    for (;;) {
        if (mainDate <= bankDate) {
            // The later side steps back, the bank on a tie, so dates first meet on each grid's
            // last row of that day; lastTested keeps the day's earlier rows from being tested.
            if (mainDate == bankDate && mainDate < lastTested) {
                if (balancesAgree(mainRows[mainRow - 1].balance, bankRows[bankRow - 1].balance)) {
                    r.outcome = WalkOutcome::Found;
                    r.day = mainDate;
                    return r;
                }
                lastTested = mainDate;
            }
            if (bankRow == 1)
                return r;
            --bankRow;
            bankDate = bankRows[bankRow - 1].date;
        } else {
            if (mainRow == 1)
                return r;
            --mainRow;
            mainDate = mainRows[mainRow - 1].date;
            // With a reset on the 20th, the 10th is still tested, while a main row of the 9th ends
            // the walk.
            if (mainDate < ipusDate.addDays(-kMaxWalkDays)) {
                r.outcome = WalkOutcome::TooFarBack;
                return r;
            }
        }
    }
}

} // namespace coordination
