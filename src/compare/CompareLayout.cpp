/*
 * Places the parts from the right edge inwards: task pane, report, then the charts in the room
 * left. The shown and folded rectangles are both computed; the flags choose which one bounds the
 * next part.
 */
#include "compare/CompareLayout.h"

#include <algorithm>
#include <cmath>

namespace compare {

namespace {
constexpr int kMaxReportWidth = 515;   // 7725 twips
constexpr int kChartRoom = 133;        // 2000 twips
} // namespace

CompareLayout layoutCompare(const LayoutInput& in, const CompareLayout& previous, const LayoutSizes& s)
{
    CompareLayout l;
    const int paneHeight = std::max(0, in.height - s.top - 4);
    l.taskPane = QRect(in.width - s.taskPaneWidth - 4, s.top, s.taskPaneWidth, paneHeight);
    l.hideTaskPane = QRect(l.taskPane.left() - s.foldButtonWidth, s.top, s.foldButtonWidth, paneHeight);
    l.taskPaneBar = QRect(in.width - s.barWidth - 4, s.top, s.barWidth, paneHeight);

    const int edge = in.taskPaneShown ? l.taskPane.left() : l.taskPaneBar.left();
    // An edge at 556 gives 556 − 5 − 133 = 418; at 756 the result, 618, is cut to 515.
    const int reportWidth = std::max(0, std::min(edge - 5 - kChartRoom, kMaxReportWidth));
    const int reportHeight = std::max(0, in.height - s.top - 4);
    l.report = QRect(edge - reportWidth - 3, s.top, reportWidth, reportHeight);
    l.hideTable = QRect(l.report.left() - s.foldButtonWidth, s.top, s.foldButtonWidth, reportHeight);
    const int edge2 = in.taskPaneShown ? l.hideTaskPane.left() : l.taskPaneBar.left();
    l.tableBar = QRect(edge2 - s.barWidth, s.top, s.barWidth, paneHeight);

    const int limit = in.reportShown ? l.hideTable.left() : l.tableBar.left();
    const int chartWidth = std::max(0, limit - s.chartLeft - 3);
    // With a default previous layout, a folded report leaves the charts at height 0.
    int outHeight = previous.chartOut.height();
    l.gap = previous.gap;
    if (in.reportShown) {
        // A report height of 600 gives a gap of 43 and charts of (600 − 43) / 2 = 278, one pixel
        // staying free.
        l.gap = int(std::nearbyint(reportHeight / 14.0));   // halves to even
        outHeight = std::max(0, (reportHeight - l.gap) / 2);
    }
    l.chartOut = QRect(s.chartLeft, s.top, chartWidth, outHeight);
    l.chartIn = QRect(s.chartLeft, s.top + outHeight + l.gap, chartWidth, outHeight);
    return l;
}

} // namespace compare
