#pragma once
// The texts a widget draws, as runs of characters (one per script and direction) with the x at
// which each starts: what a reader sees, in the order it stands on the screen.
#include <QList>
#include <QPair>
#include <QString>

class QRect;
class QWidget;

namespace testsupport {

using DrawnRuns = QList<QPair<qreal, QString>>;

// The runs the widget (and its children) draw when painted now. Isolate marks are left out.
DrawnRuns drawnRuns(QWidget* widget);

// The runs the widget draws when painted now whose start, on their baseline, lies within area (in
// the widget's coordinates): those of one cell of a list.
DrawnRuns drawnRunsWithin(QWidget* widget, const QRect& area);

// The runs, a run drawn again at the same place with the same text (the selected part of a field,
// drawn again in its highlight) once.
DrawnRuns withoutRepeats(const DrawnRuns& runs);

// The runs joined from left to right, each run's own characters in their logical order: "M+"
// for a caption drawn as it reads, "+M" for one whose sign went to its left.
QString leftToRight(DrawnRuns runs);

// The leftmost run; empty when nothing is drawn.
QString leftmost(const DrawnRuns& runs);

// "text@x | …", for a message.
QString describe(const DrawnRuns& runs);

} // namespace testsupport
