#pragma once
// Running balances, day shading and totals of the cash-flow lines: the arithmetic behind the
// balance column, without the grid.
#include "model/AgorotSum.h"
#include "model/LineRecord.h"

#include <QVector>

namespace model {

// A balance is shown as beyond the credit line (red, bold) when it lies below the credit.
bool isBeyondCredit(double balance, double credit);
bool isBeyondCredit(AgorotSum balance, double credit);

// Sets lines[i].balance for i = from .. n-1: the balance of the line above (lines[from - 1]'s,
// 0 when from is 0) plus the line's income minus its expense, each in whole agorot as the grid
// shows it, so that a balance is the exact sum of the amounts shown above it. Returns the last
// balance.
AgorotSum fillRunningBalances(QVector<lineRecord>& lines, int n, int from = 0);

// Day shading: 0 for the first line; it flips at every line whose date differs from the date
// of the line before it. Writes shades[0 .. n-1] (shades is grown when it is shorter).
void fillDayShades(const QVector<lineRecord>& lines, int n, QVector<quint8>& shades);

struct Totals {
    double income = 0;
    double expense = 0;
};
// Income and expense of lines 0 .. n-1.
Totals lineTotals(const QVector<lineRecord>& lines, int n);

} // namespace model