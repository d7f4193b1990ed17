#include "mainwindow/FormResize.h"

#include "model/DisplayConstants.h"
#include "model/GridSetup.h"
#include "mainwindow/ColumnWidths.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/MainWindowCommands.h"
#include "platform/FlexGrid.h"
#include "model/Trace.h"
#include "shell/NotYetAvailable.h"
#include "shell/ReadableWidth.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <array>

namespace mainwindow {

namespace {

// The figures that the amount columns of the two grids show at their widest: the lines' (and,
// in a repair copy, the amounts stored as no number, shown as they are stored), and the bank
// grid's, which takes the lines grid's column widths (the day grid its figures' columns: three
// as wide as the income column, two as wide as the balance column).
ColumnFigures shownFigures(frmMain& w)
{
    using namespace model;
    ColumnFigures f = widestLineFigures(w.grid.lines, w.grid.nLines);
    if (w.state.progMode == 4 && w.newLineDialogType == 3) {
        f.in << longestColumnFigure(*w.msfgMain, colIn);
        f.out << longestColumnFigure(*w.msfgMain, colOut);
    }
    if (w.state.progMode == 6) {
        for (int c : {2, 3, 4})
            f.in << longestColumnFigure(*w.msfgBank, c);
        for (int c : {5, 6})
            f.balance << longestColumnFigure(*w.msfgBank, c);
    } else if (w.state.progMode == 0) {
        f.in << longestColumnFigure(*w.msfgBank, colIn);
        f.out << longestColumnFigure(*w.msfgBank, colOut);
        f.balance << longestColumnFigure(*w.msfgBank, colBalance);
    }
    return f;
}

// The widths, twips, that a band's income and expense totals' texts take in their labels (a
// pixel more for the rounding of the labels' places); 0 for an empty one.
MarkedTotalsTexts totalsTexts(const QLabel* in, const QLabel* out)
{
    const auto width = [](const QLabel* l) {
        if (l->text().isEmpty())
            return 0;
        const int frame = l->width() - l->contentsRect().width();
        return pixelsToTwips(QFontMetrics(l->font()).horizontalAdvance(l->text()) + frame + 2 * l->margin() + 2);
    };
    return {width(in), width(out)};
}

// The two bands with their totals and counts.
struct TotalsBand {
    QLabel* band;
    QLabel* in;
    QLabel* out;
    QLabel* count;
};
std::array<TotalsBand, 2> totalsBands(frmMain& w)
{
    return {TotalsBand{w.lblFileName, w.lblMainTotalIn, w.lblMainTotalOut, w.lblMainLinesSelected},
            TotalsBand{w.lblBankInfo, w.lblBankTotalIn, w.lblBankTotalOut, w.lblBankLinesSelected}};
}

// The band's own caption (the file's or the bank's name) stands in the part of the band beside
// the totals and the count that have a text, the wider part, so that no figure is drawn over it.
void keepCaptionClearOfTotals(const TotalsBand& b)
{
    constexpr int gap = 8;   // pixels
    const QRect band = b.band->geometry();
    int left = band.right() + 1, right = band.left();
    for (const QLabel* l : {b.in, b.out, b.count})
        if (!l->isHidden() && !l->text().isEmpty()) {
            left = std::min(left, l->x());
            right = std::max(right, l->geometry().right() + 1);
        }
    QMargins clear;
    if (left <= right)
        clear = band.right() + 1 - right >= left - band.left() ? QMargins(right - band.left() + gap, 0, 0, 0)
                                                                : QMargins(0, 0, band.right() + 1 - left + gap, 0);
    if (b.band->contentsMargins() != clear)
        b.band->setContentsMargins(clear);
}

// The totals and the count stand on their band and read as its caption does: a band coloured by
// a style sheet (the coordination's lines band, white on blue) lends them its sheet; one coloured
// by its palette (the bank's band, blue while its grid has the focus, pale blue while not) its
// colours, the text black or white, whichever stands out more from the band.
void colourTotalsAsBand(const TotalsBand& b)
{
    const QString sheet = b.band->styleSheet();
    const QColor text = model::display::textColorOn(b.band->palette().color(QPalette::Window));
    for (QLabel* l : {b.in, b.out, b.count}) {
        if (l->styleSheet() != sheet)
            l->setStyleSheet(sheet);
        if (sheet.isEmpty() && l->palette().color(QPalette::WindowText) != text) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, text);
            l->setPalette(pal);
        }
    }
}

} // namespace

