/*
 * Ties the forecast buttons to one ForecastLines object per main window and gives that object its
 * pick list and its cell repainting. The buttons, grid and program state belong to the window and
 * are reached through w. The pick list goes through pickForecastProc, which the constructor points
 * at showPickList.
 */
#include "forecast/ForecastLines.h"

#include "forecast/frmSubtractFromTzefi.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"

#include <QPushButton>

namespace forecast {

using model::TracedProc;
using platform::FlexGrid;
using platform::fromQColor;

ForecastLines::ForecastLines(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("forecastLines"));
    pickForecastProc = [this](const QString& tx, qsizetype count) { return showPickList(tx, count); };
}

ForecastLines* ForecastLines::of(frmMain& window)
{
    // Found by the name the constructor sets, among the window's own children only; the window is
    // the parent and deletes it.
    return window.findChild<ForecastLines*>(QStringLiteral("forecastLines"),
                                            Qt::FindDirectChildrenOnly);
}

ForecastLines& ForecastLines::install(frmMain& window)
{
    // A second call must not connect again, or one click would run its handler twice.
    if (ForecastLines* existing = of(window))
        return *existing;
    auto* f = new ForecastLines(window);
    connect(window.cmdTzefi, &QPushButton::clicked, f, [f] { f->cmdTzefi_Click(); });
    connect(window.cmdSubtractFromTzefi, &QPushButton::clicked, f,
            [f] { f->cmdSubtractFromTzefi_Click(); });
    connect(window.cmdSubt1, &QPushButton::clicked, f, [f] { f->cmdSubt1_Click(); });
    return *f;
}

void ForecastLines::cmdSubt1_Click()
{
    TracedProc p(QStringLiteral("cmdSubt1_Click"), true);
    cmdSubtractFromTzefi_Click();
}

void ForecastLines::repaintForecastCells(int row)
{
    const auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    // Grid row 1 shows lines[0], so row must be at least 1 and have a line behind it.
    const qsizetype i = row - 1;
    model::MainRowContext ctx;
    ctx.progMode = w.state.progMode;
    ctx.shade = i < g.alternatingIndexes.size() ? g.alternatingIndexes[i] : 0;
    ctx.balancingLineID = g.balancingLineID;
    ctx.theCredit = w.state.theCredit;
    ctx.isPainted = g.lines[i].isPainted;
    const auto cells = model::mainRowCells(g.lines[i], 0, g.classification, ctx);
    // The cells start at colMark, so a grid column is found at its distance from it.
    auto cell = [&cells](int col) { return cells[size_t(col - model::colMark)]; };

    if (!(m->row() == row && m->col() == model::colKind))
        m->setCellBackColor(row, model::colKind, fromQColor(cell(model::colKind).back));
    for (int col : {model::colIn, model::colOut}) {
        const model::GridCell c = cell(col);
        QColor fore = c.fore.isValid() ? c.fore : QColor(0, 0, 0);
        // the current cell shows white text where the others are black
        if (m->row() == row && m->col() == col && fore == QColor(0, 0, 0))
            fore = QColor(255, 255, 255);
        m->setCellForeColor(row, col, fromQColor(fore));
        m->setCellFontBold(row, col, c.bold);
    }
}

qint32 ForecastLines::showPickList(const QString& tx, qsizetype count)
{
    frmSubtractFromTzefi dlg(w.state, tx, count, &w);
    dlg.exec();
    // Read after exec has returned: the choice comes back through the shared state, not through
    // the dialog's result.
    return w.state.rwIndex;
}

} // namespace forecast
