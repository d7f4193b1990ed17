#pragma once
// The daily summary split of the main window: the bank grid becomes a grid of days (income,
// expense, net, balance, gap from the credit line) and a balance chart shows a window of days
// around a centre day, with the day-count scroll bar, the hover over a point and the click that
// steps the chart to the clicked day. A child object of the main window ("dailySummary").
#include "charts/DaySummary.h"
#include "charts/clsBackBuffer.h"

#include <QObject>
#include <QTimer>

#include <functional>

class frmMain;
class QFrame;
class QLabel;

namespace charts {

class DailySummary : public QObject {
    Q_OBJECT
public:
    static DailySummary& install(frmMain& window);
    static DailySummary* of(frmMain& window);

    void mnuDailySummary_Click();
    void createDailySummary();
    void refreshDailySummary();
    void scrollChart(int centerDay, bool focusMain);
    void reallyScrollChart(int centerDay, bool focusMain);
    void HScrollChart_Change();
    void setChartCaption(int days);
    // A page link "…blabla<date>": selects the day row of that date. False for other addresses.
    bool selectLinkedDay(const QString& url);

    const DaySummary& summary() const { return m_summary; }
    clsBackBuffer* chartBuffer() const { return m_chart; }
    int chartCenterDay() const { return m_centerDay; }
    int chartFirstDay() const { return m_firstDay; }
    int chartHalfDays() const { return m_halfDays; }

    // The double click on a day row: starts the `detail` copy for that day (style 2, factor 0)
    // on the open file. Acts only in the daily summary.
    void msfgBank_DblClick();
    // The arguments of that copy for the day row (empty when the row is no day).
    QStringList dayDetailArguments(int row, quint32 txtMessageHandle) const;

    std::function<void()> cmdRefresh_ClickProc;
    // The handle of the main window's txtMessage mailbox (0 when it has none).
    std::function<quint32()> txtMessageHandleProc;

private:
    explicit DailySummary(frmMain& window);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void fillDailySummary();
    void keepChartReadable();
    void drawChart(int centerDay);
    void selectDayRow(int row);
    void timerChartHover_Timer();
    void picChart_MouseUp();
    void hideHover();
    void stepToward();

    frmMain& w;
    DaySummary m_summary;
    clsBackBuffer* m_chart = nullptr;
    int m_centerDay = 0;
    int m_firstDay = 0;
    int m_halfDays = 30;
    int m_drawnHalfDays = -1;
    bool m_mustRedraw = true;
    double m_mouseX = -1000, m_mouseY = -1000;
    bool m_hoverShown = false;
    QPoint m_placedPointer{-1, -1};   // where a click's end put the pointer
    QTimer m_initialScroll;   // timerInitialScrollChart
    QTimer m_hover;           // timerChartHover
    QTimer m_step;            // the steps of a click, 100 ms apart
    QVector<int> m_steps;
    int m_stepTarget = 0;
    QFrame* m_frameHover = nullptr;
    QLabel* m_lblHoverDate = nullptr;
    QLabel* m_lblHoverSum = nullptr;
};

} // namespace charts
