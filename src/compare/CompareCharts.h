#pragma once
// The comparison window's paired-bar charts: per view an expense chart and an income chart, one
// pair of bars (slot 0, slot 1) per ticked row, drawn into off-screen buffers. Resting the mouse
// 250 ms on a bar writes "slot - label: amount" over it; the next movement takes it away.
#include "reports/ReportSums.h"

#include <QObject>
#include <QTimer>

#include <functional>

#include <array>
#include <memory>

class QLabel;

namespace charts {
class clsBackBuffer;
}

namespace compare {

// One chart's rows: labels and the two slots' values of the ticked rows in a range.
struct ChartSeries {
    QStringList labels;
    QVector<double> a, b;
};
// The ticked rows first … last − 1 of a table of item × 2 slot sums.
ChartSeries chartSeries(const QStringList& names, const reports::PeriodTable& sums, const QVector<bool>& shown,
                        int first, int last);

class CompareCharts : public QObject {
    Q_OBJECT
public:
    // out and in: the expense and income chart boxes of view 0 (types) and view 1 (kinds).
    CompareCharts(std::array<QLabel*, 2> out, std::array<QLabel*, 2> in, std::array<QString, 2> slotCaptions,
                  QObject* parent = nullptr);
    ~CompareCharts() override;

    // Makes the view's buffers in its boxes' sizes (after a layout).
    void makeBuffers(int view);
    // Draws the view's charts from its rows: expense rows and income rows of one table.
    void draw(int view, const ChartSeries& expenses, const ChartSeries& incomes, bool animate);
    // Takes every chart away (no report is shown): the boxes are empty, with no hover text,
    // until the next draw.
    void clear();

    charts::clsBackBuffer* buffer(int view, bool out) const;
    // The hover text now drawn, empty when none.
    QString hoverText() const { return m_hoverText; }

    // Set by the window: the shown view and how to draw it again (without animation).
    std::function<int()> currentViewProc;
    std::function<void()> redrawProc;

signals:
    void hoverShown(const QString& text);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void chartMouseMove(bool isOut, double x, double y);
    void timerChartHover_Timer();

    std::array<QLabel*, 2> m_out, m_in;
    std::array<QString, 2> m_slotCaptions;
    std::array<std::unique_ptr<charts::clsBackBuffer>, 2> m_outBuffers, m_inBuffers;
    QTimer m_hoverTimer;
    bool m_dirty = false;
    double m_x = 0, m_y = 0;
    bool m_isOut = false;
    QString m_hoverText;
};

} // namespace compare
