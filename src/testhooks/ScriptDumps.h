#pragma once
// The texts the test script's dumps write.
#include <QSize>
#include <QString>

class frmMain;
class QListWidget;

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
// The grid's client area ("viewport", pixels), then every shown cell with a text, in the
// geometry files' lines: "cellR,C" where the cell lets its text stand (the column as drawn, less
// the margins it draws within), "textR,C" as wide as its text on one line in the cell's own font
// (its face, size and weight) from the same left edge; each as tall as the font; and "drawnR,C"
// with the letters the cell draws (FlexGrid::cellText: cut with "…" where it does not fit), after
// one tab. The widths are the ones the paint uses.
QString describeCellTexts(const platform::FlexGrid& grid);
// A list's lines "drawn<N>": the letters entry N draws (cut with "…" by its FittedItemDelegate
// where it does not fit; else its text), after one tab.
QString describeListTexts(const QListWidget& list);
// Writes text (UTF-8) to path through a side file, so that a reader never sees half of it.
bool writeWhole(const QString& path, const QString& text);

} // namespace testhooks::script
