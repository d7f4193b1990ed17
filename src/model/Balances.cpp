/*
 * Works out the figures beside the cash-flow lines: running balances in agorot, a shade that
 * alternates by day, and totals, and tells whether a balance lies below the credit line. The
 * functions share no state; fillRunningBalances writes into the lines it is given, and the
 * AgorotSum form of isBeyondCredit can judge those balances.
 */
#include "model/Balances.h"

#include "model/Formats.h"
#include "model/Money.h"

#include <algorithm>
#include <cmath>

namespace model {

bool isBeyondCredit(double balance, double credit)
{
    return balance - credit < 0;
}

bool isBeyondCredit(AgorotSum balance, double credit)
{
    // the credit line in agorot as every other figure of money: rounded once to the agora
    const double limit = halfAwayFromZero(credit * 100.0);
    if (balance.isBeyond() || std::isnan(limit))
        return false;
    // A limit of 2^126 or more either way, infinity included, never reaches the cast below: its
    // sign alone decides.
    if (!(std::fabs(limit) < 0x1p126))
        return limit > 0;
    return balance.wide() < AgorotSum::Wide(limit);
}

AgorotSum fillRunningBalances(QVector<lineRecord>& lines, int n, int from)
{
    n = std::min<int>(n, lines.size());
    from = std::max(from, 0);
    // A start beyond the end of the list has no line above it and returns a zero sum.
    AgorotSum balance = from > 0 && from <= lines.size() ? lines[from - 1].balance : AgorotSum();
    for (int i = from; i < n; ++i) {
        balance += AgorotSum(shownAgorot(lines[i].In)) - AgorotSum(shownAgorot(lines[i].out));
        lines[i].balance = balance;
    }
    return balance;
}

void fillDayShades(const QVector<lineRecord>& lines, int n, QVector<quint8>& shades)
{
    n = std::min<int>(n, lines.size());
    if (shades.size() < n)
        shades.resize(n);
    quint8 shade = 0;
    for (int i = 0; i < n; ++i) {
        // Only the line just before counts: dates A, A, B, A give shades 0, 0, 1, 0.
        if (i > 0 && lines[i].Date != lines[i - 1].Date)
            shade = quint8(1 - shade);
        shades[i] = shade;
    }
}

Totals lineTotals(const QVector<lineRecord>& lines, int n)
{
    Totals t;
    n = std::min<int>(n, lines.size());
    for (int i = 0; i < n; ++i) {
        t.income += lines[i].In;
        t.expense += lines[i].out;
    }
    return t;
}

} // namespace model
