// The daily summary through the whole main window on a small file: the day grid with carried
// balances, the chart's window of days, the day-count scroll bar, page links, a one-day file, and
// the chart box that follows the window's layout.
#include "charts/DailySummary.h"
#include "model/DisplayConstants.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"
#include "support/Render.h"
#include "support/TestWaits.h"

#include <QAction>
#include <QFrame>
#include <QMouseEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

using charts::DailySummary;

namespace {

struct Summary {
    std::unique_ptr<testsupport::LoadedWindow> lw;
    frmMain* w = nullptr;
    DailySummary* daily = nullptr;

    explicit Summary(const QString& extraSql = {}, const QSize& size = QSize(1200, 800))
    {
        testsupport::LoadedWindow::Setup setup;
        setup.progMode = 0;
        setup.size = size;
        lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup, extraSql);
        w = lw->window();
        daily = DailySummary::of(*w);
        w->show();
        if (!QTest::qWaitForWindowExposed(w, testsupport::testWaitLimit()))
            return;
        w->mnuDailySummary->trigger();
    }
    // The first drawing comes from a timer after the mode is entered.
    bool drawn() const
    {
        return testsupport::waitUntil([this] { return daily->chartBuffer() && daily->chartBuffer()->pointCount() > 0; });
    }
    int rowOf(const QString& date) const
    {
        for (int r = 1; r < w->msfgBank->rows(); ++r)
            if (w->msfgBank->textMatrix(r, 1) == date)
                return r;
        return -1;
    }
};

} // namespace

class tst_dailysummary : public QObject {
    Q_OBJECT
private slots:
    void dayGridCarriesBalances();
    void dayGridSumsInAgorot_data();
    void dayGridSumsInAgorot();
    void scrollBarSetsTheWindow();
    void linkSelectsItsOwnDay_data();
    void linkSelectsItsOwnDay();
    void oneDayFileDraws();
    void dayDetailCommandLine();
    void refreshRebuildsTheDays();
    void leavingTakesTheChartStripAway();
    void chartFollowsItsBox();
    void hoverReadoutClearAndGoneAfterClick_data();
    void hoverReadoutClearAndGoneAfterClick();
    void dayNetKeepsItsSignsColour_data();
    void dayNetKeepsItsSignsColour();
};

void tst_dailysummary::dayGridCarriesBalances()
{
    Summary s;
    QVERIFY(s.daily);
    QCOMPARE(s.w->state.progMode, 6);
    QVERIFY(s.drawn());
    platform::FlexGrid* b = s.w->msfgBank;
    QCOMPARE(b->rows(), 31 + 1);   // 1 to 31 March
    // 2 March has no lines: it carries the balance of 1 March (12,000 in, 4,500 out).
    const int r = s.rowOf(QStringLiteral("02/03/2024"));
    QCOMPARE(r, 2);
    QCOMPARE(b->textMatrix(r, 2), QStringLiteral("0.00"));
    QCOMPARE(b->textMatrix(r, 3), QStringLiteral("0.00"));
    QCOMPARE(b->textMatrix(r, 4), QStringLiteral("0.00"));
    QCOMPARE(b->textMatrix(r, 5), QStringLiteral("7,500.00"));
    QCOMPARE(b->textMatrix(1, 5), QStringLiteral("7,500.00"));
    // 3 March: wages of 9,800 take the balance below zero but above the credit of -5,000.
    QCOMPARE(b->textMatrix(3, 5), QStringLiteral("2,300.00-"));
    QCOMPARE(b->textMatrix(3, 6), QStringLiteral("2,700.00"));
    QVERIFY(!b->cellFontBold(3, 5));
    // The chart is centred on the reset date's row (5 March, day 4): days 0 .. 31 are cut to
    // the 31 days of the file.
    QCOMPARE(b->row(), 5);
    QCOMPARE(s.daily->chartCenterDay(), 4);
    QCOMPARE(s.daily->chartBuffer()->pointCount(), 31);
    QCOMPARE(s.w->lblChart->text(), QStringLiteral("   גרף יתרה 60 יום"));
    // The day grid fits its place: every column in view, no sideways scroll bar.
    int columns = 0;
    for (int c = 0; c < b->cols(); ++c)
        columns += b->colWidth(c);
    QVERIFY2(columns / 15 <= b->viewport()->width() && !b->horizontalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("%1 pixels of columns in %2").arg(columns / 15).arg(b->viewport()->width())));
    const QString dir = testsupport::rendersDir();
    QVERIFY(testsupport::saveWindowPng(s.w, dir + QStringLiteral("/dailysummary-window.png")));
    QVERIFY(s.daily->chartBuffer()->hDC().save(dir + QStringLiteral("/dailysummary-chart.png")));
}

