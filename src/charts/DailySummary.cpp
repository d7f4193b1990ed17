/*
 * Runs the daily summary mode of the main window: it fills the bank grid with one row per calendar
 * day and draws a balance chart for a window of those days. The figures go from the grid lines
 * into m_summary, from there into the grid, and the chart reads its points back from the grid's
 * text, so the grid must be filled before any drawing. Bar changes, hovering and clicks on the
 * chart all end in drawChart, which records the centre and span it drew; reallyScrollChart
 * compares against these to skip needless redraws. Day d always stands in grid row d + 1.
 */
#include "charts/DailySummary.h"

#include "model/Formats.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "platform/Processes.h"
#include "shell/ProgramCopies.h"
#include "shell/ReadableWidth.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace charts {

using model::TracedProc;
using platform::FlexGrid;
using platform::fromQColor;

namespace {

// Columns of the day grid.
constexpr int colDay = 1, colIncome = 2, colExpense = 3, colNet = 4, colBalance = 5, colGap = 6;
// Writes the day column in fillDailySummary and parses it again in drawChart, so both must keep
// using this one format.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kChartTitle = QStringLiteral("גרף יתרה יומי");

// Keeps a row among the day rows, below header row 0: with 31 rows, 0 becomes 1 and 40 becomes 30.
// The inner max keeps the upper bound from falling below 1 when only the header exists, as
// std::clamp needs ordered bounds.
int clipRow(int row, int rows)
{
    return std::clamp(row, 1, std::max(1, rows - 1));
}

} // namespace

// The window becomes the QObject parent, so this object and its timers live until the window is
// destroyed.
DailySummary::DailySummary(frmMain& window) : QObject(&window), w(window)
{
    // of() finds the object by this name; the two strings must stay equal.
    setObjectName(QStringLiteral("dailySummary"));
    m_initialScroll.setInterval(200);
    m_hover.setInterval(250);
    m_step.setInterval(100);
    connect(&m_initialScroll, &QTimer::timeout, this, [this] {
        // QTimer repeats by default, so it is stopped first and started again only while the chart
        // buffer is still not created.
        m_initialScroll.stop();
        if (w.state.progMode != 6 || !m_chart)
            return;
        reallyScrollChart(w.msfgBank->row() - 1, true);
        if (!m_chart->isCreated())
            m_initialScroll.start();   // the chart box had no size yet
    });
    connect(&m_hover, &QTimer::timeout, this, &DailySummary::timerChartHover_Timer);
    connect(&m_step, &QTimer::timeout, this, &DailySummary::stepToward);

    QScrollBar* bar = w.HScrollChart;
    // Range and value are set before the signal is connected, so this setup does not trigger a
    // redraw. The value 60 matches the initial m_halfDays of 30.
    bar->setRange(15, 365);
    bar->setValue(60);
    bar->setSingleStep(5);
    bar->setPageStep(10);
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (w.state.progMode == 6)
            HScrollChart_Change();
    });
    w.lblChart->setStyleSheet(QStringLiteral("color: white; background: rgb(128,128,192);"));
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // start.
    w.picChart->setMouseTracking(true);
    w.picChart->installEventFilter(this);

    // The readout is a sibling of the chart box, not its child, so its position must be given in
    // the parent's coordinates.
    m_frameHover = new QFrame(w.picChart->parentWidget());
    m_frameHover->setObjectName(QStringLiteral("frameHover"));
    m_frameHover->setStyleSheet(QStringLiteral("background: rgb(192,192,255);"));
    m_frameHover->resize(1665 / platform::twipsPerPixel, 195 / platform::twipsPerPixel);
    m_lblHoverDate = new QLabel(m_frameHover);
    m_lblHoverDate->setObjectName(QStringLiteral("lblHoverDate"));
    m_lblHoverDate->setGeometry(0, 0, 735 / platform::twipsPerPixel, m_frameHover->height());
    m_lblHoverSum = new QLabel(m_frameHover);
    m_lblHoverSum->setObjectName(QStringLiteral("lblHoverSum"));
    m_lblHoverSum->setGeometry(765 / platform::twipsPerPixel, 0, 855 / platform::twipsPerPixel,
                               m_frameHover->height());
    m_frameHover->hide();
}

