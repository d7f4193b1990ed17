/*
 * Turns the cash-flow lines into sums per calendar day and maps page links to days of that span.
 * One pass over the lines finds the first and last date, a second adds up the amounts and keeps
 * each day's closing balance, and a last one fills the days without lines.
 */
#include "charts/DaySummary.h"

#include "model/Formats.h"
#include "model/Money.h"

#include <QString>

#include <algorithm>

namespace charts {

namespace {

// A missing date comes in two forms, an invalid QDate or the emptyDate marker, and both count as
// undated.
bool isDated(const lineRecord& line)
{
    return line.Date.isValid() && line.Date != emptyDate;
}

} // namespace

DaySummary computeDaySummary(const QVector<lineRecord>& lines, int n)
{
    DaySummary s;
    // Keeps the loops inside the vector when n is larger than it; zero or less yields an empty
    // summary.
    n = std::min(n, int(lines.size()));
    QDate last;
    for (int i = 0; i < n; ++i) {
        if (!isDated(lines[i]))
            continue;
        if (!s.firstDate.isValid() || lines[i].Date < s.firstDate)
            s.firstDate = lines[i].Date;
        if (!last.isValid() || lines[i].Date > last)
            last = lines[i].Date;
    }
    if (!s.firstDate.isValid())
        return s;
    const qint64 days = s.firstDate.daysTo(last) + 1;
    s.income.fill(0, days);
    s.expense.fill(0, days);
    s.balance.fill(0, days);
    QVector<bool> hasLines(days, false);
    model::AgorotSum before;   // the balance before the first dated line
    bool seen = false;
    for (int i = 0; i < n; ++i) {
        const lineRecord& line = lines[i];
        if (!isDated(line)) {
            if (!seen)
                before = line.balance;
            continue;
        }
        seen = true;
        const qint64 d = s.firstDate.daysTo(line.Date);
        // as the main grid shows them, so that a day's net is its change of balance
        s.income[d] += model::shownAgorot(line.In);
        s.expense[d] += model::shownAgorot(line.out);
        s.balance[d] = line.balance;   // lines in order: the day's last line wins
        hasLines[d] = true;
    }
    model::AgorotSum carried = before;
    // Balances of 100 on the first day and 250 on the fourth give 100, 100, 100, 250.
    for (qint64 d = 0; d < days; ++d) {
        if (hasLines[d])
            carried = s.balance[d];
        else
            s.balance[d] = carried;
    }
    return s;
}

QString chartCaption(int days)
{
    return QStringLiteral("   גרף יתרה ") + QString::number(days)
           + (days < 11 ? QStringLiteral(" ימים") : QStringLiteral(" יום"));
}

int linkDayIndex(const QString& url, const QDate& firstDate, int days)
{
    const int p = url.toLower().indexOf(QLatin1String("blabla"));
    if (p < 0 || !firstDate.isValid())
        return -1;
    // Skips the six characters of the marker; the rest must be a date and nothing else.
    const QString text = url.mid(p + 6).trimmed();
    QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return -1;
    const qint64 index = firstDate.daysTo(d);
    // A date four days after firstDate gives 4, which is valid only if the summary has at least
    // five days.
    return index >= 0 && index < days ? int(index) : -1;
}

} // namespace charts
