#pragma once
// One build of the period report over an open cash-flow file: fits the range (warning about each
// move unless silent), computes the opening balance and the sums, and writes the kind page, the
// type page (when the file has type categories) and the two selection lists into the program's
// private temp folder.
#include "platform/WholeFile.h"
#include "reports/ReportSums.h"

#include <QDate>
#include <QString>

#include <optional>

namespace platform {
class Connection;
}

namespace reports {

// Above this many period columns a page grows to megabytes; the build notes it in the trace.
inline constexpr int kLargePageColumns = 400;

struct PeriodReportRequest {
    PeriodKind kind = PeriodKind::Month;
    QDate from, to;
    bool merged = false;
    bool silent = false;     // no warning boxes
    QString filePath;        // the open file (its short name heads the pages)
    bool testMode = false;   // the type list shows codes in place of names
};

struct PeriodReport {
    ReportData data;
    ReportRange range;
    model::AgorotSum openingBalance;   // agorot
    KindReport kinds;
    std::optional<TypeReport> types;   // when the file has type categories
    QString kindReportPath, typeReportPath, kindListPath, typeListPath;
    // Why a page could not be written (for the window to say): the report is then not to be shown.
    std::optional<platform::FileWriteFailure> notWritten;
};

// Nothing when the file has no dated line or the temp folder is missing (a message says so).
std::optional<PeriodReport> createReports(platform::Connection& cn, const PeriodReportRequest& request);

// The position of each report type in the main window's type list (by category name, then type
// name): the code of the type page's links.
QVector<int> mainTypeListPositions(const ReportTypes& types);

} // namespace reports
