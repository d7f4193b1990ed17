#pragma once
// The selection list pages beside a report: one check box per row that the report can hide. The
// comparison report writes its lists in the same format.
#include "reports/ReportData.h"

namespace reports {

// The kinds' list: the expenses side box, the expense kinds ("knd" + display row), the incomes
// side box, the income kinds. *nameWidth receives the widest kind description in pixels.
QString kindListHtml(const ReportKinds& kinds, int* nameWidth = nullptr);
// The types' list: the expenses side box, each expense category with its types, the incomes side
// box, each income category with its types. testMode shows "cn" + i and "tn" + j in place of the
// names. *nameWidth receives the widest category total label or type name in pixels.
QString typeListHtml(const ReportTypes& types, bool testMode = false, int* nameWidth = nullptr);

} // namespace reports