void FormResize::colourMarkedTotals()
{
    for (const TotalsBand& b : totalsBands(w))
        colourTotalsAsBand(b);
}

void FormResize::placeMarkedTotals()
{
    if (!m_totalsColumns)
        return;
    Placements places;
    for (const TotalsBand& b : totalsBands(w)) {
        const QRect band = b.band->geometry();
        const MarkedTotalsPlaces p = markedTotalsPlaces(
            QRect(pixelsToTwips(band.x()), pixelsToTwips(band.y()), pixelsToTwips(band.width()),
                  pixelsToTwips(band.height())),
            *m_totalsColumns, totalsTexts(b.in, b.out));
        places.insert(b.in->objectName(), Placement{p.in, !b.in->isHidden()});
        places.insert(b.out->objectName(), Placement{p.out, !b.out->isHidden()});
        places.insert(b.count->objectName(), Placement{p.count, !b.count->isHidden()});
    }
    applyLayout(&w, places);
    for (const TotalsBand& b : totalsBands(w))
        keepCaptionClearOfTotals(b);
}

void FormResize::fitFigureColumns()
{
    using namespace model;
    const FigureWidths need = boldFigureWidths(w.msfgMain->font(), shownFigures(w));
    const platform::FlexGrid& g = *w.msfgMain;
    const auto narrower = [&g](int col, int width) { return col < g.cols() && g.colWidth(col) < width; };
    if (narrower(colIn, need.in) || narrower(colOut, need.out)
        || (w.state.progMode != 3 && narrower(colBalance, need.balance)))
        w.callForm_Resize();
}

FormResize::FormResize(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("formResize"));
    savedColWidths.fill(0, mainwindow::savedColWidthsCount);
    if (w.msfgMain->cols() > 0)
        savedColWidths[0] = w.msfgMain->colWidth(0);

    timerColWidth = new QTimer(&w);
    timerColWidth->setObjectName(QStringLiteral("timerColWidth"));
    timerColWidth->setInterval(300);
    connect(timerColWidth, &QTimer::timeout, this, &FormResize::timerColWidth_Timer);
    connect(w.msfgMain, &platform::FlexGrid::ColumnResized, this,
            [this](int col) { draggedCols.insert(col); });

    // Resizes that the layout itself makes (moving the window into its rectangle) do not start
    // another layout.
    connect(&w, &frmMain::resized, this, [this] {
        if (m_busy)
            return;
        m_busy = true;
        Form_Resize(w);
        m_busy = false;
    });
    w.placeMarkedTotalsProc = [this] { placeMarkedTotals(); };
    w.fitFigureColumnsProc = [this] { fitFigureColumns(); };
    w.callForm_ResizeProc = [this] {
        model::TracedProc p(QStringLiteral("callForm_Resize"));
        w.enableResizing = true;
        const bool wasBusy = m_busy;
        m_busy = true;
        Form_Resize(w);
        m_busy = wasBusy;
        w.enableResizing = false;
    };

    frmMain* win = &w;
    w.setBankAndReportCommandsEnabledProc = [win](bool enabled) {
        mainwindow::setBankAndReportCommandsEnabled(win, enabled);
    };
    connect(w.mnuCompare, &QAction::triggered, this, &FormResize::mnuCompare_Click);
    for (QLabel* l : {w.lblFileName, w.Label1, w.lblBankInfo, w.lblChart})
        l->installEventFilter(this);
    colourMarkedTotals();
}