// Creates the object, owned by the window, and connects the menu entry and the grid's double click
// to it. Each call adds another object with its own connections.
DailySummary& DailySummary::install(frmMain& window)
{
    auto* d = new DailySummary(window);
    connect(window.mnuDailySummary, &QAction::triggered, d, [d] { d->mnuDailySummary_Click(); });
    connect(window.msfgBank, &FlexGrid::DblClick, d, [d] { d->msfgBank_DblClick(); });
    return *d;
}

// Looks only among the window's direct children and returns null when install has not been called
// for it.
DailySummary* DailySummary::of(frmMain& window)
{
    return window.findChild<DailySummary*>(QStringLiteral("dailySummary"), Qt::FindDirectChildrenOnly);
}

void DailySummary::mnuDailySummary_Click()
{
    TracedProc p(QStringLiteral("mnuDailySummary_Click"), true);
    createDailySummary();
}

// Refreshes the lines first and enters the daily summary only if some are left, then lays out the
// window, fills the grid, selects a starting row and builds a new chart buffer. The order matters,
// since the later steps use the mode, the summary and the row set by the earlier ones.
void DailySummary::createDailySummary()
{
    TracedProc p(QStringLiteral("createDailySummary"));
    p.log(QStringLiteral("going to call cmdRefresh_Click"));
    // When this hook is set it replaces the window's own refresh.
    if (cmdRefresh_ClickProc)
        cmdRefresh_ClickProc();
    else
        w.cmdRefresh_Click();
    p.log(QStringLiteral("returned from cmdRefresh_Click"));
    if (w.processEnding || w.grid.nLines <= 0)
        return;
    auto& g = w.grid;
    m_halfDays = 30;
    // Stays set while the grid is rebuilt and a row is selected, and is cleared on the last line;
    // a return added in between would have to clear it too.
    g.suspendRowMatching = true;
    // Must be set before refreshDailySummary, because keepChartReadable leaves the layout alone in
    // any other mode.
    w.state.progMode = 6;
    w.lblBankInfo->show();
    // The strip's texts first: the layout makes room for them.
    setChartCaption(w.HScrollChart->value());
    w.lblMin->setText(QString::number(w.HScrollChart->minimum()));
    w.lblMax->setText(QString::number(w.HScrollChart->maximum()));
    w.callForm_Resize();
    w.cmdClose->setText(QStringLiteral("יציאה"));
    w.lblBankInfo->setText(QStringLiteral("   סיכום יומי"));
    refreshDailySummary();

    FlexGrid* b = w.msfgBank;
    // The grid row of ipusDate: four days after firstDate gives 4 + 1 = row 5. The date may lie
    // outside the summary, so the stored number can be below 1 or past the last row; only the
    // local row below is clipped.
    g.iBankRowAboveRed = m_summary.firstDate.isValid() && w.state.ipusDate.isValid()
                             ? int(m_summary.firstDate.daysTo(w.state.ipusDate)) + 1
                             : 1;
    if (b->isVisible()) {
        b->SetFocus();
        // The leave handler runs while the old cell is still current and the enter handler once
        // the new one is set; selectDayRow keeps the same order.
        w.msfgBank_LeaveCell();
        p.log(QStringLiteral("iBankRowAboveRed=") + QString::number(g.iBankRowAboveRed));
        const int row = clipRow(g.iBankRowAboveRed, b->rows());
        b->setTopRow(row);
        b->setRow(row);
        b->setCol(colIncome);
        w.msfgBank_EnterCell();
        if (w.msfgMain->isVisible())
            w.msfgMain->SetFocus();
    }
    w.maybeDrawBankLine();

    w.setChartStripVisible(true);
    w.setBankAndReportCommandsEnabled(false);

    delete m_chart;
    m_chart = new clsBackBuffer(this);
    m_chart->CreateFromPicBox(w.picChart, QStringLiteral("picChart"), 0, 0);
    // The timer draws the chart later, centred on the day of the row that is current by then.
    m_initialScroll.start();
    g.suspendRowMatching = false;
}