// Sums that land on zero or on a half only up to the float error of the stored amounts show
// their true value: a day after one that brings the balance to 0 holds only the given lines.
void tst_dailysummary::dayGridSumsInAgorot_data()
{
    QTest::addColumn<QString>("lines");   // "in, out" of each line on 2 April
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::addColumn<QString>("net");     // the day's surplus/deficit and balance
    QTest::newRow("0.3 in, 0.1 + 0.2 out") << "(0.30, 0), (0, 0.10), (0, 0.20)" << "0.30" << "0.30" << "0.00";
    QTest::newRow("0.1 + 0.2 in, 0.3 out") << "(0.10, 0), (0.20, 0), (0, 0.30)" << "0.30" << "0.30" << "0.00";
    QTest::newRow("15,752.42 in, 196.50 + 16,602.42 out")
        << "(15752.42, 0), (0, 196.50), (0, 16602.42)" << "15,752.42" << "16,798.92" << "1,046.50-";
    // stored exactly on half an agora: each amount counts as the grid shows it
    QTest::newRow("12,345,678.125 in, 0.375 out")
        << "(12345678.125, 0), (0, 0.375)" << "12,345,678.13" << "0.38" << "12,345,677.75";
}

void tst_dailysummary::dayGridSumsInAgorot()
{
    QFETCH(QString, lines);
    QFETCH(QString, income);
    QFETCH(QString, expense);
    QFETCH(QString, net);
    QString sql = QStringLiteral("INSERT INTO dunmar (kind, date, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
                                 "VALUES ('-1', '2024-04-01', 0, (SELECT total(\"in\" - out) FROM dunmar), 1, ' ', "
                                 "'ללא צבע', 0, 0);");
    for (QString pair : lines.split(QStringLiteral("), ("))) {
        pair.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        sql += QStringLiteral("INSERT INTO dunmar (kind, date, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
                              "VALUES ('+1', '2024-04-02', %1, 1, ' ', 'ללא צבע', 0, 0);")
                   .arg(pair);
    }
    Summary s(sql);
    QVERIFY(s.daily);
    WAIT_VERIFY(s.rowOf(QStringLiteral("02/04/2024")) > 0);
    platform::FlexGrid* b = s.w->msfgBank;
    QCOMPARE(b->textMatrix(s.rowOf(QStringLiteral("01/04/2024")), 5), QStringLiteral("0.00"));
    const int r = s.rowOf(QStringLiteral("02/04/2024"));
    QCOMPARE(b->textMatrix(r, 2), income);
    QCOMPARE(b->textMatrix(r, 3), expense);
    QCOMPARE(b->textMatrix(r, 4), net);
    QCOMPARE(b->textMatrix(r, 5), net);
}

