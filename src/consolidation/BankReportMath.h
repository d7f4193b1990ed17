#pragma once
// The figures of the bank consolidation report: each included file's day sums turned into
// converted balances and credit excesses day by day, with the day totals over the files; the
// palette of the files; the small numbers and texts of the report. Plain functions of their
// arguments.
#include "model/AgorotSum.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace consolidation {

// What a run reads of one included file, unconverted, in agorot.
struct FileFigures {
    QString path;
    double factor = 0;            // conversion: 0 none, above 0 times, below 0 divided by |factor|
    qint64 credit = 0;            // Defaults.Credit (an empty credit is 0)
    model::AgorotSum opening;  // income minus expense of the lines before the period
    QVector<model::AgorotSum> income;   // per day of the period
    QVector<model::AgorotSum> expense;
    int resetDay = 0;             // day index of the reset line + 1; 0 or less: not in the period
};

// The figures of the page, per file (report index) and day, and the day totals over the files.
struct ConsolidatedFigures {
    QVector<QVector<model::AgorotSum>> income, expense, dayBalances, excess;   // [file][day]
    QVector<model::AgorotSum> dayTotalIncome, dayTotalExpense, dayTotals, dayTotalExcess;
};

// The report of one run: per file (report index) and day, converted, in agorot: each figure to
// the nearest agora, the totals the sums of the files' figures.
struct Consolidation : ConsolidatedFigures {
    QDate fromDate;
    int nReportDays = 0;
    QVector<FileFigures> files;
    model::AgorotSum creditSum;   // the converted credits summed: the total graph's credit line
    // The same figures as the page shows them: each the exact converted figure (the totals the
    // exact sums of the files' exact figures) rounded once to whole shekels, halves away from
    // zero, kept in agorot; one that rounds to 0 keeps its side as a single agora (-1 shows "0-").
    ConsolidatedFigures shown;

    int nFiles() const { return int(files.size()); }
    QDate dayDate(int day) const { return fromDate.addDays(day); }
};

// Walks the days of every file: a day's balance includes its lines; the income, the expense, the
// credit and each day's balance are converted by the file's factor in exact arithmetic (a balance
// is the file's own balance converted), and the totals over the files are the exact sums of the
// converted figures: every figure shown is rounded once.
Consolidation consolidate(const QDate& fromDate, int nReportDays, QVector<FileFigures> files);

// The colour of included file k (red + 256 × green + 65536 × blue), k from 0 to 100: fifteen
// set colours, then each 0.7 times the packed colour fifteen before it.
inline constexpr int kPaletteSize = 101;
qint32 graphColor(int k);

// Halves to the even neighbour.
int roundHalfEven(double value);
// The middle of the period that every graph call passes.
int halfDays(int nReportDays);
// Printed blocks for nFiles file columns and the total column.
int printBlockCount(int nFiles, int filesPerBlock);

// The factor with four decimals in the system's number form (3.75 -> "3.7500").
QString fourDecimals(double value);
// "ללא המרה", "מוכפל ב: 2.0000" or "מחולק ב: 3.5000".
QString conversionLabel(double factor);

} // namespace consolidation