FormResize& FormResize::install(frmMain& window)
{
    if (FormResize* f = of(window))
        return *f;
    return *new FormResize(window);
}

FormResize* FormResize::of(frmMain& window)
{
    return window.findChild<FormResize*>(QStringLiteral("formResize"), Qt::FindDirectChildrenOnly);
}

bool FormResize::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* label = qobject_cast<QLabel*>(watched);
        if (me->button() == Qt::LeftButton && label && label->rect().contains(me->position().toPoint())) {
            if (watched == w.lblFileName)
                mainwindow::lblFileName_Click(&w);
            else if (watched == w.Label1)
                mainwindow::Label1_Click(&w);
            else if (watched == w.lblBankInfo)
                mainwindow::lblBankInfo_Click(&w);
        }
    } else if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
               && (watched == w.lblFileName || watched == w.lblBankInfo)) {
        colourMarkedTotals();
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == w.lblChart) {
        model::TracedProc p(QStringLiteral("lblChart_DblClick"), true);
        mainwindow::lblChart_DblClick(&w);
    }
    return QObject::eventFilter(watched, event);
}

void FormResize::mnuCompare_Click()
{
    model::TracedProc p(QStringLiteral("mnuCompare_Click"), true);
    mainwindow::mnuCompare_Click(w.state, [this] {
        if (showCompareProc)
            showCompareProc();
        else
            shell::notYetAvailable(w.mnuCompare->text());
    });
}

void FormResize::timerColWidth_Timer()
{
    using namespace mainwindow;
    const GridColumnAccess mainGrid = columnAccess(w.msfgMain);
    const GridColumnAccess bankGrid = columnAccess(w.msfgBank);
    ColumnIndexes idx;
    idx.fixedCols = model::FixedCols;
    balanceUserColumnResize(mainGrid, &bankGrid, savedColWidths, draggedCols, idx,
                            w.state.progMode);
}