void DailySummary::refreshDailySummary()
{
    {
        // The inner block ends this trace object's life before fillDailySummary starts its own.
        TracedProc p(QStringLiteral("calcDailySummary"));
        m_summary = computeDaySummary(w.grid.lines, w.grid.nLines);
    }
    fillDailySummary();
    keepChartReadable();
    // The centre and span may be unchanged while the figures are new, and reallyScrollChart would
    // then skip the drawing. With the chart box hidden the flag stays set for the next scroll.
    m_mustRedraw = true;
    if (w.picChart->isVisible())
        scrollChart(m_centerDay, true);
}

// The chart box is laid out no narrower than a chart of the summary's balances needs to show its
// title, its value axis and its dates readably; the day grid beside it gives way (it scrolls
// sideways to the columns it has no room for). Nor lower, where the lines grid above can give up
// the height. A change of that need, or of the day grid's
// figures, lays the window out again.
void DailySummary::keepChartReadable()
{
    double lowest = 0, highest = 0;
    for (int d = 0; d < m_summary.days(); ++d) {
        const double balance = m_summary.balance[d].approxShekels();
        // The first day sets both ends, so zero is not forced into the range: balances 500, 300
        // and 800 give 300 to 800. Without days both stay 0.
        lowest = d == 0 ? balance : std::min(lowest, balance);
        highest = d == 0 ? balance : std::max(highest, balance);
    }
    const int readable = clsBackBuffer::readableBalanceGraphWidth(lowest, highest, kChartTitle);
    // Compared before the new values are stored just below, otherwise no change could be seen.
    const bool changed = readable != shell::readableWidth(w.picChart)
                         || shell::readableHeight(w.picChart) != clsBackBuffer::readableBalanceGraphHeight();
    shell::setReadableWidth(w.picChart, readable);
    shell::setReadableHeight(w.picChart, clsBackBuffer::readableBalanceGraphHeight());
    if (w.state.progMode != 6)
        return;
    if (changed)
        w.callForm_Resize();
    else
        w.fitFigureColumns();
}

void DailySummary::fillDailySummary()
{
    TracedProc p(QStringLiteral("fillDailySummary"));
    FlexGrid* b = w.msfgBank;
    const model::AgorotSum credit = model::toAgorot(w.state.theCredit);
    const int days = m_summary.days();
    b->setRedraw(false);
    // A net or gap of zero gets no colour below, so the grid is first cut down to its header
    // instead of keeping the old day rows.
    b->setRows(1);
    b->setCols(colGap + 1);
    b->setFixedRows(1);
    b->setRows(days + 1);
    // Indexed by column number, so the order must follow the col constants and there must be
    // colGap + 1 entries.
    static const char* headings[] = {"", "תאריך", "סה\"כ הכנסות ", "סה\"כ הוצאות ",
                                     "עודף/גרעון יומי", "יתרה", "פער ממסגרת"};
    const int header = fromQColor(QColor(128, 128, 192));
    for (int c = 0; c <= colGap; ++c) {
        b->setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        b->setCellBackColor(0, c, header);
        b->setCellForeColor(0, c, fromQColor(Qt::white));
    }
    for (int d = 0; d < days; ++d) {
        const int r = d + 1;
        const model::AgorotSum net = m_summary.income[d] - m_summary.expense[d];
        const model::AgorotSum balance = m_summary.balance[d];
        // The distance from the credit line, which also decides the balance's colour. With a
        // credit of -5,000 a balance of -4,200 has a gap of 800 and stays black, while -6,000 has
        // a gap of -1,000 and turns red and bold.
        const model::AgorotSum gap = balance - credit;
        b->setTextMatrix(r, colDay, m_summary.firstDate.addDays(d).toString(kDateFormat));
        b->setTextMatrix(r, colIncome, model::FormatAgorotSum(m_summary.income[d]));
        b->setTextMatrix(r, colExpense, model::FormatAgorotSum(m_summary.expense[d]));
        b->setTextMatrix(r, colNet, model::FormatAgorotSum(net));
        if (net != 0)
            b->setCellBackColor(r, colNet, fromQColor(net > 0 ? QColor(180, 255, 180) : QColor(255, 180, 180)));
        b->setTextMatrix(r, colBalance, model::FormatAgorotSum(balance));
        b->setCellForeColor(r, colBalance, fromQColor(gap < 0 ? QColor(255, 0, 0) : QColor(0, 0, 0)));
        b->setCellFontBold(r, colBalance, gap < 0);
        b->setTextMatrix(r, colGap, model::FormatAgorotSum(gap));
        if (gap != 0)
            b->setCellForeColor(r, colGap, fromQColor(gap < 0 ? QColor(255, 0, 0) : QColor(0, 255, 0)));
    }
    b->setColAlignment(colDay, 4);
    for (int c = colIncome; c <= colGap; ++c)
        b->setColAlignment(c, 6);
    b->setVisible(true);
    b->setRedraw(true);
}

