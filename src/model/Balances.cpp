#include "model/Balances.h"

#include "model/Formats.h"
#include "model/Money.h"

#include <algorithm>

namespace maingrid {

bool isBeyondCredit(double balance, double credit)
{
    return balance - credit < 0;
}

double fillRunningBalances(QVector<lineRecord>& lines, int n, int from, double start)
{
    n = std::min<int>(n, lines.size());
    qint64 balance = shownAgorot(start);
    for (int i = std::max(from, 0); i < n; ++i) {
        balance += shownAgorot(lines[i].In) - shownAgorot(lines[i].out);
        lines[i].balance = fromAgorot(balance);
    }
    return fromAgorot(balance);
}

void fillDayShades(const QVector<lineRecord>& lines, int n, QVector<quint8>& shades)
{
    n = std::min<int>(n, lines.size());
    if (shades.size() < n)
        shades.resize(n);
    quint8 shade = 0;
    for (int i = 0; i < n; ++i) {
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

} // namespace maingrid