void FormResize::Form_Resize(frmMain& w)
{
    using namespace mainwindow;
    model::TracedProc p(QStringLiteral("Form_Resize"), true);
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
    FormResize* self = of(w);

    LayoutInput in;
    in.progMode = w.state.progMode;
    in.newLineDialogType = w.newLineDialogType;
    in.isMergedFile = w.state.isMergedFile;
    in.startedByCaller = w.startedByCaller;
    in.enableResizing = w.enableResizing;
    in.isFirstResize = w.isFirstResize;
    in.windowMaximized = w.isMaximized();
    in.windowStateNormal = !w.isMaximized() && !w.isMinimized();
    in.window = QSize(pixelsToTwips(w.width()), pixelsToTwips(w.height()));
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    const QSize screenPx = screen ? screen->size() : QSize(1024, 768);
    in.screen = QSize(pixelsToTwips(screenPx.width()), pixelsToTwips(screenPx.height()));
    in.allowedLeft = w.allowedLeft;
    in.allowedTop = w.allowedTop;
    in.allowedRight = w.allowedRight;
    in.allowedBottom = w.allowedBottom;
    in.controls = readPlacements(&w);
    in.idx.fixedCols = model::FixedCols;
    in.mainRows = w.msfgMain->rows();
    if (w.msfgMain->rows() > 1)
        in.mainRowHeight1 = w.msfgMain->rowHeight(1);
    for (int c = 0; c < w.msfgMain->cols(); ++c)
        in.mainColWidths.append(w.msfgMain->colWidth(c));
    {
        // Bold cells (the reset line, a painted line) must show their last digit too.
        QFont bold = w.msfgMain->font();
        bold.setBold(true);
        const QFontMetrics m(bold);
        const int margins = 4 + 2;   // the cell's text margins and its grid line
        in.boldDateWidth = pixelsToTwips(m.horizontalAdvance(QStringLiteral("00/00/0000")) + margins);
        in.figureWidths = boldFigureWidths(w.msfgMain->font(), shownFigures(w));
    }
    in.mainTotalsTexts = totalsTexts(w.lblMainTotalIn, w.lblMainTotalOut);
    in.bankTotalsTexts = totalsTexts(w.lblBankTotalIn, w.lblBankTotalOut);
    if (w.msfgBank->rows() > 0)
        in.bankRowHeight0 = w.msfgBank->rowHeight(0);
    {
        const platform::FlexGrid* bank = w.msfgBank;
        in.bankFrameWidth = pixelsToTwips(2 * bank->frameWidth());
        in.bankScrollBarExtent = pixelsToTwips(bank->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bank));
        for (int r = 0; r < bank->rows(); ++r)
            in.bankRowsHeight += bank->rowHeight(r);
    }
    {
        // The chart strip: its caption names the scroll bar's value, so room for the longest one.
        const QFontMetrics m(w.lblChart->font());
        const QScrollBar* bar = w.HScrollChart;
        QString caption = w.lblChart->text();
        caption.replace(QString::number(bar->value()), QString::number(bar->maximum()));
        in.chartTextHeight = pixelsToTwips(m.height());
        in.chartMinWidth = pixelsToTwips(QFontMetrics(w.lblMin->font()).horizontalAdvance(w.lblMin->text()));
        in.chartMaxWidth = pixelsToTwips(QFontMetrics(w.lblMax->font()).horizontalAdvance(w.lblMax->text()));
        in.chartCaptionWidth = caption.isEmpty() ? 0 : pixelsToTwips(m.horizontalAdvance(caption));
        in.chartReadableWidth = pixelsToTwips(shell::readableWidth(w.picChart));
        in.chartReadableHeight = pixelsToTwips(shell::readableHeight(w.picChart));
    }

    const LayoutResult r = computeMainLayout(in);
    const GridColumnAccess mainGrid = columnAccess(w.msfgMain);
    const GridColumnAccess bankGrid = columnAccess(w.msfgBank);
    platform::FlexGrid* bank = w.msfgBank;
    applyLayoutResult(&w, r, &mainGrid, [bank](int fixedCols, int cols) {
        bank->setCols(cols);
        bank->setFixedCols(fixedCols);
    }, &bankGrid);
    w.enableResizing = r.enableResizing;
    w.isFirstResize = r.isFirstResize;
    if (r.fullLayout) {
        // The second copy's explanation above the grid spans the grid, like its title.
        const QRect grid = w.msfgMain->geometry();
        w.lblNewLines->setGeometry(grid.x(), w.lblNewLines->y(), grid.width(), w.lblNewLines->height());
    }
    if (self && r.markedTotalsColumns) {
        self->m_totalsColumns = r.markedTotalsColumns;
        self->placeMarkedTotals();
    }
    if (self && !r.mainColWidths.isEmpty()) {
        // The snapshot holds the widths the grid took (a refused width stays as it was).
        self->vertScrollBarIsVisible = r.vertScrollBarIsVisible;
        const int n = std::min(w.msfgMain->cols(), savedColWidthsCount);
        for (int i = 0; i < n; ++i)
            self->savedColWidths[i] = w.msfgMain->colWidth(i);
    }
    if (!r.runClosingSteps)
        return;
    if (self) {
        self->closingSteps();
    } else {
        w.call_msfgMainLeaveCell();
        w.call_msfgMainEnterCell();
    }
    if (w.state.progMode == 4)
        w.frameButtons->hide();
}

void FormResize::closingSteps()
{
    w.call_msfgMainLeaveCell();
    w.call_msfgMainEnterCell();
    w.msfgBank_LeaveCell();
    w.msfgBank_EnterCell();
    w.maybeDrawLine();
    w.maybeDrawBankLine();
}

} // namespace mainwindow