void DailySummary::scrollChart(int centerDay, bool focusMain)
{
    TracedProc p(QStringLiteral("scrollChart"));
    reallyScrollChart(centerDay, focusMain);
}

// Draws only when the centre, the span or the content has changed. A skipped call leaves the
// keyboard focus where it was too.
void DailySummary::reallyScrollChart(int centerDay, bool focusMain)
{
    TracedProc p(QStringLiteral("reallyScrollChart"));
    if (!m_chart || m_summary.days() == 0)
        return;
    // m_drawnHalfDays starts at -1, which no span equals, so the first drawing is not skipped.
    if (centerDay == m_centerDay && m_halfDays == m_drawnHalfDays && !m_mustRedraw)
        return;
    drawChart(centerDay);
    FlexGrid* focus = focusMain ? w.msfgMain : w.msfgBank;
    if (focus->isVisible() && focus->isEnabled())
        focus->SetFocus();
}

// The chart of the window of days around centerDay, at the chart box's size.
void DailySummary::drawChart(int centerDay)
{
    if (!m_chart->isCreated())
        m_chart->CreateFromPicBox(w.picChart, QStringLiteral("picChart"), 0, 0);
    m_mustRedraw = false;
    m_centerDay = centerDay;
    m_drawnHalfDays = m_halfDays;
    const DayWindow window = dayWindow(centerDay, m_halfDays, m_summary.days());
    // Turns a point's index in the drawn chart into a day and back: day = m_firstDay + index. It
    // changes with each drawing, so a point index is valid only for the window it was taken from.
    m_firstDay = window.first;
    QStringList labels;
    QVector<double> values;
    FlexGrid* b = w.msfgBank;
    for (int k = window.first; k <= window.last; ++k) {
        // Date and balance come from the grid's text, not from m_summary, so the chart follows
        // what the grid shows, with the balance rounded to a whole number.
        const QDate day = QDate::fromString(b->textMatrix(k + 1, colDay), kDateFormat);
        labels << model::formatShortDate(day);
        values << double(roundEven(model::sumFromText(b->textMatrix(k + 1, colBalance))));
    }
    m_chart->thresholdBalance = w.state.theCredit;
    m_chart->updateBalanceGraph(labels, values, kChartTitle, 1, false);
    m_chart->Draw(w.picChart);
}

// The bar counts the whole window while m_halfDays counts one side of the centre, so 60 becomes
// 30. Neighbouring values can round to the same half; then only the caption changes.
void DailySummary::HScrollChart_Change()
{
    TracedProc p(QStringLiteral("HScrollChart_Change"), true);
    const int value = w.HScrollChart->value();
    m_halfDays = int(roundEven(value / 2.0));
    setChartCaption(value);
    scrollChart(m_centerDay, true);
}

void DailySummary::setChartCaption(int days)
{
    w.lblChart->setText(chartCaption(days));
}

