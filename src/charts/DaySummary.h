#pragma once
// The day-by-day sums of the cash-flow lines: one entry for every calendar day from the first
// dated line to the last, with the day's income and expense and the balance at its end (a day
// without lines carries the balance of the day before). Lines without a date are left out of
// the span; their amounts are already in the running balances of the lines after them.
#include "model/AgorotSum.h"
#include "model/LineRecord.h"

#include <QDate>
#include <QVector>

namespace charts {

// Amounts in agorot.
struct DaySummary {
    QDate firstDate;
    QVector<model::AgorotSum> income;
    QVector<model::AgorotSum> expense;
    QVector<model::AgorotSum> balance;
    int days() const { return int(balance.size()); }
};

// From lines 0 .. n-1 in line order, their running balances filled.
DaySummary computeDaySummary(const QVector<lineRecord>& lines, int n);

// "   גרף יתרה " + days + " ימים" below 11 days, " יום" from 11 on.
QString chartCaption(int days);

// The day index named by a page link: the text after "blabla" read strictly as dd/mm/yyyy (or
// yyyy-mm-dd); -1 when it is no date or lies outside the summary.
int linkDayIndex(const QString& url, const QDate& firstDate, int days);

} // namespace charts