void tst_dailysummary::scrollBarSetsTheWindow()
{
    Summary s;
    QVERIFY(s.drawn());
    s.daily->scrollChart(12, true);
    s.w->HScrollChart->setValue(15);   // 7.5 rounds to the even 8: 18 days
    QCOMPARE(s.daily->chartHalfDays(), 8);
    QCOMPARE(s.daily->chartFirstDay(), 4);
    QCOMPARE(s.daily->chartBuffer()->pointCount(), 18);
    QCOMPARE(s.w->lblChart->text(), QStringLiteral("   גרף יתרה 15 יום"));
    QCOMPARE(s.daily->chartBuffer()->getX(0), QStringLiteral("05/03/24"));
    // A hover over the first point finds it; beyond reach nothing.
    const auto* c = s.daily->chartBuffer();
    QCOMPARE(c->getBalanceHoverIndex(c->getPntX(3) + 3, c->getPntY(3) + 4), 3);
    QCOMPARE(c->getBalanceHoverIndex(c->getPntX(3), c->getPntY(3) + 6), -1);
}

void tst_dailysummary::linkSelectsItsOwnDay_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("selected");   // date of the selected day row, or "" for no move
    QTest::newRow("a day of the file") << QStringLiteral("about:blank#blabla15/03/2024")
                                       << QStringLiteral("15/03/2024");
    QTest::newRow("upper case, ISO date") << QStringLiteral("x:BLABLA2024-03-20")
                                          << QStringLiteral("20/03/2024");
    QTest::newRow("outside the summary") << QStringLiteral("x:blabla15/04/2024") << QString();
    QTest::newRow("no date") << QStringLiteral("x:blabla15/03/2024;x") << QString();
}

void tst_dailysummary::linkSelectsItsOwnDay()
{
    QFETCH(QString, url);
    QFETCH(QString, selected);
    Summary s;
    QVERIFY(s.drawn());
    const int before = s.w->msfgBank->row();
    QVERIFY(s.daily->selectLinkedDay(url));
    const int row = s.w->msfgBank->row();
    if (selected.isEmpty())
        QCOMPARE(row, before);
    else
        QCOMPARE(s.w->msfgBank->textMatrix(row, 1), selected);
    QVERIFY(!s.daily->selectLinkedDay(QStringLiteral("https://example.org/page")));
}

void tst_dailysummary::oneDayFileDraws()
{
    Summary s(QStringLiteral("UPDATE dunmar SET date='2024-03-05';"));
    QVERIFY(s.drawn());
    QCOMPARE(s.w->msfgBank->rows(), 2);
    QCOMPARE(s.w->msfgBank->textMatrix(1, 1), QStringLiteral("05/03/2024"));
    QCOMPARE(s.daily->chartBuffer()->pointCount(), 1);
    QVERIFY(s.daily->chartBuffer()->hDC().save(testsupport::rendersDir()
                                               + QStringLiteral("/dailysummary-oneday.png")));
}

// The drill-down of a day row: the `detail` line with style 2, the row's own date, factor 0.
void tst_dailysummary::dayDetailCommandLine()
{
    Summary s;
    QVERIFY(s.drawn());
    const int row = s.rowOf(QStringLiteral("05/03/2024"));
    QVERIFY(row > 0);
    QCOMPARE(s.daily->dayDetailArguments(row, 0x1A2B),
             (QStringList{"detail", "00001A2B", "2", "05/03/2024", "0.0000",
                          s.w->state.currentFilePath}));
    QVERIFY(s.daily->dayDetailArguments(0, 1).isEmpty());
    QVERIFY(s.daily->dayDetailArguments(s.w->msfgBank->rows(), 1).isEmpty());
}

// A line added behind the window's back shows in the day grid after the refresh.
void tst_dailysummary::refreshRebuildsTheDays()
{
    Summary s;
    QVERIFY(s.drawn());
    const int row = s.rowOf(QStringLiteral("20/03/2024"));
    QVERIFY(row > 0);
    const QString before = s.w->msfgBank->textMatrix(row, 2);
    s.w->state.cn->execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out,"
                                          " TypeNum, zee, memo, relate, IndTzefi) VALUES ('+1',"
                                          " '2024-03-20', ' ', 'late', 1234, 0, 1, ' ', 'ללא צבע', 0, 0)"));
    s.w->cmdRefresh_Click();
    WAIT_VERIFY(s.w->msfgBank->textMatrix(s.rowOf(QStringLiteral("20/03/2024")), 2) != before);
}