void DailySummary::selectDayRow(int row)
{
    FlexGrid* b = w.msfgBank;
    if (b->isVisible())
        b->SetFocus();
    w.msfgBank_LeaveCell();
    row = clipRow(row, b->rows());
    b->setRow(row);
    // Row heights are in twips and the grid's height in pixels, hence the conversion before
    // dividing. Row 1 stands for every row, and the max prevents a division by zero.
    const int h1 = std::max(1, b->rowHeight(1));
    const int visible = b->height() * platform::twipsPerPixel / h1;
    // Puts the selected row near the middle: with 20 visible rows, row 50 gives a top row of 50 -
    // 10 + 2 = 42.
    b->setTopRow(clipRow(int(roundEven(row - visible / 2.0 + 2)), b->rows()));
    w.msfgBank_EnterCell();
}

// Row 1 is firstDate itself and row 5 is four days later. The header row and rows past the last
// day give an empty list, on which the double click starts nothing.
QStringList DailySummary::dayDetailArguments(int row, quint32 txtMessageHandle) const
{
    if (row < 1 || row > m_summary.days() || !m_summary.firstDate.isValid())
        return {};
    return shell::detailCommandLine(txtMessageHandle, 2, m_summary.firstDate.addDays(row - 1),
                                      0.0, w.state.currentFilePath);
}

void DailySummary::msfgBank_DblClick()
{
    // The connection stays for the window's whole life and the grid serves other modes too, so
    // clicks there are ignored.
    if (w.state.progMode != 6)
        return;
    const QStringList args =
        dayDetailArguments(w.msfgBank->row(), txtMessageHandleProc ? txtMessageHandleProc() : 0);
    if (args.isEmpty())
        return;
    // The copy answers through txtMessage, if at all; nothing here waits for it.
    shell::startProgramCopy(platform::processes::programPath(), args, this, {});
}

// True means that the address is a day link, not that a row was selected: a date outside the
// summary, or another mode, also returns true.
bool DailySummary::selectLinkedDay(const QString& url)
{
    if (!url.toLower().contains(QLatin1String("blabla")))
        return false;
    const int day = linkDayIndex(url, m_summary.firstDate, m_summary.days());
    if (day >= 0 && w.state.progMode == 6)
        selectDayRow(day + 1);   // the row of the link's own day
    return true;
}

// Watches the chart box without consuming its events; each one is passed on to the base class.
bool DailySummary::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == w.picChart) {
        if (event->type() == QEvent::Resize && m_chart && m_chart->isCreated()
            && m_chart->Width() != w.picChart->width()) {
            // A new layout: the chart drawn again at the box's new size.
            m_chart->CreateFromPicBox(w.picChart, QStringLiteral("picChart"), 0, 0);
            // Calls drawChart directly, because centre and span are unchanged and
            // reallyScrollChart could skip it.
            if (m_summary.days() > 0)
                drawChart(m_centerDay);
        } else if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The pointer put on the clicked day's point is no move of the user's.
            if (e->position().toPoint() == m_placedPointer)
                return QObject::eventFilter(watched, event);
            // After a real move the placed point is forgotten, so that passing over it later
            // counts as a move again.
            m_placedPointer = QPoint(-1, -1);
            hideHover();
            m_hover.stop();
            m_mouseX = e->position().x();
            m_mouseY = e->position().y();
            // Each move restarts the 250 ms, so the readout appears only once the pointer rests.
            // The stored position also serves the click.
            m_hover.start();
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_hover.stop();
            hideHover();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            picChart_MouseUp();
        }
    }
    return QObject::eventFilter(watched, event);
}

