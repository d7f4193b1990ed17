/*
 * Toggles the mark of msfgMain's current line and keeps line.isPainted, the row's colours and mark
 * text, and the id set paintedIDs in step. A mouse release in the mark column leads to
 * togglePaint, which has the totals recomputed from the grid's texts. togglePaint takes no row, so
 * a caller must make the wanted row current first. The flags suspendSummaryLabels and
 * suspendMainRedraw in w.grid let a caller that toggles many lines put off the labels and the
 * redraw.
 */
#include "maingrid/Marking.h"

#include "maingrid/CellCommit.h"
#include "model/AgorotSum.h"
#include "model/Formats.h"
#include "model/Money.h"
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/DisplayConstants.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QLabel>

namespace maingrid {

using model::TracedProc;
using platform::FlexGrid;
using platform::fromQColor;

QString selectedLinesCaption(int n)
{
    if (n <= 0)
        return {};
    if (n == 1)
        return QStringLiteral("שורה אחת מסומנת");
    return QString::number(n) + QStringLiteral(" שורות מסומנות");
}

Marking::Marking(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("marking"));
}

Marking* Marking::of(frmMain& window)
{
    return window.findChild<Marking*>(QStringLiteral("marking"), Qt::FindDirectChildrenOnly);
}

Marking& Marking::install(frmMain& window)
{
    if (Marking* existing = of(window))
        return *existing;
    auto* mk = new Marking(window);
    connect(window.msfgMain, &FlexGrid::MouseUp, mk,
            [mk](int button, int shift, int x, int y) { mk->msfgMain_MouseUp(button, shift, x, y); });
    // The commit object must exist at the first install; a later call returns the existing Marking
    // above and does not reach this hook.
    if (CellCommit* c = CellCommit::of(window))
        c->refreshMainSummaryLabelsProc = [mk] { mk->refreshMainSummaryLabels(); };
    return *mk;
}

void Marking::msfgMain_MouseUp(int button, int shift, int x, int y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    TracedProc p(QStringLiteral("msfgMain_MouseUp"), true);
    FlexGrid* m = w.msfgMain;
    if (w.grid.openDBisBusy)
        return;
    int r = -1;
    int c = -1;
    const QPoint at(x / platform::twipsPerPixel, y / platform::twipsPerPixel);
    // The row found under the mouse is not used: togglePaint works on the grid's current row. Only
    // the column decides whether the click counts.
    if (!m->cellAt(at, &r, &c) || c != model::colMark || m->row() <= 0)
        return;
    if (GridNavigation* nav = GridNavigation::of(w))
        nav->mainPaintRefresh = true;
    togglePaint(false);
    // The current column goes back to enteredMainCol, if the grid has such a column, before the
    // enter event is run for that cell.
    const int back = w.grid.enteredMainCol;
    if (back >= 0 && back < m->cols())
        m->setCol(back);
    w.call_msfgMainEnterCell();
}

