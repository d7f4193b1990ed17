#pragma once
// Subtracting an actual line from a forecast line: the forecast lines that may be chosen, the
// pick list's page text and the forecast's new amount. Plain logic.
//
// A candidate is a forecast line of the actual line's side dated strictly after the reset date.
// A forecast's side is its kind's ("-N" an expense, every other kind an income): a forecast
// reduced to 0 stays on its side. The list grows with the
// file: nothing caps the number of candidates.
#include "model/LineRecord.h"

#include <QString>
#include <QVector>

namespace platform {
class Connection;
}

namespace forecast {

struct TzefiCandidate {
    QString id;
    QString kind;        // sign first
    QDate date;
    QString detail;
    double In = 0;
    double out = 0;
    qsizetype lineIndex = -1;   // index in the grid's lines; -1 when read from the table
};

// The side of an actual line: income when its expense is 0 (both amounts 0 count as income).
bool isIncomeLine(const lineRecord& line);
// The side of a forecast line by its kind: income unless the kind is an expense kind ("-N").
bool isIncomeForecast(const QString& kind);
// What is subtracted: the income of an income line, else the expense.
double amountToSubtract(const lineRecord& line);

// From the grid's first nLines lines, in the grid's order.
QVector<TzefiCandidate> gridCandidates(const QVector<lineRecord>& lines, qsizetype nLines,
                                       bool isIncome, const QDate& ipusDate);
// From the lines table `table` (only the program's lines tables pass; another name throws
// platform::DbError) in the line order, each amount converted by convFactor.
QVector<TzefiCandidate> queryCandidates(platform::Connection& cn, const QString& table,
                                        bool isIncome, const QDate& ipusDate, double convFactor);

// The forecast's amount after the actual amount is taken off it: never below 0, in cents.
double reducedForecast(double forecast, double actual);

// A detail as the list shows it: 26 characters or more are cut to the first 22 and "...".
QString pickListDetail(const QString& detail);

// The pick list: the hidden input theRowIndx, the hidden button notifier and the table t1 in
// the block d1, one row per candidate (kind shown sign last, date, detail, the exact amount of
// the side), in the grid's font. Every text is HTML-escaped.
QString pickListText(const QVector<TzefiCandidate>& candidates, bool isIncome,
                     const QString& fontName);

} // namespace forecast