// Shows the readout for the point under the resting pointer. While there is none the timer keeps
// running and looks again at the next tick.
void DailySummary::timerChartHover_Timer()
{
    if (!m_chart)
        return;
    const int i = m_chart->getBalanceHoverIndex(m_mouseX, m_mouseY);
    if (i < 0)
        return;
    m_hover.stop();
    m_lblHoverDate->setText(m_chart->getX(i));
    m_lblHoverSum->setText(QLocale().toString(m_chart->getY(i), 'f', 0));
    // The readout as wide and tall as its two texts.
    const QFontMetrics fm(m_lblHoverDate->font());
    const int dateWidth = fm.horizontalAdvance(m_lblHoverDate->text()) + 4;
    const int sumWidth = fm.horizontalAdvance(m_lblHoverSum->text()) + 4;
    const int height = std::max(195 / platform::twipsPerPixel, fm.height());
    m_lblHoverDate->setGeometry(0, 0, dateWidth, height);
    m_lblHoverSum->setGeometry(dateWidth + 2, 0, sumWidth, height);
    m_frameHover->resize(dateWidth + 2 + sumWidth, height);
    // Above the point, or below it near the plot's top; inside the plot, clear of the title and
    // the axes' texts.
    const QPoint point(m_chart->getPntX(i), m_chart->getPntY(i));
    const QRect plot = m_chart->plotArea();
    QRect readout(QPoint(), m_frameHover->size());
    readout.moveCenter(point);
    // With the point at y 100 and a readout 20 high, it covers 78 to 97. If the plot starts at 90
    // that is too high, and the readout goes below the point, from 104.
    readout.moveBottom(point.y() - 3);
    if (readout.top() < plot.top())
        readout.moveTop(point.y() + 4);
    // The + 1 is there because QRect's right edge is inclusive: a plot from 40 to 439 and a width
    // of 100 allow a left edge up to 340. The max pins a readout wider than the plot to the left
    // edge.
    readout.moveLeft(std::clamp(readout.left(), plot.left(), std::max(plot.left(), plot.right() - readout.width() + 1)));
    readout.moveTop(std::clamp(readout.top(), plot.top(), std::max(plot.top(), plot.bottom() - readout.height() + 1)));
    m_frameHover->move(w.picChart->pos() + readout.topLeft());
    // Tells hideHover that the chart picture now carries the hover too, so hiding the frame alone
    // is not enough.
    m_hoverShown = true;
    m_chart->showBalanceHover(QString(), m_lblHoverDate->text(), m_lblHoverSum->text(),
                              readout.center().x(), readout.top());
    m_chart->Draw(w.picChart);
    m_frameHover->show();
    m_frameHover->raise();
}

// Runs on every pointer move, so it redraws the chart only if a readout was really shown.
// m_mustRedraw is needed because the centre and span are the same as before.
void DailySummary::hideHover()
{
    m_frameHover->hide();
    if (m_hoverShown) {
        m_hoverShown = false;
        m_mustRedraw = true;
        scrollChart(m_centerDay, true);
    }
}

// Starts the walk to the clicked day; clicks during a running walk are ignored.
void DailySummary::picChart_MouseUp()
{
    if (!m_chart || m_step.isActive())
        return;
    const int i = m_chart->getBalanceHoverIndex(m_mouseX, m_mouseY);
    if (i < 0)
        return;
    // Fixed as a day number now, since each step moves m_firstDay: point 5 of a window starting at
    // day 12 is day 17.
    m_stepTarget = m_firstDay + i;
    m_steps = clickSteps(m_centerDay, m_stepTarget);
    if (m_steps.isEmpty())
        stepToward();
    else
        m_step.start();
}

// One step of a click: the next intermediate centre, or at the end the clicked day itself with
// its row selected and the pointer on its point. The steps run on a timer, so the window keeps
// answering meanwhile.
void DailySummary::stepToward()
{
    if (!m_steps.isEmpty()) {
        scrollChart(m_steps.takeFirst(), true);
        return;
    }
    m_step.stop();
    if (w.state.progMode != 6)
        return;
    scrollChart(m_stepTarget, true);
    // Must follow the scroll, which sets the new m_firstDay: target 40 in a window starting at 10
    // is point 30.
    const int j = m_stepTarget - m_firstDay;
    selectDayRow(m_centerDay + 1);
    if (m_chart && w.picChart->isVisible()) {
        // Set before the pointer is moved, so that eventFilter recognises the move event this
        // causes and does not start a hover.
        m_placedPointer = QPoint(m_chart->getPntX(j), m_chart->getPntY(j));
        QCursor::setPos(w.picChart->mapToGlobal(m_placedPointer));
    }
}

} // namespace charts