// The close button leaves the daily summary for the full screen: the chart and its strip (the
// caption, the day-count bar and its ends) go, and the button is "סגור" again.
void tst_dailysummary::leavingTakesTheChartStripAway()
{
    Summary s;
    QVERIFY(s.drawn());
    QCOMPARE(s.w->cmdClose->text(), QStringLiteral("יציאה"));
    s.w->cmdClose->click();
    WAIT_VERIFY(s.w->state.progMode != 6);
    for (QWidget* c : {static_cast<QWidget*>(s.w->picChart), static_cast<QWidget*>(s.w->lblChart),
                       static_cast<QWidget*>(s.w->lblMin), static_cast<QWidget*>(s.w->HScrollChart),
                       static_cast<QWidget*>(s.w->lblMax)})
        QVERIFY2(!c->isVisible(), qPrintable(c->objectName()));
    QVERIFY(s.w->cmdClose->isVisible());
    QCOMPARE(s.w->cmdClose->text(), QStringLiteral("סגור"));
}

// Lines summing to 1.2x10^13 written while the daily summary shows: the refresh lays the window out again,
// the chart box no narrower than the new balances need, and the chart drawn again at the box's
// size with its value axis; so too after the window is made wider.
void tst_dailysummary::chartFollowsItsBox()
{
    Summary s({}, QSize(1024, 768));
    QVERIFY(s.drawn());
    QLabel* pic = s.w->picChart;
    for (int i = 0; i < 12; ++i)   // the largest amount a line keeps, twelve times on one day
        s.w->state.cn->execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out,"
                                              " TypeNum, zee, memo, relate, IndTzefi) VALUES ('+1',"
                                              " '2024-03-20', ' ', 'huge', 999999999999.99, 0, 1, ' ', 'ללא צבע', 0, 0)"));
    s.w->cmdRefresh_Click();
    const auto chart = [&s] { return s.daily->chartBuffer(); };
    const int readable = charts::clsBackBuffer::readableBalanceGraphWidth(-2300, 12e12, QStringLiteral("גרף יתרה יומי"));
    WAIT_VERIFY2(pic->width() >= readable && chart()->Width() == pic->width(),
                 qPrintable(QStringLiteral("%1 px readable, the box %2 px, the chart %3 px")
                                .arg(readable).arg(pic->width()).arg(chart()->Width())));
    QCOMPARE(chart()->valueAxisTexts().size(), 9);
    s.w->resize(1270, 900);
    WAIT_VERIFY(chart()->Width() == pic->width() && chart()->Height() == pic->height() && pic->width() > readable);
    QCOMPARE(chart()->valueAxisTexts().size(), 9);
    QVERIFY(chart()->pointCount() > 0);
}

