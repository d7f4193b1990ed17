#pragma once
// The texts the test script's dumps write.
#include <QSize>
#include <QString>

class frmMain;

namespace platform {
class FlexGrid;
}

namespace testhooks::script {

// "dump": the process id, the label, the visible buttons of the OK row, the window's size when it
// was first shown and now, the grid's width and column widths, the screen's width and the lines
// of the grid.
QString describeWindow(const frmMain& window, QSize firstShown);
// "grid": the line "widths" and each column's width in twips, then one line per row that is not
// hidden: its cells and the back colour of its first data column as #rrggbb, tab-separated.
QString describeGrid(const platform::FlexGrid& grid);
// Writes text (UTF-8) to path through a side file, so that a reader never sees half of it.
bool writeWhole(const QString& path, const QString& text);

} // namespace testhooks::script
