/*
 * Gathers the window's state, sizes and grid measures into one LayoutInput, lets computeMainLayout
 * work out the result and applies it to the window and both grids. A pass starts either from the
 * window's resized signal or from callForm_ResizeProc, and the two share one busy flag.
 * enableResizing and isFirstResize are both input and output: the values a pass stores are what
 * the next one reads, unless other code sets them in between.
 */
#include "startup/FormResize.h"

#include "mainwindow/ColumnWidths.h"
#include "mainwindow/MainLayout.h"
#include "platform/FlexGrid.h"
#include "startup/Trace.h"
#include "startup/frmMain.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace startup {

void FormResize::install(frmMain& window)
{
    frmMain* w = &window;
    // Resizes that the layout itself makes (moving the window into its rectangle) do not start
    // another layout.
    auto busy = std::make_shared<bool>(false);
    QObject::connect(&window, &frmMain::resized, &window, [w, busy] {
        if (*busy)
            return;
        *busy = true;
        Form_Resize(*w);
        *busy = false;
    });
    // Unlike the resize handler, this does not test busy: a layout asked for by code runs in any
    // case, and the flag only keeps the resizes it causes from starting another pass.
    window.callForm_ResizeProc = [w, busy] {
        globals::TracedProc p(QStringLiteral("callForm_Resize"));
        w->enableResizing = true;
        *busy = true;
        Form_Resize(*w);
        *busy = false;
        // Form_Resize has just stored the result's own enableResizing; overwriting it here limits
        // the permission to this one requested pass.
        w->enableResizing = false;
    };
}

void FormResize::Form_Resize(frmMain& w)
{
    using namespace mainwindow;
    globals::TracedProc p(QStringLiteral("Form_Resize"), true);
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));

    LayoutInput in;
    in.progMode = w.state.progMode;
    in.newLineDialogType = w.newLineDialogType;
    in.isMergedFile = w.state.isMergedFile;
    in.isFromVendrake = w.isFromVendrake;
    in.enableResizing = w.enableResizing;
    in.isFirstResize = w.isFirstResize;
    in.windowMaximized = w.isMaximized();
    in.windowStateNormal = !w.isMaximized() && !w.isMinimized();
    // Qt measures in pixels and the layout arithmetic in twips, so window and screen sizes are
    // converted on the way in.
    in.window = QSize(pixelsToTwips(w.width()), pixelsToTwips(w.height()));
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    const QSize screenPx = screen ? screen->size() : QSize(1024, 768);
    in.screen = QSize(pixelsToTwips(screenPx.width()), pixelsToTwips(screenPx.height()));
    in.allowedLeft = w.allowedLeft;
    in.allowedTop = w.allowedTop;
    in.allowedRight = w.allowedRight;
    in.allowedBottom = w.allowedBottom;
    in.controls = readPlacements(&w);
    in.idx.fixedCols = w.msfgMain->fixedCols();
    in.mainRows = w.msfgMain->rows();
    // Row 0 holds the headings, so a grid with one row has no line to measure and mainRowHeight1
    // stays as LayoutInput set it.
    if (w.msfgMain->rows() > 1)
        in.mainRowHeight1 = w.msfgMain->rowHeight(1);
    for (int c = 0; c < w.msfgMain->cols(); ++c)
        in.mainColWidths.append(w.msfgMain->colWidth(c));
    if (w.msfgBank->rows() > 0)
        in.bankRowHeight0 = w.msfgBank->rowHeight(0);

    const LayoutResult r = computeMainLayout(in);
    const GridColumnAccess mainGrid = columnAccess(w.msfgMain);
    const GridColumnAccess bankGrid = columnAccess(w.msfgBank);
    platform::FlexGrid* bank = w.msfgBank;
    // The callback receives the fixed count first but sets the total first, so that the fixed
    // columns are set against the new total.
    applyLayoutResult(&w, r, &mainGrid, [bank](int fixedCols, int cols) {
        bank->setCols(cols);
        bank->setFixedCols(fixedCols);
    }, &bankGrid);
    // Both flags are stored before the early return, so they carry over even when the closing
    // steps are skipped.
    w.enableResizing = r.enableResizing;
    w.isFirstResize = r.isFirstResize;
    if (!r.runClosingSteps)
        return;
    w.call_msfgMainLeaveCell();
    w.call_msfgMainEnterCell();
    if (w.state.progMode == 4)
        w.frameButtons->hide();
}

} // namespace startup