namespace {

void mouseAt(QWidget* widget, QEvent::Type type, const QPoint& at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

} // namespace

// The hover over each point of the chart shows its readout, its date and sum whole, inside the
// plot, clear of the title above it and the axes' texts beside and below it (also for the points
// at the plot's top and ends); a click on a point takes the readout away and it does not come
// back by itself.
void tst_dailysummary::hoverReadoutClearAndGoneAfterClick_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

void tst_dailysummary::hoverReadoutClearAndGoneAfterClick()
{
    QFETCH(QSize, window);
    Summary s({}, window);
    QVERIFY(s.drawn());
    QLabel* pic = s.w->picChart;
    auto* readout = s.w->findChild<QFrame*>(QStringLiteral("frameHover"));
    QVERIFY(readout);
    const auto* c = s.daily->chartBuffer();
    QVERIFY(c->pointCount() > 2);
    for (int i = 0; i < c->pointCount(); ++i) {
        const QPoint point(c->getPntX(i), c->getPntY(i));
        mouseAt(pic, QEvent::MouseMove, point + QPoint(10, 10));   // away, then onto the point
        mouseAt(pic, QEvent::MouseMove, point);
        WAIT_VERIFY(readout->isVisible());
        for (const QLabel* text : readout->findChildren<QLabel*>())
            QVERIFY2(readout->rect().contains(text->geometry())
                         && text->fontMetrics().horizontalAdvance(text->text()) <= text->contentsRect().width()
                         && text->fontMetrics().height() <= text->contentsRect().height(),
                     qPrintable(text->text() + QStringLiteral(" cut")));
        const QRect at(readout->pos() - pic->pos(), readout->size());
        const QRect plot = c->plotArea();
        QVERIFY2(plot.contains(at), qPrintable(QStringLiteral("point %1 at %2,%3: readout %4,%5 %6x%7, plot %8,%9 %10x%11")
                                                   .arg(i).arg(point.x()).arg(point.y())
                                                   .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                                   .arg(plot.x()).arg(plot.y()).arg(plot.width()).arg(plot.height())));
    }
    // A click on the first point: the chart steps to that day and the readout is gone, for good.
    const QPoint first(c->getPntX(0), c->getPntY(0));
    const int day = s.daily->chartFirstDay();
    mouseAt(pic, QEvent::MouseMove, first);
    WAIT_VERIFY(readout->isVisible());
    mouseAt(pic, QEvent::MouseButtonPress, first);
    mouseAt(pic, QEvent::MouseButtonRelease, first);
    WAIT_COMPARE(s.daily->chartCenterDay(), day);
    QTest::qWait(600);   // longer than the hover's delay
    QVERIFY(!readout->isVisible());
}

// A day's surplus or deficit left by the cursor takes the colour of its sign again (none for a
// day without lines), whatever separators and digits the locale writes its figures with, also
// for a day of thirty lines of the largest amount (a figure past any one amount kept).
void tst_dailysummary::dayNetKeepsItsSignsColour_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("largestDay");   // 4 March: thirty lines of 10^12 in
    QTest::newRow("Hebrew") << QLocale(QLocale::Hebrew, QLocale::Israel) << false;
    QTest::newRow("French (narrow no-break space)") << QLocale(QLocale::French, QLocale::France) << false;
    QTest::newRow("Arabic (Arabic-Indic digits)") << QLocale(QLocale::Arabic, QLocale::Egypt) << false;
    QTest::newRow("Hebrew, thirty of the largest amount") << QLocale(QLocale::Hebrew, QLocale::Israel) << true;
}

void tst_dailysummary::dayNetKeepsItsSignsColour()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, largestDay);
    const QLocale before;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    QString sql;
    for (int i = 0; largestDay && i < 30; ++i)
        sql += QStringLiteral("INSERT INTO dunmar (kind, date, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
                              "VALUES ('+1', '2024-03-04', 1000000000000, 0, 1, ' ', 'ללא צבע', 0, 0);");
    Summary s(sql);
    QVERIFY(s.drawn());
    platform::FlexGrid* b = s.w->msfgBank;
    // 3 March: 9,800 out; 5 March: 3,500 in; 2 March: no lines; 4 March: none or 3 * 10^13 in
    const QColor fourth = largestDay ? model::display::positiveSumColor : QColor(Qt::white);
    const struct { int row; QColor colour; } days[] = {{3, model::display::negativeSumColor},
                                                       {5, model::display::positiveSumColor},
                                                       {2, Qt::white},
                                                       {4, fourth}};
    for (const auto& day : days) {
        b->setRow(day.row);
        b->setCol(4);
        b->setRow(day.row + 1);
        QVERIFY2(b->cellBackColor(day.row, 4) == platform::fromQColor(day.colour),
                 qPrintable(b->textMatrix(day.row, 4)));
    }
}

QTEST_MAIN(tst_dailysummary)
#include "tst_dailysummary.moc"
