#pragma once
// The balance check at the reset line and the walk back to the last day on which the balances
// agreed: plain arithmetic over the dates and balances the two grids show.
#include <QDate>
#include <QVector>

namespace coordination {

enum BalanceCheckResult {
    bcrNotSet = 0,
    bcrMatchNewRows = 1,      // agree, and bank rows follow the reset date
    bcrBalancesDiffer = 2,    // a bank row on the reset date, balances differ by more than 0.01
    bcrNoBankRowAtReset = 3,  // no bank row on or before the reset date
    bcrDatesDontMatch = 4,    // the last bank row before it is dated earlier
    bcrMatchNoNewRows = 5,    // agree, and no bank row follows
};

// One row of a grid as the check reads it (row numbers are the grid's, from 1).
struct DatedBalance {
    QDate date;
    double balance = 0;
};

struct ResetComparison {
    BalanceCheckResult result = bcrNotSet;
    int comparedBankRow = -1;   // grid row (from 1) of the compared bank row; -1 when none
    double balanceDiff = 0;     // bank balance minus cash-flow balance, in whole agorot
};

// Balances agree when their amounts in whole agorot differ by at most one agora.
bool balancesAgree(double a, double b);

// Compares the bank rows (in grid order) with the cash-flow balance at the reset date.
ResetComparison compareAtReset(const QVector<DatedBalance>& bankRows, const QDate& ipusDate,
                               double mainBalance);

enum class WalkOutcome { Found, TopReached, TooFarBack };
struct WalkResult {
    WalkOutcome outcome = WalkOutcome::TopReached;
    QDate day;   // the day found
};
constexpr int kMaxWalkDays = 10;

// Walks back from the reset row of the cash-flow grid and the compared bank row to the last
// earlier day whose last rows in both grids show agreeing balances, never more than ten days
// before the reset date. mainRows and bankRows are the grids' rows from row 1.
WalkResult walkToPreviousDay(const QVector<DatedBalance>& mainRows, int iRowAboveRed,
                             const QVector<DatedBalance>& bankRows, int comparedBankRow,
                             const QDate& ipusDate);

} // namespace coordination
