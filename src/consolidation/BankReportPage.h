#pragma once
// The consolidation page (`bankReport.htm`): a screen block with every file column and the
// total column, scrolling under a fixed date column and a fixed header row, then printed
// blocks of at most filesPerBlock columns under a title, each block followed (after the last)
// by the graph images. Every amount cell is a link whose click reports "type day file nonzero"
// (type 0 income, 1 expense, 2 balance or excess); a file's conversion link reports "cnv k".
// Names from the files are HTML-escaped. Written as UTF-8 and declared so. On screen each figure
// column is as wide as its widest figure, its heading too, and the sums area takes the room the
// view leaves beside the dates, scrolling in both directions.
#include "consolidation/BankReportMath.h"

#include <QString>

namespace consolidation {

struct PageOptions {
    bool showIncomeAndExpense = true;   // the income and expense columns are shown
    int filesPerBlock = 4;
    // The folder of the graph images, relative to the page.
    QString graphFolder = QStringLiteral("bankReport_files");
    // An exported page: the body scrolls and the graphs show after the screen block too.
    bool exported = false;
};

QString bankReportPageHtml(const Consolidation& report, const PageOptions& options);

// The day row colours: even days "#E9F8FF", odd "#E9E9E9"; a file's reset day "#ffcccc".
QString dayRowColor(int day);
inline const char* const kResetDayColor = "#ffcccc";

// The page's style rule of the income and expense columns.
QString incomeExpenseRule(bool shown);

} // namespace consolidation
