#pragma once
// The arithmetic of the comparison window's layout, in pixels: the task pane at the right edge
// (or its narrow bar when folded), the report page left of it (or the table bar when folded),
// and the expense and income charts of the shown view filling the room left of the report.
#include <QRect>

namespace compare {

// Fixed sizes of the window's parts, in pixels.
struct LayoutSizes {
    int taskPaneWidth = 240;
    int barWidth = 16;           // the folded task pane's bar and the folded report's bar
    int foldButtonWidth = 16;    // "הסתר >>" beside the task pane, the report's fold button
    int top = 4;                 // top of the task pane, the report and the charts
    int chartLeft = 4;
};

struct LayoutInput {
    int width = 0, height = 0;   // the window's client area
    bool taskPaneShown = true;
    bool reportShown = true;
};

struct CompareLayout {
    QRect taskPane, taskPaneBar, hideTaskPane;
    QRect report, hideTable, tableBar;
    QRect chartOut, chartIn;
    int gap = 0;                 // between the two charts
};

// The report is at most 515 pixels wide and keeps 133 pixels (and 5) for the charts at the left;
// the charts share the report's height, one fourteenth of it between them. A folded report leaves
// the charts' heights as they were (the previous layout's, passed in).
CompareLayout layoutCompare(const LayoutInput& in, const CompareLayout& previous = {},
                            const LayoutSizes& sizes = {});

} // namespace compare
