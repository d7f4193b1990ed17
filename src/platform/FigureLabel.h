#pragma once
// A label that shows a figure ("1,234.50-") as the grids draw their cells: its text laid out in
// the widget's own direction, whatever characters it holds. A plain label lays out a text of
// digits left to right, so that in a right-to-left window it would show "98.00-" where the grid
// beside it shows the same figure as "-98.00"; this one shows "-98.00" too.
#include <QLabel>

namespace platform {

class FigureLabel : public QLabel {
    Q_OBJECT
public:
    explicit FigureLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
