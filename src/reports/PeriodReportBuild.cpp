/*
 * Builds a report in the order its results depend on each other: the span of the file's dates
 * limits the range, the range selects the line groups and the opening balance, and the kind sums
 * supply the balance movements that the type sums take. The pages come last, each selection list
 * before its report page, because the list hands over the width the page is built with. All
 * results travel in one PeriodReport.
 */
#include "reports/PeriodReportBuild.h"

#include "model/Trace.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "reports/ReportPages.h"
#include "reports/SelectionLists.h"
#include "shell/WindowPages.h"

#include <algorithm>
#include <numeric>

namespace reports {

// Sorts indexes instead of the types and then inverts that order. For names C, A, B in one
// category, order becomes 1, 2, 0 and the result 2, 0, 1: type 0 (C) stands third in the list.
QVector<int> mainTypeListPositions(const ReportTypes& types)
{
    QVector<int> order(types.types.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so types equal in both category and name keep their given order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const typeRecord& x = types.types[a];
        const typeRecord& y = types.types[b];
        if (x.CategoryName != y.CategoryName)
            return x.CategoryName < y.CategoryName;
        return x.TypeName < y.TypeName;
    });
    QVector<int> position(types.types.size());
    for (int i = 0; i < order.size(); ++i)
        position[order[i]] = i;
    return position;
}

// Can fail in two ways: an empty result, after a message, or a report with notWritten set, for
// which no message is shown here. A caller has to check both.
std::optional<PeriodReport> createReports(platform::Connection& cn, const PeriodReportRequest& request)
{
    model::TracedProc p(QStringLiteral("createReports"));
    const auto span = lineDateSpan(cn);
    if (!span) {
        platform::msgBox(QStringLiteral("אין בקובץ תנועות, ולכן אין ממה להכין דוח"), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, QStringLiteral("אזהרה"), true);
        return std::nullopt;
    }
    PeriodReport r;
    // From here on the fitted range counts, not the dates of the request.
    r.range = fitRange(request.kind, request.from, request.to, span->first, span->second);
    // Silent holds back only these range warnings; the other message boxes appear regardless.
    if (!request.silent) {
        for (const QString& warning : r.range.warnings)
            platform::msgBox(warning, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                             QStringLiteral("אזהרה"), true);
    }
    p.log(QStringLiteral("fromDate=") + r.range.from.toString(Qt::ISODate));
    p.log(QStringLiteral("toDate=") + r.range.to.toString(Qt::ISODate));
    p.log(QStringLiteral("lastSundayNotLaterThanFromDate=") + r.range.firstSunday.toString(Qt::ISODate)
          + QStringLiteral(",nPeriods=") + QString::number(r.range.nPeriods));
    if (r.range.nPeriods > kLargePageColumns)
        p.log(QStringLiteral("a large report: ") + QString::number(r.range.nPeriods) + QStringLiteral(" columns"));

    r.data = readReportData(cn, request.merged);
    const QVector<LineGroup> lines = readLineGroups(cn, r.range);
    r.openingBalance = openingBalance(cn, r.range.from, r.data.factors);
    QStringList unknownKinds;
    r.kinds = buildKindReport(r.data, lines, r.range, r.openingBalance, &unknownKinds);
    if (!unknownKinds.isEmpty())
        platform::msgBox(QStringLiteral("שורות עם סיווג שאינו קיים בקובץ לא נכללו בדוח: ") + unknownKinds.join(QStringLiteral(", ")),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("אזהרה"), true);
    // Without categories r.types stays empty, and with it the type paths and both type pages.
    if (!r.data.types.categories.isEmpty())
        r.types = buildTypeReport(r.data, lines, r.range, r.openingBalance, r.kinds.balanceMovements);

    const QString folder = platform::folders::privateTempDir();
    const ReportTitle title{model::getShortFileName(request.filePath), periodWord(r.range.kind)};
    if (folder.isEmpty()) {
        platform::msgBox(QStringLiteral("לא ניתן לכתוב את דפי הדוח בתיקייה הזמנית"), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, QStringLiteral("שגיאה"), true);
        return std::nullopt;
    }
    // The names are appended as they are, so the folder's text has to end with a separator.
    r.kindListPath = folder + QStringLiteral("kindList.htm");
    r.kindReportPath = folder + QStringLiteral("kindReport.htm");
    if (r.types) {
        r.typeListPath = folder + QStringLiteral("typeList.htm");
        r.typeReportPath = folder + QStringLiteral("typeReport.htm");
    }
    // Each page is written only while every one before it was: the first failure ends the build.
    int kindWidth = 0, typeWidth = 0;
    // Takes the page as a function, so after a failure the later pages are not even built.
    const auto write = [&](const QString& path, const auto& html) {
        if (!r.notWritten)
            r.notWritten = shell::writeWindowPage(path, html(), p.name());
    };
    write(r.kindListPath, [&] { return kindListHtml(r.data.kinds, &kindWidth); });
    write(r.kindReportPath, [&] { return kindReportHtml(r.data, r.kinds, title, kindWidth); });
    if (r.types) {
        write(r.typeListPath, [&] { return typeListHtml(r.data.types, request.testMode, &typeWidth); });
        write(r.typeReportPath, [&] {
            return typeReportHtml(r.data, *r.types, title, typeWidth, mainTypeListPositions(r.data.types));
        });
    }
    return r;
}

} // namespace reports