void Marking::togglePaint(bool isConfirmed)
{
    TracedProc p(QStringLiteral("togglePaint"));
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    const int row = m->row();
    const int savedCol = m->col();
    if (row <= 0 || row - 1 >= g.lines.size())
        return;
    // The row iRowAboveRed is itself refused: with 12, row 12 cannot be marked and row 13 can.
    if (row <= g.iRowAboveRed && !g.allowPaintAboveRed)
        return;
    lineRecord& line = g.lines[row - 1];

    if (m->textMatrix(row, model::colMark) == QLatin1String("v") && !g.alreadyAsked) {
        if (platform::msgBox(QStringLiteral("האם ברצונך לבטל התאמה זו"),
                             platform::MsgButtons::YesNo, platform::MsgIcon::Question,
                             QStringLiteral("דונמר"), false, &w)
            != platform::MsgResult::Yes)
            return;
        // While the match is being cancelled, a togglePaint call made from inside
        // cancelRowLinkProc skips this question and goes on to the toggle below. The flag must be
        // cleared afterwards, or later matched lines would be toggled without asking.
        g.alreadyAsked = true;
        // linkOfLine counts from 0 and the hook from 1, so index 2 is passed as match 3; a result
        // of 0 or less counts as not found.
        const int link = model::linkOfLine(g.rowLinks, line.id) + 1;
        if (link > 0 && cancelRowLinkProc) {
            cancelRowLinkProc(link);
            w.msfgBank->setRedraw(true);
            w.msfgBank->refresh();
        } else {
            platform::msgBox(QStringLiteral("there's a problem"), platform::MsgButtons::OK,
                             platform::MsgIcon::None, QApplication::applicationName(), false, &w);
            p.log(QStringLiteral("failed to find the correct row link"));
        }
        g.alreadyAsked = false;
        return;
    }

    line.isPainted = !line.isPainted;
    m->setRedraw(false);
    int colour = fromQColor(QColor(255, 255, 255));
    if (line.isPainted)
        colour = fromQColor(isConfirmed ? model::display::matchedRowColor : model::display::markColumnColor);
    // The earlier value is restored at the end, not false, so a caller that had already suspended
    // the cell events keeps them suspended.
    const bool savedSuspend = g.suspendEnterAndLeaveCell;
    g.suspendEnterAndLeaveCell = true;

    const int relateColour = fromQColor(model::display::balanceColumnColor);
    // Marking colours the mark column too, while unmarking starts one column later and leaves that
    // cell to the branches below. The last column of the grid keeps its colour in both cases.
    for (int c = line.isPainted ? model::colMark : model::colMark + 1; c <= m->cols() - 2; ++c) {
        const bool relateKind = c == model::colKind && (line.relate == -1 || line.relate == 99);
        m->setCellBackColor(row, c, relateKind ? relateColour : colour);
        m->setCellForeColor(row, c, platform::rgb(1, 0, 0));
    }
    if (line.isPainted) {
        // A confirmed mark does not join paintedIDs, so matched lines stay out of the totals under
        // the grid.
        if (!isConfirmed) {
            if (!g.paintedIDs)
                g.paintedIDs.emplace();
            // The set holds an id once, so its line is summed once.
            g.paintedIDs->insert(line.idText());
        }
    } else if (m->textMatrix(row, model::colMark).isEmpty()) {
        if (g.paintedIDs)
            g.paintedIDs->remove(line.idText());
    } else {
        m->setCellBackColor(row, model::colMark, fromQColor(model::display::markColumnColor));
    }
    if (!g.suspendSummaryLabels)
        refreshMainSummaryLabels();
    // The mark text is written only now because the unmarking branch above reads the old text to
    // tell an ordinary mark from a matched one.
    m->setTextMatrix(row, model::colMark,
                     line.isPainted && isConfirmed ? QStringLiteral("v") : QString());
    g.suspendEnterAndLeaveCell = savedSuspend;
    if (savedCol != m->col())
        m->setCol(savedCol);
    // When suspendMainRedraw is set, redraw stays off after this call and the caller has to turn
    // it on again.
    if (!g.suspendMainRedraw) {
        m->refresh();
        m->setRedraw(true);
    }
}

void Marking::refreshMainSummaryLabels()
{
    TracedProc p(QStringLiteral("refreshMainSummaryLabels"));
    auto& g = w.grid;
    if (!g.paintedIDs || g.paintedIDs->isEmpty()) {
        w.lblMainTotalIn->setText(QString());
        w.lblMainTotalOut->setText(QString());
        w.lblMainLinesSelected->setText(QString());
        w.placeMarkedTotals();
        return;
    }
    FlexGrid* m = w.msfgMain;
    model::AgorotSum in;   // the agorot the rows show, added as whole numbers
    model::AgorotSum out;
    for (const QString& id : *g.paintedIDs) {
        // Only the lines the grid shows count; an id no row carries adds nothing.
        const qint64 lineId = lineRecord::idNamed(id);
        int index = -1;
        for (int i = 0; lineId != lineRecord::noId && i < g.nLines && i < g.lines.size(); ++i)
            if (g.lines[i].id == lineId) {
                index = i;
                break;
            }
        // The line at index 4 is read from grid row 5; the check skips a line whose row the grid
        // does not have.
        if (index < 0 || index + 1 >= m->rows())
            continue;
        in += model::shownTextAgorot(m->textMatrix(index + 1, model::colIn));
        out += model::shownTextAgorot(m->textMatrix(index + 1, model::colOut));
    }
    w.lblMainTotalIn->setText(model::FormatAgorotSum(in));
    w.lblMainTotalOut->setText(model::FormatAgorotSum(out));
    w.lblMainLinesSelected->setText(selectedLinesCaption(int(g.paintedIDs->size())));
    w.placeMarkedTotals();
}

} // namespace maingrid
